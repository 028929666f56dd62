#include "shell/DV_TKVStop.h"

#include <cctype>

#include "foundation/util/Messages.h"
#include "foundation/util/NumberText.h"
#include "shell/DV_TKVLookup.h"

namespace {

bool IsBlank(char c) { return c == ' '; }

std::string TrimmedRight(std::string text)
{
    while (!text.empty() && IsBlank(text.back())) {
        text.pop_back();
    }
    return text;
}

// The text from `from` on, its leading blanks skipped.
std::string AfterBlanks(const std::string& text, std::size_t from)
{
    while (from < text.size() && IsBlank(text[from])) {
        ++from;
    }
    return from < text.size() ? text.substr(from) : std::string();
}

} // namespace

void DV_TKVStop::Clear()
{
    // Unlinked one by one: a long list is not freed by recursion.
    while (first_) {
        first_ = std::move(first_->next);
    }
}

TKVStopEntry* DV_TKVStop::Last() const
{
    TKVStopEntry* entry = first_.get();
    while (entry && entry->next) {
        entry = entry->next.get();
    }
    return entry;
}

TKVStopEntry* DV_TKVStop::Find(std::int32_t stopNumber) const
{
    for (TKVStopEntry* entry = first_.get(); entry; entry = entry->next.get()) {
        if (entry->stopNumber == stopNumber) {
            return entry;
        }
    }
    return nullptr;
}

TKVStopEntry* DV_TKVStop::Insert(std::int32_t stopNumber, const char* text)
{
    auto made = NewEntry();
    made->stopNumber = stopNumber;
    if (text) {
        made->enteredText = text;
    }
    std::unique_ptr<TKVStopEntry>* link = &first_;
    std::unique_ptr<TKVStopEntry>* at = nullptr;
    for (; *link; link = &(*link)->next) {
        if ((*link)->stopNumber == stopNumber && !at) {
            at = link;
        }
        if ((*link)->stopNumber >= stopNumber) {
            ++(*link)->stopNumber;
        }
    }
    std::unique_ptr<TKVStopEntry>* where = at ? at : link;
    made->next = std::move(*where);
    *where = std::move(made);
    return where->get();
}

bool DV_TKVStop::Remove(std::int32_t stopNumber)
{
    bool removed = false;
    for (std::unique_ptr<TKVStopEntry>* link = &first_; *link;) {
        if ((*link)->stopNumber == stopNumber) {
            *link = std::move((*link)->next);
            removed = true;
            continue;
        }
        link = &(*link)->next;
    }
    if (removed) {
        for (TKVStopEntry* entry = first_.get(); entry; entry = entry->next.get()) {
            if (entry->stopNumber > stopNumber) {
                --entry->stopNumber;
            }
        }
    }
    return removed;
}

void DV_TKVStop::SplitFullName(TKVStopEntry& entry)
{
    entry.postalCode.clear();
    entry.place.clear();
    entry.state.clear();
    entry.qualifier.clear();
    const std::string& name = entry.fullName;
    const auto firstNonBlank = name.find_first_not_of(' ');
    if (firstNonBlank == std::string::npos) {
        return;
    }
    std::size_t first = firstNonBlank;
    const std::size_t last = name.find_last_not_of(' ');

    // A postal code leads only with exactly its width of digits, and never in a latitude/longitude text.
    std::size_t runEnd = first;
    while (runEnd < name.size() && std::isdigit(static_cast<unsigned char>(name[runEnd]))) {
        ++runEnd;
    }
    const std::size_t placeLimit = runEnd > first ? kPlaceWidth : 29;
    if (runEnd - first == std::size_t(kPostalWidth) && !IsLatLongText(name)) {
        entry.postalCode = name.substr(first, runEnd - first);
        first = runEnd;
        while (first < name.size() && IsBlank(name[first])) {
            ++first;
        }
    }

    std::size_t commas = 0, lastComma = std::string::npos;
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == ',' && IsBlank(name[i + 1])) {
            ++commas;
            lastComma = i;
        }
    }
    std::size_t stateEnd = last;
    bool qualifierAfterOneComma = false;
    if (commas > 0 && lastComma <= first) {
        commas = 0; // a comma in front of everything separates nothing
    }
    if (commas == 2) {
        entry.qualifier = AfterBlanks(name, lastComma + 1);
        stateEnd = lastComma - 1;
    } else if (commas == 1) {
        // What follows the comma is a qualifier when it is longer than a state: non-blanks counted backwards,
        // a blank ends the count once two are counted, unless the text has lower-case letters.
        int count = 0;
        bool lowerSeen = false;
        for (std::size_t i = last; i > lastComma; --i) {
            if (IsBlank(name[i])) {
                if (count > 1 && !lowerSeen) {
                    break;
                }
                continue;
            }
            lowerSeen = lowerSeen || std::islower(static_cast<unsigned char>(name[i]));
            ++count;
        }
        if (count > 2) {
            entry.qualifier = AfterBlanks(name, lastComma + 1);
            stateEnd = lastComma - 1;
            qualifierAfterOneComma = true;
        }
    }
    if (stateEnd >= first) {
        const std::size_t stateStart = stateEnd > first ? stateEnd - 1 : stateEnd;
        entry.state = name.substr(stateStart, stateEnd - stateStart + 1);
    }
    entry.qualifier = TrimmedRight(entry.qualifier.substr(0, 4));

    const std::size_t placeEnd = qualifierAfterOneComma ? last : (stateEnd >= first + 2 ? stateEnd - 2 : first);
    if (placeEnd >= first && (qualifierAfterOneComma || stateEnd >= first + 2)) {
        std::string place = name.substr(first, std::min(placeLimit, placeEnd - first + 1));
        if (const auto comma = place.find(", "); comma != std::string::npos) {
            place.resize(comma);
        }
        entry.place = TrimmedRight(place);
    }
}

void DV_TKVStop::BuildDisplayName(TKVStopEntry& entry)
{
    if (entry.found != 1) {
        entry.fullName = entry.enteredText;
        return;
    }
    std::string place = entry.place;
    bool wordStart = true;
    for (char& c : place) {
        c = static_cast<char>(wordStart ? std::toupper(static_cast<unsigned char>(c))
                                        : std::tolower(static_cast<unsigned char>(c)));
        wordStart = IsBlank(c);
    }
    std::string name = entry.postalCode;
    if (!name.empty()) {
        name += ' ';
    }
    name += place;
    if (!name.empty()) {
        name += ", ";
    }
    name += entry.state;
    if (!entry.qualifier.empty()) {
        if (!name.empty()) {
            name += ", ";
        }
        name += entry.qualifier;
    }
    entry.fullName = name;
}

TKVStopEntry* DV_TKVStop::AddStop(std::int32_t stopNumber, const std::string& text)
{
    TKVStopEntry* entry = Insert(stopNumber, text.c_str());
    LookupEntry(*entry, false);
    SplitFullName(*entry);
    BuildDisplayName(*entry);
    return entry;
}

TKVStopEntry* DV_TKVStop::SetStopText(std::int32_t stopNumber, const std::string& text)
{
    TKVStopEntry* entry = Find(stopNumber);
    if (!entry) {
        return nullptr;
    }
    entry->enteredText = text;
    if (text.size() > 4) {
        LookupEntry(*entry, true);
        SplitFullName(*entry);
        BuildDisplayName(*entry);
    } else if (!text.empty()) {
        ShowError("Not enough characters for spell helper...");
    } else {
        entry->fullName.clear();
        entry->place.clear();
        entry->state.clear();
        entry->postalCode.clear();
        entry->qualifier.clear();
    }
    return entry;
}

std::uint8_t DV_TKVStop::LookupEntry(TKVStopEntry& entry, bool interactive)
{
    DV_TKVLookup lookup(&entry);
    int result = lookup.Lookup(nullptr, interactive);
    const std::string entered = entry.enteredText;
    if (!interactive || entered.empty() || std::isdigit(static_cast<unsigned char>(entered[0]))) {
        return entry.found;
    }
    // Spelling help: "Pittsbrg PA" is tried as "Pi,PA", then as "AA,PA", "AB,PA" ... until something answers.
    if (result == -1 && entered.size() >= 5) {
        std::string shortName = entered.substr(0, 2) + "," + entered.substr(entered.size() - 2);
        result = lookup.Lookup(shortName.c_str(), true);
        for (char first = 'A'; result == -1 && first <= 'Z'; ++first) {
            for (char second = 'A'; result == -1 && second <= 'Z'; ++second) {
                shortName[0] = first;
                shortName[1] = second;
                result = lookup.Lookup(shortName.c_str(), true);
            }
        }
    }
    return entry.found;
}
