#include "foundation/sheet/DV_ScrollEntry.h"

void DV_ScrollEntry::Clear() { entries_.clear(); }

DV_ScrollEntry::Entry* DV_ScrollEntry::Add(std::unique_ptr<Entry> entry) {
    if (!entries_.empty())
        entries_.back()->next = entry.get();
    entries_.push_back(std::move(entry));
    return entries_.back().get();
}

DV_ScrollEntry::Entry* DV_ScrollEntry::Append(const std::string& text) {
    auto e = std::make_unique<Entry>();
    e->text = text;
    return Add(std::move(e));
}

DV_ScrollEntry::Entry* DV_ScrollEntry::Append(const std::string& key, const std::string& text) {
    auto e = std::make_unique<Entry>();
    e->key = key;
    e->text = text;
    return Add(std::move(e));
}

DV_ScrollEntry::Entry* DV_ScrollEntry::Append(long id, const std::string& text) {
    auto e = std::make_unique<Entry>();
    e->id = id;
    e->text = text;
    return Add(std::move(e));
}

DV_ScrollEntry::Entry* DV_ScrollEntry::Move(size_t index, int mode) const {
    size_t n = entries_.size();
    if (mode == kNext)
        return entries_[(index + 1) % n].get();
    if (mode == kPrevious)
        return entries_[(index + n - 1) % n].get();
    return entries_[index].get();
}

DV_ScrollEntry::Entry* DV_ScrollEntry::FindKey(const std::string& key, int mode) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i]->key == key)
            return Move(i, mode);
    return nullptr;
}

DV_ScrollEntry::Entry* DV_ScrollEntry::FindId(long id, int mode) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i]->id == id)
            return Move(i, mode);
    return nullptr;
}

DV_ScrollEntry::Entry* DV_ScrollEntry::FindText(const std::string& text) const {
    for (const auto& e : entries_)
        if (e->text == text)
            return e.get();
    return nullptr;
}
