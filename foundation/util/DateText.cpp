#include "foundation/util/DateText.h"

#include "foundation/util/TextScan.h"

#include <string>

namespace {

int SerialOf(int month, int day, int year);

// Days since 1 January 1970 of a Gregorian date (valid for any year; months 1-12).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(era * 400 + yoe + (month <= 2));
}

// Fixed-size readers of the program cut date texts to this many characters.
constexpr std::size_t kDateTextLimit = 49;
constexpr std::size_t kDbDateTextLimit = 31;

// The leading number of a date part, or false when it is too large to be one (such texts are refused rather than
// read into a day number that overflows).
bool DatePart(std::string_view text, int& value) {
    constexpr long kLimit = 99999;
    long n = textscan::LeadingLong(text);
    if (n < -kLimit || n > kLimit) {
        return false;
    }
    value = static_cast<int>(n);
    return true;
}

int ThreePartDate(std::string_view text, char separator, int monthIndex, int dayIndex, int yearIndex) {
    auto parts = textscan::Tokens(textscan::Cut(text, kDateTextLimit), std::string_view(&separator, 1));
    if (parts.size() < 3) {
        return 0;
    }
    int month = 0;
    int day = 0;
    int year = 0;
    if (!DatePart(parts[monthIndex], month) || !DatePart(parts[dayIndex], day) || !DatePart(parts[yearIndex], year)) {
        return 0;
    }
    if (year < 1900) {
        year += 1900;
    }
    return SerialOf(month, day, year);
}

int NumberOfDate(std::string_view text, std::size_t index) {
    auto parts = textscan::Tokens(textscan::Cut(text, kDbDateTextLimit), "-/:");
    int value = 0;
    return index < parts.size() && DatePart(parts[index], value) ? value : 0;
}

// The day number of a date, as DateToSerial computes it; months outside 1-12 carry into the year, so that no
// table is read out of range. (The database helpers own DateToSerial; the date readers here need no database.)
int SerialOf(int month, int day, int year) {
    long long y = year + (month - 1 >= 0 ? (month - 1) / 12 : (month - 12) / 12);
    unsigned m = static_cast<unsigned>(((month - 1) % 12 + 12) % 12 + 1);
    long long dayOfYear = DaysFromCivil(y, m, 1) - DaysFromCivil(y, 1, 1) + day;
    // The count of leap days below is the spreadsheet's (it takes 1900 as a leap year, and none of the century
    // years from 2100 on that the Gregorian calendar leaves out).
    const long long commonCenturies = y > 2100 ? ((y - 1) / 100 - 20) - ((y - 1) / 400 - 5) : 0;
    return static_cast<int>(dayOfYear + (y - 1900) * 365 + (y - 1897) / 4 - commonCenturies);
}

} // namespace

int SplitDayNumber(int dayNumber, int& month, int& day, int& year) {
    const long long base = DaysFromCivil(1990, 1, 1);
    CivilFromDays(base + (static_cast<long long>(dayNumber) - SerialOf(1, 1, 1990)), year, month, day);
    return year;
}

int ParseDateMDY(std::string_view text) { return ThreePartDate(text, '/', 0, 1, 2); }

int ParseDateYMD(std::string_view text) { return ThreePartDate(text, '-', 1, 2, 0); }

int ParseDate(std::string_view text) {
    int day = ParseDateMDY(text);
    return day > 0 ? day : ParseDateYMD(text);
}

bool IsDateInRange(std::string_view text, int firstDay, int lastDay) {
    int day = ParseDate(text);
    return day >= firstDay && day <= lastDay;
}

void TextToTDate(std::string_view text, TDate& date) {
    std::size_t first = text.find('/');
    std::size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
    date = TDate{};
    if (!DatePart(text.substr(0, first), date.month) ||
        (first != std::string_view::npos && !DatePart(text.substr(first + 1, second - first - 1), date.day)) ||
        (second != std::string_view::npos && !DatePart(text.substr(second + 1), date.year))) {
        date = TDate{}; // an absurd number: no date
        return;
    }
    if (date.year >= 0 && date.year < 100 && second != std::string_view::npos) {
        date.year += 1900;
    }
}

int YearOfDate(std::string_view text) { return NumberOfDate(text, 0); }

int MonthOfDate(std::string_view text) { return NumberOfDate(text, 1); }

void LastEndedQuarter(int year, int month, int& quarter, int& quarterYear) {
    quarter = (month - 1) / 3;
    quarterYear = year;
    if (quarter < 1) {
        quarter = 4;
        --quarterYear;
    }
}

int QuarterOfDate(std::string_view text) {
    auto parts = textscan::Tokens(textscan::Cut(text, kDbDateTextLimit), "-/:");
    int month = 0;
    return parts.size() > 1 && DatePart(parts[1], month) ? (month + 2) / 3 : 0;
}

std::string QuarterOfYearText(int quarter, int year) {
    static const char* const kOrdinals[] = {"1st", "2nd", "3rd", "4th"};
    const std::string ordinal = quarter >= 1 && quarter <= 4 ? kOrdinals[quarter - 1] : std::to_string(quarter) + "th";
    return "the " + ordinal + " quarter of " + std::to_string(year);
}
