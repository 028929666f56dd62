// The exception that stops the program's start-up; its text is shown in the start-up error box.
#pragma once

#include <stdexcept>
#include <string>

class DV_StartupFailure : public std::runtime_error {
public:
    explicit DV_StartupFailure(const std::string& text) : std::runtime_error(text) {}
};
