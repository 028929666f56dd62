// Small texts of the trip sheets: the parts of a stored date and time, the time as a cell shows it, and the boxes
// the trip sheet shows under the application's name.
#pragma once

#include <cstddef>
#include <string>

// The caption of the trip sheet's boxes: the application's name.
inline constexpr const char* kTripSheetCaption = "TRAKVEL|Dervane";

// The date warnings: the cell goes back to the date entered before.
inline constexpr const char* kLegDateOutOfRange = "The leg date that you entered falls out of range.  ";
inline constexpr const char* kInvalidDate = "An invalid date has been specified.  ";
inline constexpr const char* kRevertDate =
    "TRAKVEL|Dervane is going to revert to the last date that was entered in this cell.";

// A date-and-time text split at its first blank: the date before it, the time after it (empty without a blank).
std::string DatePart(const std::string& dateTime);
std::string TimePart(const std::string& dateTime);

// A time as the cells show it: without a leading '0' and without seconds ("08:05:00 am" shows "8:05 am").
std::string TripSheetTimeText(const std::string& time);

// A typed text longer than its column holds (limit, in characters: an accented letter is one) is told in a "Too long"
// box naming it (label) and answers true; a text that fits answers false and shows nothing. Stored, it would be cut
// short unseen (a jurisdiction "MISS" kept as Michigan's "MI"). In a cell the box says how to leave the cell.
bool RefuseTooLongEntry(const std::string& label, const std::string& text, std::size_t limit, bool inCell);

// An information box with OK, captioned with the application's name.
void TripSheetMessage(const std::string& text);

// The error box of a trip sheet or trip list whose print could not start (string 34 with code 1, stop icon).
void TripSheetPrintError();
