#include "platform/spreadsheet/CellFormat.h"

namespace platform::ss {
namespace {

// The format's texts, then each of its numbers as its eight bytes (a fixed length, so the key reads back one way).
std::string Key(const CellFormat& f) {
    std::string k;
    k.reserve(f.numberFormat.size() + f.font.name.size() + 2 + 25 * sizeof(long));
    k += f.numberFormat;
    k += '\x1f';
    k += f.font.name;
    k += '\x1f';
    auto add = [&k](long v) { k.append(reinterpret_cast<const char*>(&v), sizeof v); };
    for (long v : {long(f.hAlign), long(f.vAlign), long(f.wrap), long(f.orientation), long(f.font.sizeTwips),
                   long(f.font.bold), long(f.font.italic), long(f.font.underline), long(f.font.strikeout),
                   long(f.font.outline), long(f.font.shadow), long(f.font.color), long(f.pattern),
                   long(f.patternFg), long(f.patternBg), long(f.left.style), long(f.left.color),
                   long(f.right.style), long(f.right.color), long(f.top.style), long(f.top.color),
                   long(f.bottom.style), long(f.bottom.color), long(f.locked), long(f.hidden)})
        add(v);
    return k;
}

} // namespace

FormatPool::FormatPool() { Intern(CellFormat{}); }

std::uint32_t FormatPool::Intern(const CellFormat& format) {
    std::string key = Key(format);
    auto it = index_.find(key);
    if (it != index_.end())
        return it->second;
    auto id = static_cast<std::uint32_t>(formats_.size());
    formats_.push_back(format);
    index_.emplace(std::move(key), id);
    return id;
}

std::uint32_t FormatPool::WithFontColor(std::uint32_t id, Color color) {
    if (id >= formats_.size())
        id = 0;
    const std::uint64_t key = (static_cast<std::uint64_t>(id) << 32) | color;
    if (auto it = recoloured_.find(key); it != recoloured_.end())
        return it->second;
    CellFormat recoloured = formats_[id];
    recoloured.font.color = color;
    const std::uint32_t made = Intern(recoloured);
    recoloured_.emplace(key, made);
    return made;
}

void FormatPool::SetDefault(const CellFormat& format) {
    recoloured_.clear();
    auto it = index_.find(Key(formats_[0]));
    if (it != index_.end() && it->second == 0)
        index_.erase(it);
    formats_[0] = format;
    index_[Key(format)] = 0;
}

} // namespace platform::ss
