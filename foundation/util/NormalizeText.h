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
// Read are one run of digits ("1030", "0005", "103015", or "9" before a suffix) or hours, minutes and optional
// seconds separated by ':', '.' or a blank; then an optional suffix "am"/"pm", also "a", "p", "a.m.", "p.m." in
// any case, written back as "am"/"pm" in the case of its first letter. A time with a suffix needs hour 1-12; one
// without is on the 24-hour clock (hour 0-23), and one typed with separators keeps two-digit minutes ("14:05" is
// "2:05 pm"). Seconds are checked and dropped. Anything else (another suffix, an out-of-range or absurdly long
// number) is refused: the text is emptied and the result is false. The format is not needed any more: a suffix
// counts wherever it stands.
bool NormalizeTimeText(std::string& text, std::string_view timeFormat);
