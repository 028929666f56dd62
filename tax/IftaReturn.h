// The figures of an IFTA quarterly return, computed exactly as the public rules give them: whole miles and
// gallons, the fleet's miles per gallon per fuel type rounded to two decimals before use, taxable gallons rounded
// to whole gallons, net taxable gallons, tax per line rounded half-up to the cent (credits negative), surcharge on
// taxable gallons without credit for tax-paid fuel, interest per jurisdiction owed for each month or part of a
// month late, and the late penalty. Amounts are exact decimals (integers of cents, rates of millionths), never
// binary fractions; this is the reference the return's templates are checked against.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DV_TaxCalcs;

// Half-up (away from zero) division of integers: the nearest integer to numerator / denominator.
int64_t DivideHalfUp(int64_t numerator, int64_t denominator);
// A decimal value held in a double (a rate read from the database) as an integer count of 10^-scale units,
// exact for the decimal the double was written from.
int64_t ToScaled(double value, int scale);
// Cents as "1234.50" / "-0.05".
std::string CentsText(int64_t cents);

struct IftaLineInput {
    std::string jurisdiction;
    std::string fuelType;
    int64_t totalMiles = 0;      // every mile in the jurisdiction
    int64_t taxableMiles = 0;
    int64_t taxPaidGallons = 0;  // fuel bought there with the tax paid
    double rate = 0;             // US$ per gallon
    double surchargeRate = 0;    // US$ per gallon on taxable gallons (Kentucky, Virginia); 0 for none
};

struct IftaLine {
    IftaLineInput input;
    int64_t taxableGallons = 0;
    int64_t netTaxableGallons = 0;  // negative: a credit
    int64_t taxCents = 0;
    int64_t surchargeCents = 0;
    int64_t interestCents = 0;
    int64_t TotalCents() const { return taxCents + surchargeCents + interestCents; }
};

struct IftaFuelSummary {
    std::string fuelType;
    int64_t totalMiles = 0;    // the fleet's miles in every jurisdiction, members or not
    int64_t totalGallons = 0;  // the fleet's fuel of that type
    int64_t mpgHundredths = 0; // miles per gallon, in hundredths (5.37 is 537); 0 without fuel
};

struct IftaReturnFigures {
    std::vector<IftaFuelSummary> fuels;
    std::vector<IftaLine> lines;
    int monthsLate = 0;
    int64_t taxCents = 0;       // tax and surcharge of every line, credits included
    int64_t interestCents = 0;
    int64_t penaltyCents = 0;
    int64_t TotalDueCents() const { return taxCents + interestCents + penaltyCents; }
};

// Months late, each month or part of a month after the due date; 0 when filed on or before it. Dates are
// "yyyy-mm-dd"; a due date on a month's last day steps from month end to month end.
int MonthsLate(std::string_view dueDate, std::string_view filedDate);

// The return from the fleet's totals per fuel type and the lines of the jurisdictions, filed monthsLate months
// late at a monthly interest factor (millionths: 0.0075 is 7500).
IftaReturnFigures ComputeIftaReturn(const std::vector<IftaFuelSummary>& fuels, const std::vector<IftaLineInput>& lines,
                                    int monthsLate, int64_t monthlyInterestMillionths);
// The same for a return late by as many months as it has factors, each month (or part of one) charged at its own
// factor in millionths, that of the calendar year the month falls in: a line owes ROUND(owed x their sum, 2).
IftaReturnFigures ComputeIftaReturn(const std::vector<IftaFuelSummary>& fuels, const std::vector<IftaLineInput>& lines,
                                    const std::vector<int64_t>& monthlyFactorsMillionths);

// The inputs of a quarter's return from a computed DV_TaxCalcs and its connection's TaxData: one summary per fuel
// type with fuel or distance, one line per member jurisdiction and fuel type with distance or tax-paid fuel.
void CollectIftaInputs(const DV_TaxCalcs& calcs, std::vector<IftaFuelSummary>& fuels,
                       std::vector<IftaLineInput>& lines);
