// Small shared reads and date texts: a fleet's sub-fleets, the system's default units, a unit's odometer unit and
// driver, today's date and time as texts, and the spreadsheet day number of a date. Each database helper reads
// through its own record and writes nothing.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// Appends every fleet below the given one (all depths, each once; children before grandchildren of each child)
// and returns the list's count; 0 when the select fails.
int GetFleetFamily(std::string_view fleet, std::vector<std::string>& list);
// The same, but false when a select failed or its read broke off (the layer reported it): the list then lacks
// fleets of the family, and a choice stored from it would leave them out.
bool ReadFleetFamily(std::string_view fleet, std::vector<std::string>& list);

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

// The spreadsheet's 1900-based day number of a date (1 January 1901 is 367), for dates from 1901 on.
int DateToSerial(int month, int day, int year);
