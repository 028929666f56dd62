// Route stops as the user types them and as the routing server's place data names them: an ordered list of
// entries, each with the typed text and the display name, place, state, postal code and qualifier of its match.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct TKVStopEntry {
    std::int32_t stopNumber = -1;
    std::string enteredText;
    std::string fullName;  // the display name after a lookup that found the place, else the text looked up
    std::string place;     // at most 29 characters
    std::string state;     // at most 2
    std::string postalCode;  // 7 digits or empty
    std::string qualifier; // at most 4 characters, the text after the state
    std::uint8_t found = 0; // 1 when the last lookup settled on one match
    std::unique_ptr<TKVStopEntry> next;
};

class DV_TKVStop {
public:
    DV_TKVStop() = default;
    virtual ~DV_TKVStop() { Clear(); }
    DV_TKVStop(const DV_TKVStop&) = delete;
    DV_TKVStop& operator=(const DV_TKVStop&) = delete;

    void Clear();
    TKVStopEntry* First() const { return first_.get(); }
    TKVStopEntry* Last() const;
    TKVStopEntry* Find(std::int32_t stopNumber) const;
    static std::unique_ptr<TKVStopEntry> NewEntry() { return std::make_unique<TKVStopEntry>(); }
    // A new entry with that number (and text): entries numbered from it on move one up; it goes in front of the
    // entry that had the number, else at the end.
    TKVStopEntry* Insert(std::int32_t stopNumber, const char* text);
    // Removes every entry with that number and numbers the ones above it one lower; whether one was removed.
    bool Remove(std::int32_t stopNumber);

    // Inserts an entry and looks its text up without asking the user (stops read from the database).
    TKVStopEntry* AddStop(std::int32_t stopNumber, const std::string& text);
    // The user typed the entry's text: more than 4 characters are looked up (with the pick list and spelling
    // help), 1 to 4 are refused with a message, an empty text empties the entry. Null when there is no such entry.
    TKVStopEntry* SetStopText(std::int32_t stopNumber, const std::string& text);
    // Looks the entry up; interactively, a name not found is tried again by its first two and last two
    // characters, then with every two letters in front. Answers the entry's found flag.
    std::uint8_t LookupEntry(TKVStopEntry& entry, bool interactive);

    // Cuts the full name (a formatted match line or a typed text) into postal code, place, state and qualifier.
    static void SplitFullName(TKVStopEntry& entry);
    // The display name: "Pittsburgh, PA" (postal code first when there is one, qualifier last); the entered text
    // for an entry whose lookup found nothing.
    static void BuildDisplayName(TKVStopEntry& entry);

    static constexpr int kPlaceWidth = 22;
    static constexpr int kStateWidth = 2;
    static constexpr int kPostalWidth = 7;

private:
    std::unique_ptr<TKVStopEntry> first_;
};
