#include "tax/ExchangeRateNotice.h"

#include "foundation/util/ConversionRates.h"
#include "foundation/util/TextFormat.h"
#include "tax/DV_TaxCalcs.h"

#include <cctype>

namespace {

// "the 3rd quarter of 2026".
std::string QuarterText(int quarter, int year) {
    static const char* const kOrdinals[] = {"1st", "2nd", "3rd", "4th"};
    const std::string ordinal = quarter >= 1 && quarter <= 4 ? kOrdinals[quarter - 1] : std::to_string(quarter) + "th";
    return "the " + ordinal + " quarter of " + std::to_string(year);
}

} // namespace

std::string ExchangeRateNotice(const DV_TaxCalcs& calcs) {
    std::string country;
    if (!calcs.GetJurisdictionCountry(calcs.Business.Jurisdiction.c_str(), &country))
        return {};
    for (char& c : country)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (country != "canada")
        return {};
    const int quarter = calcs.Period.Quarter, year = calcs.Year;
    int rateQuarter = 0, rateYear = 0;
    double rate = 1.0;
    if (!ConversionRatePeriodAtOrBefore(quarter, year, rateQuarter, rateYear, rate))
        return "There is no U.S./Canada exchange rate for " + QuarterText(quarter, year) +
               " or any quarter before it in the database: the returns convert U.S. dollars to Canadian dollars at "
               "par.";
    if (rateQuarter == quarter && rateYear == year)
        return {};
    return "There is no U.S./Canada exchange rate for " + QuarterText(quarter, year) +
           " in the database: the returns convert U.S. dollars to Canadian dollars at the rate of " +
           QuarterText(rateQuarter, rateYear) + FormatText(" (%.4f U.S. dollars for one Canadian dollar).", rate);
}
