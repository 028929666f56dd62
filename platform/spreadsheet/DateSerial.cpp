#include "platform/spreadsheet/DateSerial.h"

#include <cmath>

namespace platform::ss {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long DaysFromCivil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

void CivilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long yy = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

const long kEpoch = DaysFromCivil(1899, 12, 30); // day 0 for dates from 1 March 1900 on
const long kMarch1900 = DaysFromCivil(1900, 3, 1);

} // namespace

long DateToSerial(int year, int month, int day) {
    // Months and days far beyond any date (which would overflow the sums below) give no date.
    constexpr int kMaxRoll = 10000 * 12 * 31;
    if (year < 1900 || year > 9999 || month < -kMaxRoll || month > kMaxRoll || day < -kMaxRoll || day > kMaxRoll)
        return 0;
    // Roll months over the year, then let the day count run over months.
    long y = year + (month - 1 >= 0 ? (month - 1) / 12 : -((12 - month) / 12));
    int m = ((month - 1) % 12 + 12) % 12 + 1;
    // The day counts on from the month's first day in serials, so that days running over February 1900 pass the
    // fictitious 29th as the serials do (day 0 of March 1900 is that 29th, day 30 of February is 1 March).
    const long first = DaysFromCivil(y, static_cast<unsigned>(m), 1);
    const long firstSerial = first >= kMarch1900 ? first - kEpoch : first - kEpoch - 1;
    const long serial = firstSerial + (day - 1);
    return serial >= 1 ? serial : 0;
}

bool SerialToDate(double serial, int& year, int& month, int& day) {
    if (!(serial >= 1) || serial > 2958465)
        return false;
    long s = static_cast<long>(std::floor(serial));
    if (s == 60) {
        year = 1900, month = 2, day = 29;
        return true;
    }
    long days = s < 60 ? s + kEpoch + 1 : s + kEpoch;
    CivilFromDays(days, year, month, day);
    return true;
}

int SerialWeekday(double serial) {
    long s = static_cast<long>(std::floor(serial));
    return static_cast<int>((s - 1) % 7 + 7) % 7 + 1;
}

} // namespace platform::ss
