// Rounding of amounts and rates, numbers typed with thousands separators (and where their commas may go), natural order of texts with numbers,
// and the test for a latitude/longitude text.
#pragma once

#include <string_view>

// Rounds to `decimals` places the program's way: the scaled value plus 0.501 (minus for negative values),
// truncated toward zero and scaled back, so a fraction of .499 or more rounds away from zero.
double RoundDecimal(double value, int decimals);

// Rounds to `decimals` places exactly half away from zero, as the value's shortest decimal text reads: 6.005 to
// two places is 6.01 and 2.4996 to none is 2, though neither is held exactly in binary. Tax-return figures
// (whole miles, gallons, kilometres and litres, cents) are rounded this way.
double RoundHalfUp(double value, int decimals);

// The number of a decimal text with every comma removed; reading stops at the first character that does not fit;
// 0 when nothing fits.
double ParseDecimal(std::string_view text);

// Whether every comma of a number's text sits between the thousands of its whole part, as a comma is read
// (dropped): "1,234.5" and "-12,345" pass, while "12,5" and "0,75" typed with a decimal comma, "1234,567",
// "1,23", ",5" and "1.234,5" do not. A text without a comma always passes; what else the text holds is not
// judged here.
bool CommasOnlyBetweenThousands(std::string_view text);

// Natural order: runs of digits compare as numbers (the longer run is greater, "007" after "7"), everything else
// by character. Returns -1, 0 or 1; "T9" sorts before "T10".
int CompareNumericText(std::string_view a, std::string_view b);

// Whether the text is a latitude and longitude written as digits with an 'N' before the comma and a 'W' after
// the longitude, such as "40.7N,74.0W" or "4071234N,0740123W".
bool IsLatLongText(std::string_view text);
