// The first or last day of a unit in a fleet as the fleet dialog takes it: month, day and year in two digits each
// (the year also in four), separated by '/', '-', ':' or '.', read into a real calendar date.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace refdata {

// Whether the text has the form "##{/,-,:,.}##{/,-,:,.}##[##]".
bool MatchesDatePicture(std::string_view text);
// The date as "yyyy-mm-dd", or nothing when the text does not have the form or names no real day. A two-digit year
// below 90 is in the 2000s, any other in the 1900s, as the database layer reads it.
std::optional<std::string> ParseAssignmentDate(std::string_view text);

} // namespace refdata
