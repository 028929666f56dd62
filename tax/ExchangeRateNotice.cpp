#include "tax/ExchangeRateNotice.h"

#include "foundation/util/ConversionRates.h"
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
    ConversionRatePeriodAtOrBefore(quarter, year, rateQuarter, rateYear, rate);
    if (rateQuarter == quarter && rateYear == year) return {};
    return ExchangeRateStandInText(quarter, year, rateQuarter, rateYear, rate,
                                   "the returns convert U.S. dollars to Canadian dollars");
}
