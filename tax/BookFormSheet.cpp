#include "tax/BookFormSheet.h"

#include "platform/spreadsheet/Book.h"

using platform::ss::kSSOk;

bool BookFormSheet::Select(std::string_view name) const {
    std::string ref;
    return book_.GetDefinedName(std::string(name), ref) == kSSOk && book_.SetSelectionRef(ref) == kSSOk;
}

bool BookFormSheet::HasName(std::string_view name) const {
    std::string ref;
    return book_.GetDefinedName(std::string(name), ref) == kSSOk;
}

std::string BookFormSheet::Text(std::string_view name) const { return Select(name) ? book_.GetText() : ""; }
double BookFormSheet::Number(std::string_view name) const { return Select(name) ? book_.GetNumber() : 0; }
std::string BookFormSheet::Formula(std::string_view name) const { return Select(name) ? book_.GetFormula() : ""; }

void BookFormSheet::WriteText(std::string_view name, std::string_view text) {
    if (Select(name)) book_.SetText(std::string(text));
}

void BookFormSheet::WriteNumber(std::string_view name, double value) {
    if (Select(name)) book_.SetNumber(value);
}

void BookFormSheet::SetFormat(std::string_view name, std::string_view format) {
    if (HasName(name)) {
        if (Select(name)) book_.SetNumberFormat(std::string(format));
        return;
    }
    // The stem of a series: every member.
    for (int n = 1; Select(std::string(name) + std::to_string(n)); ++n) book_.SetNumberFormat(std::string(format));
}

void BookFormSheet::Lock(std::string_view name) {
    if (Select(name)) book_.SetProtection(true, false);
}
