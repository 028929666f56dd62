#include "tax/IftaReturn.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "tax/DV_TaxCalcs.h"

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>

namespace {

constexpr int kRateScale = 6;  // rates in millionths of a dollar

std::chrono::year_month_day ParseDay(std::string_view text) {
    int y = 0;
    unsigned m = 0, d = 0;
    std::string copy(text);
    std::sscanf(copy.c_str(), "%d-%u-%u", &y, &m, &d);
    return std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
}

}  // namespace

int64_t DivideHalfUp(int64_t numerator, int64_t denominator) {
    if (denominator == 0) return 0;
    if (denominator < 0) numerator = -numerator, denominator = -denominator;
    int64_t quotient = numerator / denominator, remainder = numerator % denominator;
    if (2 * std::llabs(remainder) >= denominator) quotient += numerator < 0 ? -1 : 1;
    return quotient;
}

int64_t ToScaled(double value, int scale) {
    // The shortest decimal that reads back as the double is the one it was written from.
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value * std::pow(10.0, scale));
    return std::llround(std::strtod(text, nullptr));
}

std::string CentsText(int64_t cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", static_cast<long long>(std::llabs(cents) / 100),
                  static_cast<long long>(std::llabs(cents) % 100));
    return text;
}

int MonthsLate(std::string_view dueDate, std::string_view filedDate) {
    using namespace std::chrono;
    const year_month_day due = ParseDay(dueDate), filed = ParseDay(filedDate);
    if (!due.ok() || !filed.ok() || sys_days{filed} <= sys_days{due}) return 0;
    const bool monthEnd = due.day() == year_month_day_last{due.year(), month_day_last{due.month()}}.day();
    int months = 0;
    year_month_day step = due;
    while (sys_days{filed} > sys_days{step}) {
        ++months;
        year_month next = year_month{due.year(), due.month()} + std::chrono::months{months};
        day last = year_month_day_last{next.year(), month_day_last{next.month()}}.day();
        step = year_month_day{next.year(), next.month(), monthEnd || due.day() > last ? last : due.day()};
    }
    return months;
}

IftaReturnFigures ComputeIftaReturn(const std::vector<IftaFuelSummary>& fuels, const std::vector<IftaLineInput>& lines,
                                    int monthsLate, int64_t monthlyInterestMillionths) {
    return ComputeIftaReturn(fuels, lines,
                             std::vector<int64_t>(static_cast<size_t>(std::max(monthsLate, 0)), monthlyInterestMillionths));
}

IftaReturnFigures ComputeIftaReturn(const std::vector<IftaFuelSummary>& fuels, const std::vector<IftaLineInput>& lines,
                                    const std::vector<int64_t>& monthlyFactorsMillionths) {
    IftaReturnFigures out;
    const int monthsLate = static_cast<int>(monthlyFactorsMillionths.size());
    const int64_t factorSum = std::accumulate(monthlyFactorsMillionths.begin(), monthlyFactorsMillionths.end(), int64_t{0});
    out.monthsLate = monthsLate;
    std::map<std::string, int64_t> mpg;
    for (IftaFuelSummary fuel : fuels) {
        // Rounded to two decimals before it is used.
        fuel.mpgHundredths = fuel.totalGallons > 0 ? DivideHalfUp(fuel.totalMiles * 100, fuel.totalGallons) : 0;
        mpg[fuel.fuelType] = fuel.mpgHundredths;
        out.fuels.push_back(fuel);
    }
    for (const IftaLineInput& input : lines) {
        IftaLine line;
        line.input = input;
        const int64_t hundredths = mpg.count(input.fuelType) ? mpg[input.fuelType] : 0;
        line.taxableGallons = hundredths > 0 ? DivideHalfUp(input.taxableMiles * 100, hundredths) : 0;
        line.netTaxableGallons = line.taxableGallons - input.taxPaidGallons;
        // gallons x millionths of a dollar = millionths; to cents: / 10^4, half-up.
        line.taxCents = DivideHalfUp(line.netTaxableGallons * ToScaled(input.rate, kRateScale), 10000);
        line.surchargeCents = DivideHalfUp(line.taxableGallons * ToScaled(input.surchargeRate, kRateScale), 10000);
        const int64_t owed = line.taxCents + line.surchargeCents;
        // Interest only where tax is owed; credits earn none.
        if (owed > 0 && monthsLate > 0) {
            line.interestCents = DivideHalfUp(owed * factorSum, 1000000);
        }
        out.taxCents += owed;
        out.interestCents += line.interestCents;
        out.lines.push_back(line);
    }
    if (monthsLate > 0) {
        // The greater of $50 or 10% of the net tax due.
        const int64_t tenth = out.taxCents > 0 ? DivideHalfUp(out.taxCents, 10) : 0;
        out.penaltyCents = std::max<int64_t>(5000, tenth);
    }
    return out;
}

void CollectIftaInputs(const DV_TaxCalcs& calcs, std::vector<IftaFuelSummary>& fuels,
                       std::vector<IftaLineInput>& lines) {
    fuels.clear();
    lines.clear();
    for (const FuelTypeTotals& totals : calcs.FuelTotals) {
        if (!totals.FuelType) continue;
        IftaFuelSummary fuel;
        fuel.fuelType = totals.FuelType->Abbreviation;
        fuel.totalMiles = std::llround(totals.NonTollDist + totals.TollDist);
        fuel.totalGallons = std::llround(totals.BulkFuel + totals.RetailFuel);
        if (fuel.totalMiles || fuel.totalGallons) fuels.push_back(fuel);
    }
    // One line per member jurisdiction and fuel type; the surcharge row of a jurisdiction joins its line.
    DB_Query query("TaxData JOIN Jurisdictions ON TaxData.State=Jurisdictions.Abbreviation",
                   "TaxData.State, TaxData.FuelType, TaxData.Surcharge, TaxData.TaxRate, TaxData.TollDist,"
                   " TaxData.NonTollDist, TaxData.TaxableDist, TaxData.BulkFuel, TaxData.DirectFuel",
                   "Jurisdictions.TaxMember='IFTA'", nullptr, nullptr, "TaxData.State, TaxData.FuelType, TaxData.Surcharge");
    query.UseDatabase(calcs.Database());
    if (!query.RunSelect()) return;
    auto number = [&query](int position) {
        double value = 0;
        if (!query.IsNull(position)) query.GetDouble(position, value);
        return value;
    };
    while (query.FetchNext()) {
        std::string state, fuel, surcharge;
        query.GetString(0, state);
        query.GetString(1, fuel);
        query.GetString(2, surcharge);
        if (surcharge == "Y") {
            if (!lines.empty() && lines.back().jurisdiction == state && lines.back().fuelType == fuel) {
                lines.back().surchargeRate = number(3);
            }
            continue;
        }
        IftaLineInput line;
        line.jurisdiction = state;
        line.fuelType = fuel;
        line.rate = number(3);
        line.totalMiles = std::llround(number(4) + number(5));
        line.taxableMiles = std::llround(number(6));
        line.taxPaidGallons = std::llround(number(7) + number(8));
        lines.push_back(line);
    }
    // Lines without distance or fuel are not on the return.
    std::erase_if(lines, [](const IftaLineInput& l) { return !l.totalMiles && !l.taxPaidGallons; });
}
