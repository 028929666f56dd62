// The lookups of DV_TaxCalcs that tax forms make while they are filled: jurisdictions and their rates, rate codes,
// forms, account ids, due dates, active units and the country and IFTA totals of the work tables.
#include "tax/DV_TaxCalcs.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"

#include <string>

namespace {

double Number(const DB_Query& query, int position) {
    double value = 0;
    if (!query.IsNull(position)) query.GetDouble(position, value);
    return value;
}

int CodeKey(std::string_view code) {
    if (code.size() < 2) return code.empty() ? 0 : static_cast<unsigned char>(code[0]) * 1000;
    return static_cast<unsigned char>(code[0]) * 1000 + static_cast<unsigned char>(code[1]);
}

// The place of a fuel type in the rate codes of a form: 1 "D", 2 "G", 3 "GH", 4 "P", 5 or 6 "NG"; 0 for others.
int FuelDigit(std::string_view fuelType, bool naturalGasSix) {
    if (fuelType == "D") return 1;
    if (fuelType == "G") return 2;
    if (fuelType == "GH") return 3;
    if (fuelType == "P") return 4;
    if (fuelType == "NG") return naturalGasSix ? 6 : 5;
    return 0;
}

bool OneOf(std::string_view value, std::initializer_list<std::string_view> list) {
    for (std::string_view item : list) {
        if (value == item) return true;
    }
    return false;
}

}  // namespace

void DV_TaxCalcs::LoadJurisdictions() {
    JurisdictionList.clear();
    DB_Query query("Jurisdictions", "*", nullptr, nullptr, nullptr, "Abbreviation");
    query.UseDatabase(db_);
    if (!query.RunSelect()) return;
    if (query.GetFieldIndex("Abbreviation") < 0 || query.GetFieldIndex("TaxMember") < 0) return;
    while (query.FetchNext()) {
        JurisdictionRates entry;
        query.GetString("Abbreviation", entry.Abbreviation);
        query.GetString("TaxMember", entry.TaxMember);
        entry.Key = CodeKey(entry.Abbreviation);
        entry.FuelTotals = BuildFuelTotals();
        JurisdictionList.push_back(std::move(entry));
    }
    LoadTaxRates();
}

void DV_TaxCalcs::LoadTaxRates() {
    std::string where;
    DB_Query::AddCondition(where, "Quarter", static_cast<long>(Period.Quarter));
    DB_Query::AddCondition(where, "Year", static_cast<long>(Year));
    DB_Query query("TaxRates", "Jurisdiction, FuelAbbrev, TaxRate, Surcharge", where.c_str(), nullptr, nullptr,
                   "Jurisdiction, Surcharge");
    query.UseDatabase(db_);
    if (!query.RunSelect()) return;
    while (query.FetchNext()) {
        std::string code, fuel, surcharge;
        query.GetString(0, code);
        query.GetString(1, fuel);
        query.GetString(3, surcharge);
        JurisdictionRates* jurisdiction = FindJurisdiction(code);
        if (!jurisdiction) continue;
        FuelTypeTotals* totals = FindFuelTotals(fuel, jurisdiction->FuelTotals);
        if (!totals) continue;
        RateEntry rate;
        rate.TaxRate = Number(query, 2);
        rate.Surcharge = surcharge == "Y";
        rate.RateCode = GetRateCode(code, code, totals->FuelType->Abbreviation, rate.Surcharge);
        totals->Rates.push_back(rate);
    }
}

JurisdictionRates* DV_TaxCalcs::FindJurisdiction(std::string_view code) {
    const int key = CodeKey(code);
    for (JurisdictionRates& entry : JurisdictionList) {
        if (entry.Key == key) return &entry;
    }
    return nullptr;
}

int DV_TaxCalcs::GetRateCode(std::string_view state, std::string_view formState, std::string_view fuelType,
                             bool surcharge) const {
    std::string kind;
    if (formState == "KS" || formState == "OK") {
        kind = std::string(formState) + "D";
    } else {
        kind = "RP";
        if (OneOf(fuelType, {"D", "G", "GH", "P"})) kind += fuelType;
        else if (fuelType == "NG") kind += "N";
    }
    std::string where;
    DB_Query::AddCondition(where, "FormState", kind);
    DB_Query::AddCondition(where, "State", state);
    DB_Query::AddCondition(where, "Quarter", static_cast<long>(Period.Quarter));
    DB_Query::AddCondition(where, "Year", static_cast<long>(Year));
    DB_Query query("RateCodes", "RateCode", where.c_str());
    query.UseDatabase(db_);
    int code = 0;
    if (query.RunSelect() && query.FetchNext()) code = static_cast<int>(Number(query, 0));

    if (surcharge && code != 0) {
        if (formState != "KS") return code + 1;
        int digit = FuelDigit(fuelType, state == "OH");
        return digit ? 90000 + digit : 0;
    }
    if (formState == "KS" && (state == "GA" || (!surcharge && code != 0))) {
        int digit = FuelDigit(fuelType, OneOf(state, {"OH", "RI", "NV", "ME"}));
        return digit ? code * 1000 + digit : 0;
    }
    return code;
}

int DV_TaxCalcs::GetSRowRateCode(std::string_view state, std::string_view formState) const {
    std::string where;
    DB_Query::AddCondition(where, "FormState", std::string(formState) + "S");
    DB_Query::AddCondition(where, "State", state);
    DB_Query::AddCondition(where, "Quarter", static_cast<long>(Period.Quarter));
    DB_Query::AddCondition(where, "Year", static_cast<long>(Year));
    DB_Query query("RateCodes", "RateCode", where.c_str());
    query.UseDatabase(db_);
    return query.RunSelect() && query.FetchNext() ? static_cast<int>(Number(query, 0)) : 0;
}

bool DV_TaxCalcs::ReadTaxForms(TaxForm* form, const char* jurisdiction) {
    if (!form) return false;
    if (jurisdiction) {
        taxFormsCursor_.reset();
        std::string where;
        DB_Query::MakeCondition(where, "Jurisdiction", jurisdiction);
        taxFormsCursor_ = std::make_unique<DB_Query>("TaxForms", "*", where.c_str());
        taxFormsCursor_->UseDatabase(db_);
        if (!taxFormsCursor_->RunSelect()) {
            taxFormsCursor_.reset();
            return false;
        }
    }
    if (!taxFormsCursor_) return false;
    const std::string quarter = std::to_string(Period.Quarter);
    DB_Query& cursor = *taxFormsCursor_;
    while (cursor.FetchNext()) {
        std::string quarters;
        cursor.GetString("Quarter", quarters);
        if (quarters.find(quarter) == std::string::npos) continue;
        auto flag = [&cursor](const char* column) {
            std::string value;
            cursor.GetString(column, value);
            return value == "Y";
        };
        form->Clear();
        cursor.GetString("FormID", form->FormID);
        cursor.GetString("FormName", form->FormName);
        form->FuelSeparated = flag("FuelSeparated");
        form->StateUnitsOnly = flag("StateUnitsOnly");
        form->StatesInAlpha = flag("StatesInAlpha");
        form->AllStates = flag("AllStates");
        if (!cursor.IsNull("RefForm1")) cursor.GetString("RefForm1", form->RefForm1);
        if (!cursor.IsNull("RefForm2")) cursor.GetString("RefForm2", form->RefForm2);
        if (!cursor.IsNull("RefForm3")) cursor.GetString("RefForm3", form->RefForm3);
        return true;
    }
    taxFormsCursor_.reset();
    return false;
}

void DV_TaxCalcs::GetFuelAccountID(std::string& out, const char* jurisdiction) const {
    if (!jurisdiction) return;
    std::string where;
    DB_Query::MakeCondition(where, "Abbreviation", jurisdiction);
    DB_Query query("Jurisdictions", "FuelAccountID", where.c_str());
    query.UseDatabase(db_);
    if (query.RunSelect() && query.FetchNext()) query.GetString(0, out);
}

void DV_TaxCalcs::GetFleetLicenseNumber(std::string& out) const {
    std::string where;
    if (!FleetNames.empty()) DB_Query::MakeCondition(where, "FleetName", FleetNames.front());
    // A return for the whole company takes the licence of the first fleet by name: the rows' stored order differs
    // between the engines and moves on PostgreSQL whenever a fleet is saved, so the form would name another fleet.
    DB_Query query("Fleets", "LicenseNumber", where.c_str(), nullptr, nullptr, "FleetName");
    query.UseDatabase(db_);
    if (query.RunSelect() && query.FetchNext()) query.GetString(0, out);
}

long DV_TaxCalcs::CountActiveUnits(const char* fuelType) const {
    std::string where;
    if (fuelType) {
        std::string byAbbreviation;
        DB_Query::MakeCondition(byAbbreviation, "Abbreviation", fuelType);
        DB_Query fuel("FuelTypes", "Name", byAbbreviation.c_str());
        fuel.UseDatabase(db_);
        if (!fuel.RunSelect() || !fuel.FetchNext()) return 0;
        std::string name;
        fuel.GetString(0, name);
        DB_Query::AddCondition(where, "FuelType", name);
    }
    DB_Query::AddCondition(where, "ActiveUnit", "Y");
    if (!FleetNames.empty()) {
        std::string fleets;
        for (const std::string& fleet : FleetNames) DB_Query::AddCondition(fleets, "FleetID", fleet, nullptr, nullptr, "=", "or");
        where += " and (" + fleets + ")";
    }
    DB_Query query("Units", "COUNT(*)", where.c_str());
    query.UseDatabase(db_);
    if (!query.RunSelect() || !query.FetchNext()) return 0;
    return static_cast<long>(Number(query, 0));
}

double DV_TaxCalcs::SumDistance(const std::string& from, const std::string& where) const {
    DB_Query query(from.c_str(), "SUM(TmpDist.TollDist), SUM(TmpDist.NonTollDist)", where.c_str());
    query.UseDatabase(db_);
    if (!query.RunSelect() || !query.FetchNext()) return 0;
    return Number(query, 0) + Number(query, 1);
}

double DV_TaxCalcs::GetCountryDistance(std::string_view country, const char* fuelType) const {
    std::string where;
    DB_Query::AddCondition(where, "Country", country, "Jurisdictions");
    if (fuelType) DB_Query::AddCondition(where, "FuelType", fuelType, "TmpDist");
    return SumDistance("TmpDist JOIN Jurisdictions ON TmpDist.State=Jurisdictions.Abbreviation", where);
}

double DV_TaxCalcs::GetIFTADistance(const char* fuelType) const {
    std::string where;
    DB_Query::AddCondition(where, "TaxMember", "IFTA", "Jurisdictions");
    if (fuelType) DB_Query::AddCondition(where, "FuelType", fuelType, "TmpDist");
    return SumDistance("TmpDist JOIN Jurisdictions ON TmpDist.State=Jurisdictions.Abbreviation", where);
}

double DV_TaxCalcs::GetCountryFuel(std::string_view country, const char* fuelType) const {
    std::string where;
    DB_Query::AddCondition(where, "Country", country, "Jurisdictions");
    // A jurisdiction with a surcharge rate has a second row with the same fuel: it counts once. A fuel type taxed
    // there by its surcharge rate alone (Indiana's propane) has only that row, which then counts.
    if (!where.empty()) where += " and ";
    where += "(TaxData.Surcharge<>'Y' or not exists (select 1 from TaxData n where n.State=TaxData.State"
             " and n.FuelType=TaxData.FuelType and n.Surcharge<>'Y'))";
    if (fuelType) DB_Query::AddCondition(where, "FuelType", fuelType, "TaxData");
    DB_Query query("TaxData JOIN Jurisdictions ON TaxData.State=Jurisdictions.Abbreviation",
                   "SUM(COALESCE(TaxData.BulkFuel, 0) + COALESCE(TaxData.DirectFuel, 0))", where.c_str());
    query.UseDatabase(db_);
    if (!query.RunSelect() || !query.FetchNext()) return 0;
    return Number(query, 0);
}

bool DV_TaxCalcs::GetJurisdictionCountry(const char* jurisdiction, std::string* country) const {
    if (!jurisdiction || !country) return false;
    std::string where;
    DB_Query::MakeCondition(where, "Abbreviation", jurisdiction);
    DB_Query query("Jurisdictions", "Country", where.c_str());
    query.UseDatabase(db_);
    if (!query.RunSelect()) return false;
    if (query.FetchNext()) query.GetString(0, *country);
    // A fetch that failed is no jurisdiction without a country.
    return !query.FetchFailed();
}

void DV_TaxCalcs::GetDueDate(std::string& out, std::string_view formID, std::string_view jurisdiction) const {
    const std::string column = std::string(formID.find("ifta") != std::string_view::npos ? "IFTA" : "") + "DueDay" +
                               std::to_string(Period.Quarter);
    if (Period.Quarter < 1 || Period.Quarter > 4) return;
    std::string where;
    DB_Query::MakeCondition(where, "Abbreviation", jurisdiction);
    DB_Query query("DueDates", column.c_str(), where.c_str());
    query.UseDatabase(db_);
    if (query.RunSelect() && query.FetchNext() && !query.IsNull(0)) query.GetString(0, out);
}
