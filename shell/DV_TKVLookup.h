// One place lookup through the application's routing trip: of a text, or of a route stop entry, whose found flag
// and full name it sets. Interactive lookups show the pick list when several places match.
#pragma once

#include <cstdint>
#include <string>

struct TKVStopEntry;

class DV_TKVLookup {
public:
    explicit DV_TKVLookup(TKVStopEntry* entry);
    virtual ~DV_TKVLookup() = default;

    // -2 no routing trip; -1 nothing to look up or nothing found; 0 the user cancelled the pick list; 1 one match.
    int Lookup(const char* text, bool interactive);
    // The entry's entered text, at most 100 characters.
    std::string EnteredText() const;

private:
    std::int32_t trip_ = 0;
    TKVStopEntry* entry_;
};
