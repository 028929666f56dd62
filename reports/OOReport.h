// The owner-operator tax/credit report (OOR): per owner and unit, each jurisdiction's taxable, loaded and unloaded
// distance, the fuel used there at the unit's own average, the tax-paid fuel bought there, the fuel tax owed or
// credited on the difference, the weight-distance tax, and the totals per unit, per owner and for the report.
#pragma once

#include "reports/DV_Report.h"
#include "reports/OOTaxData.h"

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class DB_Query;

// One jurisdiction row, also the accumulator of the unit, owner and grand totals.
struct OOStateRow {
    std::string state;
    bool toll = false;
    double taxable = 0;
    double loaded = 0;
    double unloaded = 0;
    double calculated = 0;
    double taxPaid = 0;
    double net = 0;
    double rate = 0;
    bool surcharge = false;
    double fuelTax = 0;
    double mileageTax = 0;
    double total = 0;
};

// A unit's total distance, taxable fuel and average distance per fuel unit, in the report's units.
struct OOUnitSummary {
    double distance = 0;
    double fuel = 0;
    double average = 0;
};

class OOReport : public DV_Report {
public:
    OOReport(int part, const char* code);

    void Generate() override;

    // Builds the owner-operator tax base into OOTaxData, or, given `rows`, into them alone.
    bool BuildTaxData(std::vector<OOTaxRow>* rows = nullptr);
    bool BuildWeightDistanceData();
    // False when the unit has neither distance nor taxable fuel in the period.
    bool GetUnitTotals(const std::string& unit, OOUnitSummary& summary, bool oneDecimal);
    void ReadStateRow(const DB_Query& query, OOStateRow& row, bool withoutRate) const;
    void ComputeStateRow(OOStateRow& row, double average) const;
    void AddMileageTax(OOStateRow& row, const std::string& unit) const;

    void WriteHeadings(DV_Report& part) const;
    void WriteUnitHeading(DV_Report& part, const std::string& owner, const std::string& unit,
                          const OOUnitSummary& summary) const;
    void WriteStateRow(DV_Report& part, const OOStateRow& row) const;
    void WriteUnitTotal(DV_Report& part, const OOStateRow& totals) const;
    void WriteOwnerTotal(DV_Report& part, const OOStateRow& totals) const;
    void WriteGrandTotal(DV_Report& part, const OOStateRow& totals) const;
    void FinishColumns(DV_Report& part) const;
    static void ClearTotals(OOStateRow& totals) { totals = OOStateRow{}; }

    // The jurisdictions with a weight-distance tax that the report counts, by year.
    static const char* WeightDistanceList(int year);

    std::string distanceName;
    std::string fuelName;
    std::string averageName;
    std::string currencyName;
    double conversionRate = 1.0;

protected:
    // The first row of a selection table under the report code when the report's list is not empty, else "".
    std::string FirstSelected(const char* table, const char* column, bool listed) const;
    // The period's last day as the builders take it (the whole day).
    std::string LastDay() const;

    int rateYear_ = 0;
    int rateQuarter_ = 0;

    // Read once per report: each jurisdiction's country, and each unit's weight-distance rates and distances per
    // jurisdiction (New York's rows one by one, elsewhere summed per rate).
    mutable std::unordered_map<std::string, std::string> countries_;
    mutable std::map<std::pair<std::string, std::string>, std::vector<std::pair<double, double>>> mileage_;
    mutable bool countriesRead_ = false;
    // Each unit's summed distance and taxable fuel in OOTaxData, read at the first GetUnitTotals.
    std::unordered_map<std::string, std::pair<double, double>> unitSums_;
    bool unitSumsRead_ = false;
    mutable bool mileageRead_ = false;

private:
    void WriteTotal(DV_Report& part, int textId, const OOStateRow& totals) const;
};
