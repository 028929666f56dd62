#include "foundation/util/ConversionRates.h"

#include "foundation/db/DB_Record.h"
#include "foundation/util/DateText.h"
#include "foundation/util/TextFormat.h"

#include <string>

namespace {

std::string QuarterCondition(int quarter, int year) {
    std::string where;
    DB_Query::MakeCondition(where, "Quarter", quarter);
    DB_Query::AddCondition(where, "Year", year);
    return where;
}

// The latest row's year and quarter; false when the table is empty or cannot be read.
bool LatestPeriod(int& quarter, int& year, double* rate = nullptr) {
    DB_Query query("ConversionRates", "Year, Quarter, Rate", nullptr, nullptr, nullptr, "Year desc, Quarter desc");
    if (!query.RunSelect() || !query.FetchNext()) {
        return false;
    }
    short y = 0;
    short q = 0;
    query.GetShort("Year", y);
    query.GetShort("Quarter", q);
    year = y;
    quarter = q;
    if (rate) {
        query.GetDouble("Rate", *rate);
    }
    return true;
}

} // namespace

double GetConversionRate(int quarter, int year) {
    const std::string where = QuarterCondition(quarter, year);
    DB_Record record("ConversionRates", "*", where.c_str());
    double rate = 1.0;
    if (record.Read()) {
        record.GetDouble("Rate", rate);
    }
    return rate;
}

double GetLatestConversionRate() {
    int quarter = 0;
    int year = 0;
    double rate = 1.0;
    return LatestPeriod(quarter, year, &rate) ? rate : 1.0;
}

bool FindConversionRatePeriod(int& quarter, int& year) {
    const std::string where = QuarterCondition(quarter, year);
    DB_Query query("ConversionRates", "Rate", where.c_str());
    if (query.RunSelect() && query.FetchNext()) {
        double rate = 0;
        if (query.GetDouble("Rate", rate) >= 0 && rate != 0) {
            return true;
        }
    }
    if (!LatestPeriod(quarter, year)) {
        quarter = 0;
        year = 0;
    }
    return false;
}

double ConversionRateAtOrBefore(int quarter, int year) {
    int q = 0, y = 0;
    double rate = 1.0;
    ConversionRatePeriodAtOrBefore(quarter, year, q, y, rate);
    return rate;
}

bool ConversionRatePeriodAtOrBefore(int quarter, int year, int& rateQuarter, int& rateYear, double& rate) {
    const std::string y = std::to_string(year);
    const std::string where =
        "(Year < " + y + " OR (Year = " + y + " AND Quarter <= " + std::to_string(quarter) + ")) AND Rate <> 0";
    DB_Query query("ConversionRates", "Year, Quarter, Rate", where.c_str(), nullptr, nullptr,
                   "Year desc, Quarter desc");
    if (!query.RunSelect() || !query.FetchNext()) return false;
    short foundYear = 0, foundQuarter = 0;
    double found = rate;
    query.GetShort("Year", foundYear);
    query.GetShort("Quarter", foundQuarter);
    query.GetDouble("Rate", found);
    rateYear = foundYear;
    rateQuarter = foundQuarter;
    rate = found;
    return true;
}

std::string ExchangeRateStandInNotice(int quarter, int year, const std::string& converted) {
    int rateQuarter = 0, rateYear = 0;
    double rate = 1.0;
    ConversionRatePeriodAtOrBefore(quarter, year, rateQuarter, rateYear, rate);
    if (rateQuarter == quarter && rateYear == year) return {};
    return ExchangeRateStandInText(quarter, year, rateQuarter, rateYear, rate, converted);
}

std::string ExchangeRateStandInText(int quarter, int year, int rateQuarter, int rateYear, double rate,
                                    const std::string& converted) {
    if (rateYear == 0)
        return "There is no U.S./Canada exchange rate in the database for " + QuarterOfYearText(quarter, year) +
               " or one to take its place: " + converted + " at par.";
    return "There is no U.S./Canada exchange rate for " + QuarterOfYearText(quarter, year) + " in the database: " +
           converted + " at the rate of " + QuarterOfYearText(rateQuarter, rateYear) +
           FormatText(" (%.4f U.S. dollars for one Canadian dollar).", rate);
}
