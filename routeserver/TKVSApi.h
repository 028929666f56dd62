// The C interface of the routing server library (libTKVSRV32.so, also installed as libTKVWSRV.so): servers,
// errors, debugging and the library's version. Hosts load the library by file name and bind these by name.
// Texts are 8-bit and zero-terminated; output buffers belong to the caller and are never written past `length`.
#pragma once

#include <cstdint>

#define TKVS_API extern "C" __attribute__((visibility("default")))

// Opens a server connection (the two values are only shown in the call trace). Answers the server id 10000, or 0
// with the reason in the error slot: 137 no DLLPath folder, 127/128 the adapter library missing or incomplete,
// 129 the working folder could not be switched, 125 the default region is not ready, 0 mismatched versions.
// On a library whose start-up failed (no settings file), 0 with code 102.
TKVS_API std::int16_t TKVSOpenServer(std::intptr_t first, std::intptr_t second);
// Closes the newest connection with this id: 1, or 0 when none is open (126 when closing failed).
TKVS_API std::int32_t TKVSCloseServer(std::int16_t serverId);
// 1 when a connection with this id is open, else 0.
TKVS_API std::int32_t TKVSIsValid(std::int16_t serverId);
// Makes `name` the data server's default region: 0, or -1 (null or empty name, no data server, region not
// ready: the previous default stays). Stores no code.
TKVS_API std::int32_t TKVSSetDefaultRegion(const char* name);
// Copies the default region's name into `buffer` of `length` characters: 0, or -1. Stores no code.
TKVS_API std::int32_t TKVSGetDefaultRegion(std::int16_t length, char* buffer);

// The calling thread's last error code (0 when none, or no server connection is open).
TKVS_API std::int32_t TKVSGetError();
// The text of `code` into `buffer`: 1, or 0 for a null buffer or a length <= 0.
TKVS_API std::int32_t TKVSGetErrorString(std::int32_t code, char* buffer, std::int32_t length);
// Sets the debug level; answers the previous one.
TKVS_API std::int32_t TKVSSetDebug(std::int32_t level);
TKVS_API std::int32_t TKVSGetDebug();
// The value of the library's version entry `name` ("ProductVersion", "ProductName", "CompanyName", "FileVersion"
// ...) into `buffer`: its length, 0 when there is no such entry, -1 for bad arguments. Stores no code.
TKVS_API std::int32_t TKVSAbout(const char* name, char* buffer, std::int32_t length);
// The length of `text`, 0 for null.
TKVS_API std::int32_t TKVSStrLen(const char* text);
// Writes `source` with accented and special letters replaced by plain ones into `target` (which must hold
// strlen(source) + 1 bytes); answers the length written.
TKVS_API std::uint32_t TKVSAnglicize(char* target, const char* source);
// Traffic status is not offered: always -1.
TKVS_API std::int32_t TKVSTrafficStatus();

// Trips and their stops. Trip ids come from the route engine; 0 is never one. Server ids are only traced.
// Failures store their code in the calling thread's error slot (TKVSGetError); index and length errors store none.

#pragma pack(push, 1)
// One segment of a calculated trip, 80 bytes in this order (texts are not terminated when they fill their field).
struct TKVSSegment {
    char stateAbbrev[2];
    std::int32_t toll;
    char dir[2];
    char route[32];
    std::int32_t miles;    // tenths of the distance unit
    std::int32_t minutes;  // whole minutes
    char interchange[32];
};
#pragma pack(pop)
static_assert(sizeof(TKVSSegment) == 80, "the segment record is part of the C interface");

// The summary of one leg: distances in the trip's unit, costs, times in decimal hours.
struct TKVSLegInfo {
    float legMiles;
    float totMiles;
    float legCost;
    float totCost;
    float legHours;
    float totHours;
};

// A new trip in the default region: its id; 0 for an unknown region (125); -1 without route engine (127).
TKVS_API std::int32_t TKVSNewTrip(std::int16_t serverId);
TKVS_API std::int32_t TKVSNewTripWithRegion(std::int16_t serverId, const char* region);
TKVS_API void TKVSDeleteTrip(std::int32_t tripId);
// Geocodes `place` and appends its first match: 1, or -1 (101, 127, 107, 104, 113 not found, 124 no truck access).
TKVS_API std::int32_t TKVSAddStop(std::int32_t tripId, const char* place);
// 1 deleted, 0 index out of range, -1 on failure.
TKVS_API std::int32_t TKVSDeleteStop(std::int32_t tripId, std::int32_t index);
TKVS_API void TKVSClearStops(std::int32_t tripId);
// The stop's description and "; " street address: its length, or -1.
TKVS_API std::int32_t TKVSGetStop(std::int32_t tripId, std::int32_t index, char* buffer, std::int32_t length);
TKVS_API std::int32_t TKVSNumStops(std::int32_t tripId);
// Stores 0 (place or alias), 1 (position or address) or 2 into `type`: 0, or -1.
TKVS_API std::int32_t TKVSGetStopType(std::int32_t tripId, std::int32_t index, std::int32_t* type);
// Re-sequences the stops: 1 done, 0 nothing done, -1 (116 hub mode, 117/118 too few stops, 115).
TKVS_API std::int32_t TKVSOptimize(std::int32_t tripId);
TKVS_API std::int32_t TKVSNumRegions(std::int16_t serverId);
// The region's name into `buffer`: 0 (not the length), or -1.
TKVS_API std::int32_t TKVSGetRegionName(std::int16_t serverId, std::int32_t index, char* buffer, std::int32_t length);

// Calculation. Distances are tenths of the trip's unit ((distance + 0.05) x 10, truncated), times whole minutes.
// -1 on failure: 114 no route (also fewer than two stops), 123 a stop not accessible.
TKVS_API std::int32_t TKVSCalculate(std::int32_t tripId);
// Replaces the stops by the two places and calculates; the stops stay.
TKVS_API std::int32_t TKVSCalcTrip(std::int32_t tripId, const char* origin, const char* destination);
// Distances through a temporary route of the default region (its default options, or this route type).
TKVS_API std::int32_t TKVSCalcDistance(std::int16_t serverId, const char* origin, const char* destination);
TKVS_API std::int32_t TKVSCalcDistance2(std::int16_t serverId, const char* origin, const char* destination,
                                        std::int32_t routeType);
// Also the minutes into `minutes` (may be null; 0 for the air route type).
TKVS_API std::int32_t TKVSCalcDistance3(std::int16_t serverId, const char* origin, const char* destination,
                                        std::int32_t routeType, std::int32_t* minutes);
TKVS_API std::int32_t TKVSGetDuration(std::int32_t tripId);
// The cost setting in cents per distance unit.
TKVS_API std::int32_t TKVSGetCost(std::int32_t tripId);
TKVS_API void TKVSSetCost(std::int32_t tripId, std::int32_t cents);
TKVS_API std::int32_t TKVSGetToll(std::int32_t tripId);
TKVS_API std::int32_t TKVSNumTollDiscounts(std::int16_t serverId);
TKVS_API std::int32_t TKVSGetTollDiscountName(std::int16_t serverId, std::int32_t program, char* buffer,
                                              std::int32_t length);
TKVS_API std::int32_t TKVSGetTollBreakdown(std::int32_t tripId, std::int32_t program, const char* tag);
// Toll mode 0, 1 or 2; another value leaves the mode.
TKVS_API void TKVSSetTollMode(std::int32_t tripId, std::int32_t mode);

// Place lookups. A lookup keeps its matches with the trip until the trip's next lookup, its deletion or the last
// close. Modes: 1 a unique match only, 2 the first match, 5 a type-5 lookup, others all matches.
TKVS_API std::int32_t TKVSCheckPlaceName(std::int16_t serverId, const char* place);
TKVS_API std::int32_t TKVSLookup(std::int32_t tripId, const char* place, std::int32_t mode);
// The count kept by the trip's last lookup, -1 when none is kept (no code).
TKVS_API std::int32_t TKVSNumMatches(std::int32_t tripId);
TKVS_API std::int32_t TKVSGetMatch(std::int32_t tripId, std::int32_t index, char* buffer, std::int32_t length);
// The match as a line of fields: postal code in `zipWidth`, a blank, the city in `cityWidth`, a blank, the
// state, and ", " and the county cut to `countyWidth`. Answers `length`; -1 when the line does not fit.
TKVS_API std::int32_t TKVSGetFmtMatch(std::int32_t tripId, std::int32_t index, char* buffer, std::int32_t length,
                                      std::int32_t zipWidth, std::int32_t cityWidth, std::int32_t countyWidth);
TKVS_API std::int32_t TKVSCityToLatLong(std::int16_t serverId, const char* place, char* buffer, std::int32_t length);
TKVS_API std::int32_t TKVSLatLongToCity(std::int16_t serverId, const char* position, char* buffer,
                                        std::int32_t length);
// Postal codes accepted by lookups: 0 United States, 1 Mexico, 2 both.
TKVS_API std::int32_t TKVSZipCodeOption(std::int16_t serverId, std::int32_t option);
TKVS_API std::int32_t TKVSZipCodeUSAndMexico(std::int16_t serverId);
TKVS_API std::int32_t TKVSZipCodeMexicoOnly(std::int16_t serverId);
TKVS_API std::int32_t TKVSZipCodeUSOnly(std::int16_t serverId);

// Trip options. Setters change a copy of the trip's options and apply it in one step; failures (127, 107, 115)
// are seen only through TKVSGetError. Times are whole minutes.
TKVS_API void TKVSSetCalcType(std::int32_t tripId, std::int16_t routeType);
TKVS_API void TKVSSetCalcTypeEx(std::int32_t tripId, std::int32_t base, std::int32_t modifiers, std::int32_t third);
TKVS_API void TKVSSetBordersOpen(std::int32_t tripId, std::int32_t open);
TKVS_API void TKVSSetShowFerryMiles(std::int32_t tripId, std::int32_t flag);
TKVS_API void TKVSSetKilometers(std::int32_t tripId);
TKVS_API void TKVSSetMiles(std::int32_t tripId);
TKVS_API void TKVSSetHubMode(std::int32_t tripId, std::int32_t flag);
TKVS_API void TKVSSetResequence(std::int32_t tripId, std::int32_t mayChangeDestination);
TKVS_API void TKVSSetAlphaOrder(std::int32_t tripId, std::int32_t alphabetical);
TKVS_API void TKVSSetBreakHours(std::int32_t tripId, std::int32_t minutes);
TKVS_API void TKVSSetBreakWaitHours(std::int32_t tripId, std::int32_t minutes);
TKVS_API void TKVSSetBorderWaitHours(std::int32_t tripId, std::int32_t minutes);
TKVS_API void TKVSSetOnRoad(std::int32_t tripId, std::int32_t flag);
TKVS_API void TKVSSetRoadNameOnly(std::int32_t tripId, std::int32_t flag);
TKVS_API void TKVSTranslateAlias(std::int32_t tripId, std::int32_t flag);
TKVS_API void TKVSSetCustomMode(std::int32_t tripId, std::int32_t flag);
TKVS_API void TKVSSetAccessRule(std::int32_t tripId, std::int32_t flag);
TKVS_API void TKVSSetHazOption(std::int32_t tripId, std::int32_t type);
// Bits: 1 miles, 2 the destination may change, 4 hub mode, 8 borders open, 16 alphabetical.
TKVS_API void TKVSSetOptions(std::int32_t tripId, std::int32_t options);
TKVS_API std::int32_t TKVSGetCalcType(std::int32_t tripId);
TKVS_API std::int32_t TKVSGetCalcTypeEx(std::int32_t tripId, std::int32_t* base, std::int32_t* modifiers,
                                        std::int32_t* third);
TKVS_API std::int32_t TKVSGetOptions(std::int32_t tripId);
TKVS_API std::int32_t TKVSGetBreakHours(std::int32_t tripId);
TKVS_API std::int32_t TKVSGetBreakWaitHours(std::int32_t tripId);
TKVS_API std::int32_t TKVSGetBorderWaitHours(std::int32_t tripId);
// The number of stops less one (-1 for a trip without stops, with no code).
TKVS_API std::int32_t TKVSNumLegs(std::int32_t tripId);
// Gives the trip its region's default options.
TKVS_API void TKVSDefaults(std::int32_t tripId);
TKVS_API std::int32_t TKVSSetLoaded(std::int32_t tripId, std::int32_t index, std::int32_t loaded);
// Accepted and without effect.
TKVS_API void TKVSSetUseShapePts(std::int32_t tripId, std::int32_t flag);
TKVS_API void TKVSSetOldMode(std::int32_t first, std::int32_t second);
TKVS_API std::int32_t TKVSSetOldModeForRegion(std::int16_t serverId, const char* region, std::int32_t flag);

// Reports of a calculated trip. Types: 0 detailed, 1 state, 2 mileage, 3 XML, 4 street names, 5 road types
// (others: 112).
TKVS_API std::int32_t TKVSGetRpt(std::int32_t tripId, std::int32_t type, char* buffer, std::int32_t length);
// One line (from 0): its length, 0 when the report has no such line.
TKVS_API std::int32_t TKVSGetRptLine(std::int32_t tripId, std::int32_t type, std::int32_t line, char* buffer,
                                     std::int32_t length);
TKVS_API std::int32_t TKVSNumRptLines(std::int32_t tripId, std::int32_t type);
// The buffer length that takes the whole report with a line feed after each line and the terminator.
TKVS_API std::int32_t TKVSNumRptBytes(std::int32_t tripId, std::int32_t type);
TKVS_API std::int32_t TKVSGetHTMLRpt(std::int32_t tripId, std::int32_t type, char* buffer, std::int32_t length);
TKVS_API std::int32_t TKVSNumHTMLRptBytes(std::int32_t tripId, std::int32_t type);
TKVS_API std::int32_t TKVSGetNumSegments(std::int32_t tripId);
// 1 filled, 0 segment out of range, -1 on failure.
TKVS_API std::int32_t TKVSGetSegment(std::int32_t tripId, std::int32_t segment, TKVSSegment* record);
// 1 filled; -1 on failure or a leg out of range.
TKVS_API std::int32_t TKVSGetLegInfo(std::int32_t tripId, std::int32_t leg, TKVSLegInfo* record);

// Route utilities. Distances in tenths; a negative distance from the adapter comes back as it is.
TKVS_API std::int32_t TKVSCalcDistToRoute(std::int32_t tripId, const char* place);
TKVS_API std::int32_t TKVSGetLocAtMiles(std::int32_t tripId, std::int32_t tenths, char* buffer, std::int32_t length);
TKVS_API std::int32_t TKVSGetLocAtMinutes(std::int32_t tripId, std::int32_t minutes, char* buffer,
                                          std::int32_t length);
// Accepted and without effect.
TKVS_API void TKVSConvertLLToPlace(std::int32_t first, std::int32_t second);
