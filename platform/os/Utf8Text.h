// Texts are UTF-8 throughout, and a column's width counts characters (as PostgreSQL's do): an accented letter is
// one character of two bytes. A text cut by bytes could split a character, which the server refuses and a window
// shows as a replacement mark.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::os {

// The characters of a UTF-8 text: its bytes that start one.
inline std::size_t Utf8Characters(std::string_view text) {
    std::size_t characters = 0;
    for (const char c : text)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters;
}

// The first `limit` characters of a UTF-8 text (all of it when it has no more), never half a character.
inline std::string_view Utf8Prefix(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == limit)
            return text.substr(0, i);
    }
    return text;
}

} // namespace platform::os
