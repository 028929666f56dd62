// The program's string table: the numbered texts shown to the user, compiled into the program.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace resources {

struct StringEntry {
    int id;
    std::string_view text;
};

// The text of a string-table entry, or nothing for an unknown id.
std::optional<std::string_view> LoadStringText(int id);

// Every entry, ordered by id (for checks and tools).
std::span<const StringEntry> StringTableEntries();

} // namespace resources
