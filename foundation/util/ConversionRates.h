// The Canadian dollar rate of a quarter (the value of one Canadian dollar in US dollars) from ConversionRates.
#pragma once

#include <string>

// The Rate of the quarter's row; 1.0 when there is none.
double GetConversionRate(int quarter, int year);

// The Rate of the latest row (greatest Year, then greatest Quarter); 1.0 when the table is empty.
double GetLatestConversionRate();

// True, with quarter and year unchanged, when the quarter has a row whose Rate reads and is not 0. Otherwise
// quarter and year become those of the latest row (0 and 0 for an empty table) and the result is false.
bool FindConversionRatePeriod(int& quarter, int& year);

// The rate a quarter's amounts convert at: the Rate of the quarter's row, or, when it has none (a quarter after
// the last rates entered), of the latest row before it, as the tax rates of such a quarter are the latest before
// it. A Rate of 0 counts as none. 1.0 when no row is at or before the quarter.
double ConversionRateAtOrBefore(int quarter, int year);

// The row ConversionRateAtOrBefore converts at: its quarter, year and Rate; false when no row is at or before the
// quarter (or the read failed), the outputs then unchanged.
bool ConversionRatePeriodAtOrBefore(int quarter, int year, int& rateQuarter, int& rateYear, double& rate);

// What the user is told when a quarter's amounts convert at another quarter's exchange rate: "There is no
// U.S./Canada exchange rate for the 4th quarter of 2026 in the database: " + `converted` + " at the rate of the 3rd
// quarter of 2026 (0.7151 U.S. dollars for one Canadian dollar)."; with no quarter to take it from (rateYear 0),
// "There is no U.S./Canada exchange rate in the database for the 4th quarter of 2026 or one to take its place: " +
// `converted` + " at par.". `converted` names what is converted ("the report converts costs").
std::string ExchangeRateStandInText(int quarter, int year, int rateQuarter, int rateYear, double rate,
                                    const std::string& converted);

// ExchangeRateStandInText for the quarter and the row ConversionRateAtOrBefore converts it at; empty when the
// quarter has a rate of its own.
std::string ExchangeRateStandInNotice(int quarter, int year, const std::string& converted);
