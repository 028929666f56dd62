// New keys of the reference tables (unit IDs, fleet names, trailer numbers, vendor IDs): the input box with its
// numbered proposal, and the checks every typed key passes before it is looked up.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace refdata {

// The texts and rules of one kind of key.
struct NewKeyRules {
    std::string caption;
    std::string prompt;
    const char* proposal;  // "NewUnit%d": the counter's new value goes in
    int apostropheText;    // string-table texts of the refusals
    int tabText;
    int emptyText;         // 0: an empty key is taken
    bool trim = true;      // answers are trimmed of white space at both ends
};

// The first refusal of a typed key, as a string-table id, or 0 when the key may be looked up: an apostrophe, then
// a tab, then a key that is empty (after trimming, when the rules trim) unless the rules take empty keys.
int KeyRefusal(const std::string& key, const NewKeyRules& rules);

// Counts one proposal up, runs the input box prefilled with it and checks the answer. Returns the key, or nothing
// when the box was cancelled or the key refused (the refusal has been shown in an "Error" box). `bufferLength`
// counts the terminator, as a column's edit length does (`DB_Query::GetFieldLength`): the box takes one character
// fewer, so that a key typed to its end is the key stored.
std::optional<std::string> AskNewKey(QWidget* parent, const NewKeyRules& rules, int& counter, int bufferLength);

} // namespace refdata
