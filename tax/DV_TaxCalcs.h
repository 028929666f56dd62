// The tax computation of one quarter and year, for the whole company or the fleets chosen for the return: the
// tax period, the business and preparer data, the fuel types and, per fuel type, the quarter's distance and fuel
// totals from the connection's work tables; and the lookups a tax form makes while it is filled (forms, rate
// codes, account ids, due dates, active units, country and IFTA totals, weight-distance classes).
#pragma once

#include "tax/TaxForm.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DB_General;
class DB_Query;
extern DB_General gDatabase;

struct TaxPeriodData {
    short Quarter = 0;
    std::string Description;
    std::string StartDay;  // "MM/DD"
    std::string EndDay;
};

struct BusinessData {
    std::string Name, Address1, Address2, City, Jurisdiction, ZipCode, FEIN;
};

struct PreparerData {
    std::string Name, Title, PhoneNumber;
};

struct FuelTypeEntry {
    std::string Abbreviation;  // trailing blanks removed
    std::string Name;
};

struct RateEntry {
    double TaxRate = 0;
    int RateCode = 0;
    bool Surcharge = false;
};

struct FuelTypeTotals {
    const FuelTypeEntry* FuelType = nullptr;
    std::vector<RateEntry> Rates;  // only in the jurisdictions' own chains
    double NonTollDist = 0;
    double TollDist = 0;
    double OtherDist = 0;  // toll plus non-toll distance in jurisdictions outside the agreement
    double BulkFuel = 0;
    double RetailFuel = 0;
    double TotalKMs = 0;
    double OtherKMs = 0;
    double Liters = 0;
    std::string OtherStates;  // each "other" jurisdiction met, preceded by three blanks
};

struct JurisdictionRates {
    std::string Abbreviation;
    int Key = 0;  // first letter's code times 1000 plus the second's
    std::string TaxMember;
    std::vector<FuelTypeTotals> FuelTotals;
};

struct WDRateEntry {
    long LoLimit = 0;
    long HiLimit = 0;
    double Rate = 0;
    std::string Equip;     // New York: the unit type; Oregon: the axle class, at least "5"
    std::string FuelType;  // Kentucky: the fuel abbreviation
    bool Loaded = true;    // New York: cleared for an unladen class
    int TollMode = 0;      // New York: 1 toll distance taxed, 2 non-toll distance taxed; 0 both
    double TaxedDist = 0;
    double UntaxedDist = 0;
    double TaxableFuel = 0;
    std::string Special;  // the class's method or axle count as the rate table holds it
    std::string Table;    // the table of the return the class belongs to (Oregon "A"/"B", New York "1" to "5",
                          // New Mexico "Full rate"/"One-way haul"); empty for the other jurisdictions
};

class DV_TaxCalcs {
public:
    // Reads the tax period, the preparer and the fuel types and builds zeroed totals; computes at once when asked.
    // Every statement runs on the given connection.
    DV_TaxCalcs(short quarter, int year, bool computeNow, DB_General& db = gDatabase);
    virtual ~DV_TaxCalcs();
    DV_TaxCalcs(const DV_TaxCalcs&) = delete;
    DV_TaxCalcs& operator=(const DV_TaxCalcs&) = delete;

    void ReadTaxPeriod(short quarter);
    void ReadPreparer();
    void ReadFuelTypes();
    std::vector<FuelTypeTotals> BuildFuelTotals() const;
    // The business data from Company, with the address and FEIN of the first selected fleet when it has an address.
    // A read that fails (reported) makes a later Compute refuse, as a failed read of the period does.
    void ReadBusinessData();

    // Sums the quarter with the first selected fleet as restriction (the whole company without fleets). Once per
    // object: the totals only grow. False when the base could not be built (the message has been shown).
    bool Compute();
    // Rebuilds the connection's TaxData, TmpDist and TmpFuel for the quarter and adds its totals into FuelTotals.
    bool SumFuelAndDistance(const std::string& fleet);

    static FuelTypeTotals* FindFuelTotals(std::string_view abbreviation, std::vector<FuelTypeTotals>& chain);
    static void FreeFuelTotals(std::vector<FuelTypeTotals>& chain) { chain.clear(); }

    void LoadJurisdictions();
    void LoadTaxRates();
    JurisdictionRates* FindJurisdiction(std::string_view code);
    void FreeJurisdictions() { JurisdictionList.clear(); }

    // The code a form prints beside a rate; 0 when none.
    int GetRateCode(std::string_view state, std::string_view formState, std::string_view fuelType,
                    bool surcharge) const;
    int GetSRowRateCode(std::string_view state, std::string_view formState) const;
    // Iterates the forms of a jurisdiction that serve the quarter: pass the jurisdiction on the first call and
    // nullptr after it, until false.
    bool ReadTaxForms(TaxForm* form, const char* jurisdiction);
    void GetFuelAccountID(std::string& out, const char* jurisdiction) const;
    void GetFEIN(std::string& out) const { out = Business.FEIN; }
    void GetFleetLicenseNumber(std::string& out) const;
    long CountActiveUnits(const char* fuelType) const;
    double GetCountryDistance(std::string_view country, const char* fuelType) const;
    double GetCountryFuel(std::string_view country, const char* fuelType) const;
    double GetIFTADistance(const char* fuelType) const;
    // False when the jurisdictions cannot be read; a jurisdiction without a row leaves the country as it was.
    bool GetJurisdictionCountry(const char* jurisdiction, std::string* country) const;
    void GetDueDate(std::string& out, std::string_view formID, std::string_view jurisdiction) const;

    // Rebuilds WDRateList with the weight-distance classes of a jurisdiction and the distance and fuel of the
    // units in each; with onlyUnitsThere, only units that drove in the jurisdiction in the quarter count. True on
    // success (also for a jurisdiction without classes); false when a select fails.
    bool CalcWeightDistance(std::string_view jurisdiction, bool onlyUnitsThere);

    // The quarter's first day and last day, "yyyy-mm-dd".
    std::string PeriodStartText() const;
    std::string PeriodEndText() const;
    DB_General& Database() const { return db_; }

    TaxPeriodData Period;
    BusinessData Business;
    PreparerData PreparerInfo;
    int Year = 0;
    std::vector<FuelTypeEntry> FuelTypeList;
    std::vector<FuelTypeTotals> FuelTotals;
    std::vector<JurisdictionRates> JurisdictionList;
    std::vector<WDRateEntry> WDRateList;
    std::vector<std::string> FleetNames;
    std::string WDJurisdiction;
    // Of the last CalcWeightDistance of Oregon, New York or New Mexico: every mile in the jurisdiction (toll miles
    // apart) of the vehicles subject to its tax, and the units whose weight or axles match no class of the table
    // (each "ID (weight lb, n axles)"), whose miles are on no line.
    double WDStateDist = 0;
    double WDStateTollDist = 0;
    std::vector<std::string> WDUnclassed;

private:
    double SumDistance(const std::string& from, const std::string& where) const;

    DB_General& db_;
    bool readFailed_ = false;  // the period, preparer, fuel types or business could not be read: nothing can be trusted
    std::unique_ptr<DB_Query> taxFormsCursor_;
};
