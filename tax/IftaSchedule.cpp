#include "tax/IftaSchedule.h"

#include <string>

namespace {
std::string Member(const char* stem, int n) { return stem + std::to_string(n); }
}  // namespace

IftaScheduleResult WriteIftaSchedule(TaxFormSheet& sheet, const std::vector<IftaFuelSummary>& fuels,
                                     const std::vector<IftaLineInput>& lines) {
    IftaScheduleResult result;
    int n = 1;
    for (const IftaFuelSummary& fuel : fuels) {
        if (!sheet.HasName(Member("SumFuelType", n))) {
            ++result.fuelsLeftOut;
            continue;
        }
        sheet.WriteText(Member("SumFuelType", n), fuel.fuelType);
        sheet.WriteNumber(Member("SumMiles", n), static_cast<double>(fuel.totalMiles));
        sheet.WriteNumber(Member("SumGallons", n), static_cast<double>(fuel.totalGallons));
        ++n;
    }
    n = 1;
    for (const IftaLineInput& line : lines) {
        if (!sheet.HasName(Member("SchJuris", n))) {
            ++result.linesLeftOut;
            continue;
        }
        sheet.WriteText(Member("SchJuris", n), line.jurisdiction);
        sheet.WriteText(Member("SchFuel", n), line.fuelType);
        sheet.WriteNumber(Member("SchTotalMiles", n), static_cast<double>(line.totalMiles));
        sheet.WriteNumber(Member("SchTaxableMiles", n), static_cast<double>(line.taxableMiles));
        sheet.WriteNumber(Member("SchTaxPaidGallons", n), static_cast<double>(line.taxPaidGallons));
        sheet.WriteNumber(Member("SchRate", n), line.rate);
        sheet.WriteNumber(Member("SchSurchargeRate", n), line.surchargeRate);
        ++n;
        ++result.linesWritten;
    }
    return result;
}
