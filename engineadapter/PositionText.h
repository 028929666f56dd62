// Reading back the latitude/longitude text that the adapter writes for a place ("0403000N,0741500W",
// "40.500000N,74.250000W"), to measure how far the place lies from a route.
#pragma once

#include <string>

namespace adapter {

// Latitude and longitude in degrees (south and west negative) of the first two tokens of `text` (at most its first
// 50 characters, tokens separated by blanks, ",", "/", "-", ";" or ":"). A token is decimal degrees, or when it has
// eight characters and no point, three digits of degrees, two of minutes, two of seconds and a letter; a last
// letter N or S marks a latitude, E or W a longitude, and S or W makes the value negative. The latitude comes first
// unless the marks say otherwise; one token alone is a latitude unless it is marked as a longitude. False, with
// both 0, when the text cannot be read.
bool ReadPositionText(const char* text, double& latitude, double& longitude);

// The numbers of the adapter's texts are read and written with a decimal point whatever locale the host program
// runs under (a Java VM takes the desktop's, which may write 12,5).
// The number at the start of `text` after blanks (an optional sign, digits, a point, an exponent), as atof reads
// it: 0 when there is none.
double LeadingNumber(const char* text);
// `value` with `decimals` places after the point, rounded as printf's "%.<decimals>f" rounds.
std::string FixedDecimal(double value, int decimals);

} // namespace adapter
