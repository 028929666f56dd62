// Tidying of typed and imported date and time fields into the one form the program reads back.
#pragma once

#include <string>
#include <string_view>

// Rewrites a date text as "month/day/year" after the import date format ("MMDDYY", "YYYYMMDD", "DDMMYY" ...;
// only its first, third and fifth letters count). Parts are split at '.', '-', '/', ':' or a blank, or read from
// one run of digits. Years below 90 get 2000 added; accepted are years above 70 and up to 2069, days 1-31 and
// months 1-12. Returns true when accepted; otherwise the text is emptied and the result is false.
bool NormalizeDateText(std::string& text, std::string_view dateFormat);

// Rewrites a time text as "hour:minute suffix" on the 12-hour clock (minutes without a leading zero, "9:5 am").
// A time with an am/pm suffix needs hour 1-12; one without is on the 24-hour clock (hour 0-23), including the
// plain "hours:minutes" form ("14:05"). The suffix is looked for in a digit run only when the format's fifth
// letter is 'A' ("HHMMAM"). Returns true when accepted; otherwise the text is emptied and the result is false.
bool NormalizeTimeText(std::string& text, std::string_view timeFormat);
