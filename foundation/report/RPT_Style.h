// A named report style: the base of every style that rows, columns and cells of a report refer to by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A text argument that may be absent ("none"), as distinct from an empty text. A null character pointer is none.
class RPT_Text {
public:
    constexpr RPT_Text() = default;
    constexpr RPT_Text(std::nullopt_t) {}
    constexpr RPT_Text(std::nullptr_t) {}
    constexpr RPT_Text(const char* text) : present_(text != nullptr), text_(text ? text : "") {}
    constexpr RPT_Text(std::string_view text) : present_(true), text_(text) {}
    RPT_Text(const std::string& text) : present_(true), text_(text) {}

    constexpr explicit operator bool() const { return present_; }
    constexpr std::string_view operator*() const { return text_; }
    constexpr const std::string_view* operator->() const { return &text_; }

private:
    bool present_ = false;
    std::string_view text_;
};

class RPT_Style {
public:
    static constexpr std::size_t kMaxNameLength = 30;

    // Keeps at most the first 30 characters of the name; an absent name is stored as empty.
    explicit RPT_Style(RPT_Text name, std::uint32_t flags = 0);
    virtual ~RPT_Style() = default;

    RPT_Style(const RPT_Style&) = delete;
    RPT_Style& operator=(const RPT_Style&) = delete;

    const std::string& GetName() const { return name_; }
    // Style flags; bit 0x01 marks a style whose font a report-wide font change leaves alone.
    std::uint32_t GetFlags() const { return flags_; }
    void SetFlags(std::uint32_t flags) { flags_ = flags; }

private:
    std::string name_;
    std::uint32_t flags_;
};
