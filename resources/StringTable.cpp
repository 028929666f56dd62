#include "resources/StringTable.h"

#include <algorithm>
#include <array>

namespace resources {
namespace {

constexpr StringEntry kEntries[] = {
#include "resources/StringTableTexts.inc"
};

constexpr bool OrderedAndUnique() {
    for (std::size_t i = 1; i < std::size(kEntries); ++i) {
        if (kEntries[i - 1].id >= kEntries[i].id) {
            return false;
        }
    }
    return true;
}
static_assert(OrderedAndUnique(), "string-table numbers must be unique and in ascending order");

} // namespace

std::optional<std::string_view> LoadStringText(int id) {
    auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,
                               [](const StringEntry& entry, int wanted) { return entry.id < wanted; });
    if (it == std::end(kEntries) || it->id != id) {
        return std::nullopt;
    }
    return it->text;
}

std::span<const StringEntry> StringTableEntries() { return kEntries; }

} // namespace resources
