#include "tax/ExchangeRateNotice.h"

#include "foundation/util/ConversionRates.h"
#include "tax/DV_TaxCalcs.h"

#include <cctype>

std::string ExchangeRateNotice(const DV_TaxCalcs& calcs) {
    std::string country;
    if (!calcs.GetJurisdictionCountry(calcs.Business.Jurisdiction.c_str(), &country)) return {};
    for (char& c : country) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (country != "canada") return {};
    return ExchangeRateStandInNotice(calcs.Period.Quarter, calcs.Year,
                                     "the returns convert U.S. dollars to Canadian dollars");
}
