// Small shared reads and date texts: a fleet's sub-fleets, the system's default units, a unit's odometer unit and
// driver, today's date and time as texts, and the spreadsheet day number of a date. Each database helper reads
// through its own record and writes nothing.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// Appends every fleet below the given one (all depths, each once; children before grandchildren of each child)
// and returns the list's count. When a read of the walk fails (at any depth, its select or a fetch; reported by the
// layer) the walk stops there and answers 0, with `failed` set: a family read in part never passes for the whole
// one, which would leave a sub-fleet's trucks out of what the caller selects.
int GetFleetFamily(std::string_view fleet, std::vector<std::string>& list, bool* failed = nullptr);

// 'K' and "KMs" when SystemSettings.DistUnitsDefault begins with K, else 'M' and "Miles".
void GetDistUnitsDefault(char& unit, std::string& text);
// 'L' and "Liters" when SystemSettings.FuelUnitsDefault begins with L, else 'G' and "Gallons".
void GetFuelUnitsDefault(char& unit, std::string& text);
// 'K' when the unit's OdometerRecords begins with K; 'M' otherwise and for an unknown unit. The row is read
// without holding it.
char GetUnitOdometerUnits(std::string_view unitId);
// The same, but a read that fails (a lost server, a held database) answers false after the layer reported it,
// leaving units as it was: a failed read is never taken for miles.
bool ReadUnitOdometerUnits(std::string_view unitId, char& units);
// The unit's Driver; the string is left as it was for an unknown unit.
void GetUnitDriver(std::string_view unitId, std::string& driver);

// Today "mm/dd/yyyy", with time "mm/dd/yyyy hh:mm:ss am" (12-hour clock, hour right-aligned in 2).
void GetDateString(std::string& out, bool withTime);
// Today "yyyy-mm-dd", with time "yyyy-mm-dd hh:mm am".
void GetDateStringYMD(std::string& out, bool withTime);
// Now "hh:mm" on the 24-hour clock.
void GetTimeString(std::string& out);
// The same texts for a given moment (the forms above use the current local time).
std::string FormatDateString(const std::tm& when, bool withTime);
std::string FormatDateStringYMD(const std::tm& when, bool withTime);
std::string FormatTimeString(const std::tm& when);

// The spreadsheet's 1900-based day number of a date (1 January 1901 is 367), for dates from 1901 on: the leap days
// counted one every four years, as the spreadsheet counts them up to 2100, less the century years from 2100 on
// that have none (so 1 January 2101 follows 31 December 2100, and 31 December 9999 is 2958465).
int DateToSerial(int month, int day, int year);
