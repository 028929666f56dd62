// A Canadian base's returns turn the quarter's rates, held in U.S. dollars per gallon, into Canadian dollars per
// litre at the quarter's exchange rate. When ConversionRates holds none for the quarter (a quarter after the last
// rates that came with the database), they convert at the latest earlier quarter's: the tax-forms dialog tells
// the user so, rather than let an old rate stand in unseen.
#pragma once

#include <string>

class DV_TaxCalcs;

// The notice for a computed quarter of a Canadian base whose quarter has no exchange rate of its own, naming the
// quarter whose rate the returns take (or that they take none, when no earlier quarter has one); empty for a U.S.
// base, a quarter with its own rate, or when the base's country cannot be read (that failure was told).
std::string ExchangeRateNotice(const DV_TaxCalcs& calcs);
