// Small texts of the trip sheets: the parts of a stored date and time, the time as a cell shows it, and the boxes
// the trip sheet shows under the application's name.
#pragma once

#include <string>

// The caption of the trip sheet's boxes: the application's name.
inline constexpr const char* kTripSheetCaption = "TRAKVEL|Dervane";

// A date-and-time text split at its first blank: the date before it, the time after it (empty without a blank).
std::string DatePart(const std::string& dateTime);
std::string TimePart(const std::string& dateTime);

// A time as the cells show it: without a leading '0' and without seconds ("08:05:00 am" shows "8:05 am").
std::string TripSheetTimeText(const std::string& time);

// An information box with OK, captioned with the application's name.
void TripSheetMessage(const std::string& text);
