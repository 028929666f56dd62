// An ordered list of choices (id, key, text) for a sheet cell: stored codes shown as texts, stepped forward on a
// click and backward on a right click, both cyclically.
#pragma once

#include <memory>
#include <string>
#include <vector>

class DV_ScrollEntry {
public:
    struct Entry {
        long id = 0;
        std::string key;
        std::string text;
        Entry* next = nullptr;
    };

    // FindKey and FindId modes: the entry itself, the one after it (cyclic), the one before it (cyclic).
    enum Mode { kThis = 1, kNext = 2, kPrevious = 3 };

    DV_ScrollEntry() = default;
    virtual ~DV_ScrollEntry() = default;
    DV_ScrollEntry(const DV_ScrollEntry&) = delete;
    DV_ScrollEntry& operator=(const DV_ScrollEntry&) = delete;

    void Clear();
    Entry* Append(const std::string& text);
    Entry* Append(const std::string& key, const std::string& text);
    Entry* Append(long id, const std::string& text);

    Entry* First() const { return entries_.empty() ? nullptr : entries_.front().get(); }
    Entry* Last() const { return entries_.empty() ? nullptr : entries_.back().get(); }

    // The first entry whose key (compared exactly) or id matches, moved by the mode; none when none matches.
    Entry* FindKey(const std::string& key, int mode = kThis) const;
    Entry* FindId(long id, int mode = kThis) const;
    // The first entry whose text equals the text exactly.
    Entry* FindText(const std::string& text) const;

private:
    Entry* Add(std::unique_ptr<Entry> entry);
    Entry* Move(size_t index, int mode) const;
    std::vector<std::unique_ptr<Entry>> entries_;
};
