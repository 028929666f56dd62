// The over/under report (OVU): per jurisdiction, the tax-paid fuel bought against the fuel the distance driven
// there takes at the selection's average, first for the whole selection, then for each unit also at the unit's
// own average. "+/-" is positive where more fuel was bought than used.
#pragma once

#include "reports/OOReport.h"

class OUReport : public OOReport {
public:
    OUReport();

    void Generate() override;

    // The selection's distance (one decimal), taxable fuel and average; false when there is no data.
    bool GetFleetTotals(OOUnitSummary& summary);
    // Every unit's jurisdiction rows of OOTaxData (units whose fuel type FuelTypes holds), by unit, each unit's in
    // the order of State and the toll flag, as ReadStateRow reads them without rates; false when the read failed or
    // broke off (the database layer has told).
    bool ReadUnitRows(std::unordered_map<std::string, std::vector<OOStateRow>>& rows) const;

private:
    void WriteOverUnderHeadings(DV_Report& part) const;
    void FinishOverUnderColumns(DV_Report& part) const;
};
