#include "tax/FilingDueDate.h"

#include "foundation/util/JurisdictionCodes.h"

#include <algorithm>
#include <vector>

using namespace std::chrono;

namespace {

sys_days Date(year y, month m, unsigned d) { return sys_days{year_month_day{y, m, day{d}}}; }
sys_days Nth(year y, month m, weekday w, unsigned n) { return sys_days{year_month_weekday{y, m, w[n]}}; }
sys_days Last(year y, month m, weekday w) { return sys_days{year_month_weekday_last{y, m, w[last]}}; }
bool Weekend(sys_days d) { return weekday{d} == Saturday || weekday{d} == Sunday; }

// Easter Sunday of the Gregorian calendar (the anonymous computus).
sys_days Easter(year y) {
    const int Y = static_cast<int>(y);
    const int a = Y % 19, b = Y / 100, c = Y % 100, d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    return Date(y, month{static_cast<unsigned>((h + l - 7 * m + 114) / 31)},
                static_cast<unsigned>((h + l - 7 * m + 114) % 31 + 1));
}

// The federal holidays of a year as kept: a Saturday's on the Friday before, a Sunday's on the Monday after; with
// the state holidays that can fall on or after a quarter's due date: Nevada Day (the last Friday of October,
// NRS 236.015) and Mississippi's Confederate Memorial Day (the last Monday of April, Miss. Code 3-3-7).
std::vector<sys_days> UnitedStates(year y, std::string_view state) {
    std::vector<sys_days> kept;
    for (sys_days fixed : {Date(y, January, 1), Date(y, June, 19), Date(y, July, 4), Date(y, November, 11),
                           Date(y, December, 25)}) {
        const weekday w{fixed};
        kept.push_back(w == Saturday ? fixed - days{1} : w == Sunday ? fixed + days{1} : fixed);
    }
    for (sys_days moving : {Nth(y, January, Monday, 3), Nth(y, February, Monday, 3), Last(y, May, Monday),
                            Nth(y, September, Monday, 1), Nth(y, October, Monday, 2), Nth(y, November, Thursday, 4)}) {
        kept.push_back(moving);
    }
    if (state == "NV") kept.push_back(Last(y, October, Friday));
    if (state == "MS") kept.push_back(Last(y, April, Monday));
    return kept;
}

// The national holidays of a year, with the first Monday of August outside Quebec and June 24 in Quebec; one on
// a weekend is kept on the next weekday that is no holiday itself (Christmas on a Saturday on Monday, Boxing Day
// then on Tuesday).
std::vector<sys_days> Canada(year y, std::string_view province) {
    const bool quebec = CurrentJurisdictionCode(province) == "QC";
    const sys_days may25 = Date(y, May, 25);
    const sys_days victoria = may25 - days{((weekday{may25} - Monday).count() + 6) % 7 + 1};  // Monday before May 25
    std::vector<sys_days> days_ = {Date(y, January, 1),  Easter(y) - days{2},          victoria,
                                   Date(y, July, 1),     Nth(y, September, Monday, 1), Nth(y, October, Monday, 2),
                                   Date(y, November, 11), Date(y, December, 25),       Date(y, December, 26)};
    days_.push_back(quebec ? Date(y, June, 24) : Nth(y, August, Monday, 1));
    std::sort(days_.begin(), days_.end());
    std::vector<sys_days> kept;
    for (sys_days d : days_) {
        sys_days k = d;
        while (Weekend(k) || (k != d && std::find(days_.begin(), days_.end(), k) != days_.end()) ||
               std::find(kept.begin(), kept.end(), k) != kept.end()) {
            k += days{1};
        }
        kept.push_back(k);
        if (k != d) kept.push_back(d);
    }
    return kept;
}

}  // namespace

bool IsLegalHoliday(year_month_day date, std::string_view country, std::string_view jurisdiction) {
    const sys_days d{date};
    for (const year y : {date.year() - years{1}, date.year(), date.year() + years{1}}) {
        const std::vector<sys_days> holidays =
            country == "Canada" ? Canada(y, jurisdiction) : UnitedStates(y, jurisdiction);
        if (std::find(holidays.begin(), holidays.end(), d) != holidays.end()) return true;
    }
    return false;
}

year_month_day NextBusinessDay(year_month_day date, std::string_view country, std::string_view jurisdiction) {
    sys_days d{date};
    while (Weekend(d) || IsLegalHoliday(year_month_day{d}, country, jurisdiction)) d += days{1};
    return year_month_day{d};
}
