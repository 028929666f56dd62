// Conversions of volumes (US gallons 'G', litres 'L'), distances (miles 'M', kilometres 'K') and currencies (US
// dollars 'U', Canadian dollars 'C'), and of fuel prices and distance rates between the US and Canadian forms.
//
// The value itself comes back when it is 0 or the two letters are the same. A letter outside the pair gives an
// error value as the amount: -3 when the target is not of the pair, -1 when the target is the pair's second
// letter ('L', 'K', 'C') and the source is not of the pair, -2 when the target is the first ('G', 'M', 'U').
#pragma once

#include <string_view>

// Litres per US gallon, and the short factor that fuel prices and callers that ask for it use.
inline constexpr double kLitresPerGallon = 3.7854118;
inline constexpr double kLitresPerGallonShort = 3.785;
inline constexpr double kKilometresPerMile = 1.609344;
inline constexpr double kMilesPerKilometre = 0.621371192237334;

double ConvertVolume(double value, char from, char to, bool shortFactor);
// Forms taking the units as texts use their first letters ("Gallons", "Liters").
double ConvertVolume(double value, std::string_view from, char to, bool shortFactor);
double ConvertVolume(double value, char from, std::string_view to, bool shortFactor);
double ConvertVolume(double value, std::string_view from, std::string_view to, bool shortFactor);

double ConvertDistance(double value, char from, char to);
double ConvertDistance(double value, char from, std::string_view to);
double ConvertDistance(double value, std::string_view from, std::string_view to);

// US to Canadian dollars divides by the rate (the value of one Canadian dollar in US dollars), Canadian to US
// multiplies; a rate of 0 or below gives 0.
double ConvertCurrency(double value, char from, char to, double rate);

// A price per US gallon in US dollars to a price per litre in Canadian dollars, or back (short gallon factor).
// Outside Canada (country compared without regard to case) the price per volume is first rounded to 4 decimals.
double ConvertFuelPrice(double price, char from, char to, double rate, std::string_view country);

// A rate per mile in US dollars to a rate per kilometre in Canadian dollars, or back.
double ConvertDistanceRate(double value, char from, char to, double rate);
