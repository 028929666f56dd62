// The exception records of failed file opens (quorvx_diskio) and failed allocations (quorvx_memory).
#pragma once

#include <exception>
#include <string>
#include <string_view>

// A file that could not be opened: its path (cut to 259 characters) and the C run-time error number.
class quorvx_diskio : public std::exception {
public:
    quorvx_diskio(std::string_view path, int errorNumber);
    const std::string& Path() const { return path_; }
    int ErrorNumber() const { return errorNumber_; }
    const char* what() const noexcept override { return path_.c_str(); }

private:
    std::string path_;
    int errorNumber_;
};

// An allocation that failed: what was being made (cut to 80 characters, "Report style" ...), the size requested
// and a second value (0 wherever the program throws the record).
class quorvx_memory : public std::exception {
public:
    quorvx_memory(std::string_view text, int size, int second = 0);
    const std::string& Text() const { return text_; }
    int Size() const { return size_; }
    int Second() const { return second_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
    int size_;
    int second_;
};
