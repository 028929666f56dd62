#include "tax/ExchangeRateNotice.h"

#include "foundation/util/ConversionRates.h"
#include "foundation/util/DateText.h"
#include "foundation/util/TextFormat.h"
#include "tax/DV_TaxCalcs.h"

#include <cctype>

std::string ExchangeRateNotice(const DV_TaxCalcs& calcs) {
    std::string country;
    if (!calcs.GetJurisdictionCountry(calcs.Business.Jurisdiction.c_str(), &country)) return {};
    for (char& c : country) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (country != "canada") return {};
    const int quarter = calcs.Period.Quarter, year = calcs.Year;
    int rateQuarter = 0, rateYear = 0;
    double rate = 1.0;
    if (!ConversionRatePeriodAtOrBefore(quarter, year, rateQuarter, rateYear, rate))
        return "There is no U.S./Canada exchange rate for " + QuarterOfYearText(quarter, year) +
               " or any quarter before it in the database: the returns convert U.S. dollars to Canadian dollars at "
               "par.";
    if (rateQuarter == quarter && rateYear == year) return {};
    return "There is no U.S./Canada exchange rate for " + QuarterOfYearText(quarter, year) +
           " in the database: the returns convert U.S. dollars to Canadian dollars at the rate of " +
           QuarterOfYearText(rateQuarter, rateYear) +
           FormatText(" (%.4f U.S. dollars for one Canadian dollar).", rate);
}
