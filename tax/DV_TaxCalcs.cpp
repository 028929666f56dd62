// Construction and computation of DV_TaxCalcs: the period, preparer, fuel types, business data and the quarter's
// totals per fuel type.
#include "tax/DV_TaxCalcs.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/JurisdictionCodes.h"
#include "foundation/util/Messages.h"
#include "foundation/util/NumberText.h"
#include "tax/FTaxData.h"
#include "tax/TaxPeriod.h"
#include "tax/TaxWorkTables.h"

#include <utility>

namespace {

std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Distance outside the fuel-tax agreement is reported apart: taxable distance in a jurisdiction that is not a
// member (Alaska, Yukon, the Northwest Territories, Nunavut, the District of Columbia, Mexico; not the old codes
// "PQ" and "NF", which stand for members), and California's gasoline, which is taxed at the pump. The non-members
// that the returns name count so even where the jurisdiction table lacks their row or marks them otherwise.
bool IsOtherJurisdiction(std::string_view state, std::string_view fuelType, std::string_view taxable,
                         std::string_view taxMember) {
    if (state == "CA" && fuelType == "G") return true;
    if (taxable != "Y") return false;
    for (std::string_view nonMember : {"AK", "YT", "NT", "DC", "TM"}) {
        if (state == nonMember) return true;
    }
    if (taxMember.empty() || taxMember == "IFTA") return false;
    return !IsOldJurisdictionCode(state);
}

}  // namespace

DV_TaxCalcs::DV_TaxCalcs(short quarter, int year, bool computeNow, DB_General& db) : Year(year), db_(db) {
    ReadTaxPeriod(quarter);
    ReadPreparer();
    ReadFuelTypes();
    FuelTotals = BuildFuelTotals();
    if (computeNow) Compute();
}

DV_TaxCalcs::~DV_TaxCalcs() = default;

void DV_TaxCalcs::ReadTaxPeriod(short quarter) {
    std::string where;
    DB_Query::MakeCondition(where, "Quarter", static_cast<long>(quarter));
    DB_Query row("TaxPeriods", "Quarter, Description, StartDay, EndDay", where.c_str());
    row.UseDatabase(db_);
    // No such quarter leaves the period empty; a read that failed may not pass for it.
    if (!row.RunSelect()) {
        readFailed_ = true;
        return;
    }
    if (!row.FetchNext()) {
        readFailed_ = readFailed_ || row.FetchFailed();
        return;
    }
    double number = 0;
    row.GetDouble("Quarter", number);
    Period.Quarter = static_cast<short>(number);
    row.GetString("Description", Period.Description);
    row.GetString("StartDay", Period.StartDay);
    row.GetString("EndDay", Period.EndDay);
}

void DV_TaxCalcs::ReadPreparer() {
    DB_Query query("Preparer", "Name, Title, PhoneNumber");
    query.UseDatabase(db_);
    if (!query.RunSelect()) {
        readFailed_ = true;
        return;
    }
    if (!query.FetchNext()) {
        readFailed_ = readFailed_ || query.FetchFailed();
        return;
    }
    query.GetString("Name", PreparerInfo.Name);
    query.GetString("Title", PreparerInfo.Title);
    query.GetString("PhoneNumber", PreparerInfo.PhoneNumber);
}

void DV_TaxCalcs::ReadFuelTypes() {
    DB_Query query("FuelTypes", "Abbreviation, Name", nullptr, nullptr, nullptr, "Abbreviation");
    query.UseDatabase(db_);
    if (!query.RunSelect()) {
        readFailed_ = true;
        return;
    }
    while (query.FetchNext()) {
        FuelTypeEntry entry;
        query.GetString("Abbreviation", entry.Abbreviation);
        query.GetString("Name", entry.Name);
        entry.Abbreviation = TrimRight(entry.Abbreviation);
        FuelTypeList.push_back(std::move(entry));
    }
    if (query.FetchFailed()) readFailed_ = true;
}

std::vector<FuelTypeTotals> DV_TaxCalcs::BuildFuelTotals() const {
    std::vector<FuelTypeTotals> chain(FuelTypeList.size());
    for (size_t i = 0; i < FuelTypeList.size(); ++i) chain[i].FuelType = &FuelTypeList[i];
    return chain;
}

void DV_TaxCalcs::ReadBusinessData() {
    DB_Query company("Company", "*");
    company.UseDatabase(db_);
    // No company leaves the business empty; a read that failed may not pass for it, nor the company's address
    // for that of a fleet whose row could not be read.
    if (!company.RunSelect()) {
        readFailed_ = true;
        return;
    }
    if (!company.FetchNext()) {
        readFailed_ = readFailed_ || company.FetchFailed();
        return;
    }
    company.GetString("Name", Business.Name);
    auto copy = [](DB_Query& from, const char* column, std::string& to) {
        if (!from.IsNull(column)) from.GetString(column, to);
    };
    if (!FleetNames.empty()) {
        std::string where;
        DB_Query::MakeCondition(where, "FleetName", FleetNames.front());
        DB_Record fleet("Fleets", "*", where.c_str());
        fleet.UseDatabase(db_);
        bool failed = false;
        const bool found = fleet.Read(nullptr, &failed);
        if (failed) {
            readFailed_ = true;
            return;
        }
        if (found) {
            copy(fleet, "Address1", Business.Address1);
            if (!Business.Address1.empty()) {
                const std::pair<const char*, std::string*> rest[] = {
                    {"Address2", &Business.Address2}, {"City", &Business.City},
                    {"Jurisdiction", &Business.Jurisdiction}, {"ZipCode", &Business.ZipCode},
                    {"FEIN", &Business.FEIN}};
                for (const auto& [column, to] : rest) copy(fleet, column, *to);
                return;
            }
        }
    }
    copy(company, "Address1", Business.Address1);
    copy(company, "Address2", Business.Address2);
    copy(company, "City", Business.City);
    copy(company, "Jurisdiction", Business.Jurisdiction);
    copy(company, "ZipCode", Business.ZipCode);
    copy(company, "FEIN", Business.FEIN);
}

bool DV_TaxCalcs::Compute() { return SumFuelAndDistance(FleetNames.empty() ? std::string() : FleetNames.front()); }

std::string DV_TaxCalcs::PeriodStartText() const { return QuarterDayText(Year, Period.StartDay); }
std::string DV_TaxCalcs::PeriodEndText() const { return QuarterDayText(Year, Period.EndDay); }

// Every failed statement or fetch stops the sums: the database layer has shown its error, and a base built from
// part of the rows must never pass for the quarter's.
bool DV_TaxCalcs::SumFuelAndDistance(const std::string& fleet) {
    if (readFailed_) {
        ShowErrorText("Unable to compute the quarter: the tax period, the preparer, the fuel types or the business"
                      " data could not be read");
        return false;
    }
    if (!PrepareTaxWorkTables(db_)) return false;
    for (const char* table : {"TaxData", "TmpDist", "TmpFuel"}) {
        if (!EmptyTaxWorkTable(table, db_)) return false;
    }
    // The end bound is a date: the whole last day of the quarter is in.
    const std::string start = PeriodStartText(), end = PeriodEndText();
    try {
        const std::string jurisdiction = "AL", noUnits;
        FTaxData builder(jurisdiction, start, end, fleet, noUnits, false, db_);
    } catch (const xmsg& failure) {
        ShowErrorText(failure.why());
        return false;
    }

    DB_Query dist("TmpDist LEFT JOIN Jurisdictions ON TmpDist.State=Jurisdictions.Abbreviation",
                  "TmpDist.State, TmpDist.FuelType, SUM(TmpDist.TollDist), SUM(TmpDist.NonTollDist), TmpDist.Taxable,"
                  " MAX(Jurisdictions.TaxMember)",
                  nullptr, nullptr, "TmpDist.State, TmpDist.FuelType, TmpDist.Taxable", "TmpDist.FuelType, TmpDist.State");
    dist.UseDatabase(db_);
    if (!dist.RunSelect()) return false;
    std::string previous = "\x01";
    FuelTypeTotals* totals = nullptr;
    while (dist.FetchNext()) {
        std::string state, fuelType, taxable, member;
        double toll = 0, nonToll = 0;
        dist.GetString(0, state);
        dist.GetString(1, fuelType);
        dist.GetDouble(2, toll);
        dist.GetDouble(3, nonToll);
        dist.GetString(4, taxable);
        if (!dist.IsNull(5)) dist.GetString(5, member);
        if (fuelType != previous) {
            previous = fuelType;
            totals = FindFuelTotals(fuelType, FuelTotals);
        }
        if (!totals) continue;
        nonToll = RoundHalfUp(nonToll, 0);
        toll = RoundHalfUp(toll, 0);
        totals->NonTollDist += nonToll;
        totals->TollDist += toll;
        double kms = RoundHalfUp(ConvertDistance(nonToll + toll, "Miles", "KMs"), 0);
        if (IsOtherJurisdiction(state, TrimRight(fuelType), taxable, member)) {
            totals->OtherKMs += kms;
            totals->OtherDist += nonToll + toll;
            totals->OtherStates += "   " + state;
        }
        totals->TotalKMs += kms;
    }
    if (dist.FetchFailed()) return false;
    dist.CloseTable();

    const std::string gallons = "State, FuelType, Bulk, " + db_.Dialect().HeldToSixPlaces("SUM(TmpFuel.Gallons)");
    DB_Query fuel("TmpFuel", gallons.c_str(), "Taxable='Y'", nullptr, "State, FuelType, Bulk", "FuelType, State, Bulk");
    fuel.UseDatabase(db_);
    if (!fuel.RunSelect()) return false;
    previous = "\x01";
    totals = nullptr;
    while (fuel.FetchNext()) {
        std::string state, fuelType, bulk;
        double gallons = 0;
        fuel.GetString(0, state);
        fuel.GetString(1, fuelType);
        fuel.GetString(2, bulk);
        fuel.GetDouble(3, gallons);
        if (fuelType != previous) {
            previous = fuelType;
            totals = FindFuelTotals(fuelType, FuelTotals);
        }
        if (!totals) continue;
        if (bulk == "Y") totals->BulkFuel += gallons;
        else totals->RetailFuel += RoundHalfUp(gallons, 0);
        if (!state.empty()) totals->Liters += RoundHalfUp(ConvertVolume(gallons, "Gallons", "Liters", false), 0);
    }
    return !fuel.FetchFailed();
}

FuelTypeTotals* DV_TaxCalcs::FindFuelTotals(std::string_view abbreviation, std::vector<FuelTypeTotals>& chain) {
    while (!abbreviation.empty() && abbreviation.back() == ' ') abbreviation.remove_suffix(1);
    for (FuelTypeTotals& totals : chain) {
        if (totals.FuelType && totals.FuelType->Abbreviation == abbreviation) return &totals;
    }
    return nullptr;
}
