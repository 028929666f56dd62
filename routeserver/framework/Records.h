// Fixed records shared with the maker's trip library (the stop record, custom options), time stamps and points
// with the geometry helpers over them. Layouts use fixed-width integers and UTF-16 text.
#pragma once

#include "routeserver/framework/QuorvExport.h"

#include <cstddef>
#include <cstdint>

template <typename T>
struct TQuorvPoint {
    T first = 0;   // longitude, millionths of a degree
    T second = 0;  // latitude
};
using QuorvPoint = TQuorvPoint<std::int32_t>;

#pragma pack(push, 1)
// One stop of a trip, as the trip and place libraries read and write it.
struct QUORV_EXPORT StopInfo {
    struct Cleanups {
        std::int32_t first[4];
        std::int32_t second[4];
        std::int32_t third[4];
        std::int16_t fourth[4];
    };

    char16_t name[256];
    char16_t address[64];
    char16_t city[32];
    char16_t state[4];
    char16_t county[32];
    char16_t postalCode[12];
    std::int32_t longitude;
    std::int32_t latitude;
    std::int32_t kind;            // 2 after Reset
    Cleanups cleanups;
    std::uint8_t byte868;         // 3
    std::uint16_t word869;        // 0
    std::uint8_t byte871;         // 0
    std::uint8_t byte872;         // 1
    std::uint8_t byte873;         // not written by Reset
    std::uint16_t year;           // 2002
    std::uint16_t word876;        // 0
    std::uint8_t byte878;         // 0
    std::uint8_t byte879;         // 1
    std::uint16_t word880;        // 0

    StopInfo() : byte873(0) { Reset(); }
    // Empty texts, coordinates (0, 0), the cleanup entries reset and the fixed values in place.
    void Reset();
    // The four cleanup entries alone: (-1, -1, 0, 5000) each.
    void ResetCleanups();
    QuorvPoint ProjPoint() const { return {longitude, latitude}; }
};
#pragma pack(pop)

static_assert(offsetof(StopInfo, address) == 512 && offsetof(StopInfo, city) == 640 &&
              offsetof(StopInfo, state) == 704 && offsetof(StopInfo, county) == 712 &&
              offsetof(StopInfo, postalCode) == 776 && offsetof(StopInfo, longitude) == 800 &&
              offsetof(StopInfo, kind) == 808 && offsetof(StopInfo, cleanups) == 812 &&
              offsetof(StopInfo, byte868) == 868 && offsetof(StopInfo, year) == 874 &&
              offsetof(StopInfo, word880) == 880 && sizeof(StopInfo) == 882,
              "the stop record is the trip library's layout");

// Custom option values of a trip: seven words (-1 when unset), a 64-bit value and two bytes; 40 bytes.
#pragma pack(push, 4)
struct QUORV_EXPORT CustomOptInfo {
    std::int32_t words[7];
    std::int64_t value;
    std::uint8_t bytes[2];
    CustomOptInfo() { Reset(); }
    void Reset();
};
#pragma pack(pop)
static_assert(sizeof(CustomOptInfo) == 40);

// A time stamp of the utility library: the date as ddmmyy and the time as hhmmss in decimal digits.
struct QUORV_EXPORT QUORV_UTCTIMESTAMP {
    std::uint32_t date = 0;
    std::uint32_t time = 0;
    QUORV_UTCTIMESTAMP() = default;
    QUORV_UTCTIMESTAMP(std::uint32_t d, std::uint32_t t) : date(d), time(t) {}
    int Day() const { return static_cast<int>(date / 10000); }
    int Month() const { return static_cast<int>(date / 100 % 100); }
    // The four-digit year: two-digit years from 81 are 19xx, the others 20xx.
    int Year() const;
    // Ordering by year, month, day and time.
    bool operator<(const QUORV_UTCTIMESTAMP& other) const;
};
struct QUORV_EXPORT QUORV_UTCDATE { std::uint32_t date = 0; };
struct QUORV_EXPORT QUORV_UTCTIME { std::uint32_t time = 0; };
struct QUORV_EXPORT CQuorv_TimeDelta { std::uint8_t bytes[7] = {}; };

// The range the utility library's time stamps cover: 1 January '81 to 31 December '80 (2080), 23:59:59.
QUORV_EXPORT QUORV_UTCTIMESTAMP UTC_MIN();
QUORV_EXPORT QUORV_UTCTIMESTAMP UTC_MAX();

// a.second × b.second + a.first × b.first in extended precision.
QUORV_EXPORT double DotProduct(const QuorvPoint& a, const QuorvPoint& b);
// Projects `p` onto the segment a–b into `projected`; answers the position along the segment (0 at a, 1 at b).
QUORV_EXPORT double ProjectPt(const QuorvPoint& a, const QuorvPoint& b, const QuorvPoint& p, QuorvPoint& projected);
// The same with the segment from the origin to `b`.
QUORV_EXPORT double ProjectPtFast(const QuorvPoint& b, const QuorvPoint& p, QuorvPoint& projected);
// The same by shifting a to the origin.
QUORV_EXPORT double ProjectPtFast(const QuorvPoint& a, const QuorvPoint& b, const QuorvPoint& p, QuorvPoint& projected);
// Squared distance from `p` to its projection onto a–b; the position along the segment goes to `t`.
QUORV_EXPORT double DistanceTo2(const QuorvPoint& a, const QuorvPoint& b, const QuorvPoint& p, QuorvPoint& projected,
                                double& t);
QUORV_EXPORT double DistanceTo2(const QuorvPoint& a, const QuorvPoint& b, const QuorvPoint& p, QuorvPoint& projected);
