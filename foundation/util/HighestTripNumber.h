// The highest number after a prefix among the stored trip numbers, as TripNumberGenerator counts on from it: a
// number counts when it is the prefix (compared exactly, case kept) followed by a digit; its leading digits after
// the prefix are its value ("T12A" is 12); a value above eighteen nines is left out. Two ways of reading it, with
// the same answer: every number that begins with the prefix, or only the longest of them.
#pragma once

#include <optional>
#include <string>

namespace tripnumbers {

// The largest value counted.
inline constexpr long kLargestCounted = 999'999'999'999'999'999L;

// Reads every trip number that begins with the prefix; 0 without one (or when the select fails, which is reported).
long HighestOfAll(const std::string& prefix);

// Reads the numbers from the longest down, through the index of the numbers by their length, and stops where no
// number left could be higher: a number of n characters after the prefix is below 10^n, and among the numbers of
// one length that begin with the prefix and a digit, none that sorts below a number of digits alone is higher. So
// it reads a few numbers a length, for the few lengths at the top. Exact only where the database orders texts
// byte by byte (LongestReadable); nothing when the engine could not answer (nothing is reported).
std::optional<long> HighestOfLongest(const std::string& prefix);

// Whether HighestOfLongest answers here: the database compares texts byte by byte (always on SQLite; on a server,
// when its collation is C or C.UTF-8: a language's collation compares letters without regard to case at first,
// and passes over marks) and has the index of the numbers by length (a database made before it has none until its
// indexes are rebuilt, and would read every number several times over).
bool LongestReadable();

// The highest number, read the quicker way where the database allows it.
long Highest(const std::string& prefix);

} // namespace tripnumbers
