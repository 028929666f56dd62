// The trip navigation of the trip sheets: the next or previous trip by StartDate, then Number.
#pragma once

#include <string>

// direction ">" (next) or "<" (previous). With a start date (not empty) and a trip number: the trip after or before
// it on the same day, else the first trip of the next day with trips in that direction (date and number both
// change); without such a day, false when stopAtEnd, else on as follows. With a trip number that exists: true, the
// trip stays. Otherwise the last trip in the direction of travel (latest for ">", earliest for "<"; on that day the
// highest number for ">", the lowest for "<"). False with an empty trip number when there is no trip at all.
// Numbers compare as text, dates as dates. A read that fails ends the search with false and readFailed set (when
// given); the trip number then stays.
bool FindAdjacentTrip(const std::string& direction, std::string& tripNumber, std::string* startDate, bool stopAtEnd,
                      bool* readFailed = nullptr);
