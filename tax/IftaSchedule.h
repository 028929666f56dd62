// The jurisdiction schedule of an IFTA return: the fleet's totals per fuel type and one line per member
// jurisdiction and fuel type (total and taxable miles, tax-paid gallons, rate and surcharge rate) written into the
// form's numbered names; the form's own formulas compute the taxable and net gallons, the tax, surcharge,
// interest and totals.
#pragma once

#include "tax/IftaReturn.h"
#include "tax/TaxFormFill.h"

#include <vector>

struct IftaScheduleResult {
    int linesWritten = 0;
    int linesLeftOut = 0;  // lines beyond the form's last schedule row
    int fuelsLeftOut = 0;  // fuel types beyond the form's summary rows
};

// Writes the summary rows SumFuelType<n>, SumMiles<n>, SumGallons<n> and the lines SchJuris<n>, SchFuel<n>,
// SchTotalMiles<n>, SchTaxableMiles<n>, SchTaxPaidGallons<n>, SchRate<n>, SchSurchargeRate<n>, in jurisdiction
// order, as far as the form has rows for them.
IftaScheduleResult WriteIftaSchedule(TaxFormSheet& sheet, const std::vector<IftaFuelSummary>& fuels,
                                     const std::vector<IftaLineInput>& lines);
