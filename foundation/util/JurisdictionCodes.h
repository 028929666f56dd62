// The old codes of two provinces: Quebec was "PQ" before "QC", Newfoundland "NF" before Newfoundland and
// Labrador's "NL". Legs, purchases and rates written under the old codes count as the province of today's code.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

// Each old code with today's code of its province.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kOldJurisdictionCodes{{
    {"PQ", "QC"},
    {"NF", "NL"},
}};

// Today's code of a jurisdiction: "QC" for "PQ", "NL" for "NF", any other code as it is.
std::string CurrentJurisdictionCode(std::string_view code);

// The old code of a province known under two ("PQ" for "QC", "NF" for "NL"), else an empty view.
std::string_view OldJurisdictionCode(std::string_view code);

// The other code of a province known under two, either way ("QC" and "PQ", "NL" and "NF"), else an empty view.
std::string_view OtherJurisdictionCode(std::string_view code);

// Whether the code is one of the old codes.
bool IsOldJurisdictionCode(std::string_view code);

// Whether two codes name the same jurisdiction, the old codes counted as today's.
bool SameJurisdictionCode(std::string_view a, std::string_view b);

// An SQL expression giving a jurisdiction column's value with the old codes read as today's
// ("CASE TripLegs.Jurisdiction WHEN 'PQ' THEN 'QC' ... ELSE TripLegs.Jurisdiction END"). `column` is the program's
// own column name, never outside text.
std::string CurrentJurisdictionCodeSql(const std::string& column);
