#include "tax/TaxFormFill.h"

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_Query.h"
#include "foundation/util/ConversionRates.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/Messages.h"
#include "foundation/util/NumberText.h"
#include "tax/FilingDueDate.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <sstream>

namespace {

std::string Member(std::string_view name, int n) { return std::string(name) + std::to_string(n); }

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool In(std::string_view code, std::string_view list) { return !code.empty() && list.find(code) != std::string_view::npos; }

const FuelTypeTotals* Find(const std::vector<FuelTypeTotals>& chain, std::string_view fuel) {
    for (const FuelTypeTotals& totals : chain) {
        if (totals.FuelType && totals.FuelType->Abbreviation == fuel) return &totals;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> SplitFuelTypes(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (!item.empty()) out.emplace_back(item);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

TaxFormFill::TaxFormFill(const DV_TaxCalcs& calcs, const TaxForm& form, std::string fuelType, bool metric,
                         std::string today)
    : calcs_(calcs), form_(form), fuelType_(std::move(fuelType)), metric_(metric), today_(std::move(today)) {
    if (today_.empty()) GetDateString(today_, false);
}

std::vector<std::string> TaxFormFill::FuelTypesOf(const std::string& cellText, bool cellFirst) const {
    if (!cellFirst && !fuelType_.empty()) return {fuelType_};
    std::vector<std::string> fuels = SplitFuelTypes(cellText);
    if (fuels.empty() && !fuelType_.empty()) return {fuelType_};
    if (fuels.empty()) {
        for (const FuelTypeEntry& entry : calcs_.FuelTypeList) fuels.push_back(entry.Abbreviation);
    }
    return fuels;
}

double TaxFormFill::Quantity(const std::vector<FuelTypeTotals>& chain, const std::vector<std::string>& fuels,
                             FillQuantity q) {
    const double conversion = ConversionRateAtOrBefore(calcs_.Period.Quarter, calcs_.Year);
    double sum = 0;
    for (const std::string& fuel : fuels) {
        const FuelTypeTotals* t = Find(chain, fuel);
        if (!t) continue;
        switch (q) {
        case FillQuantity::TotalDistance: sum += metric_ ? t->TotalKMs : t->NonTollDist + t->TollDist; break;
        case FillQuantity::TollDistance: sum += t->TollDist; break;
        case FillQuantity::TotalFuel: sum += metric_ ? t->Liters : t->BulkFuel + t->RetailFuel; break;
        case FillQuantity::BulkFuel: sum += t->BulkFuel; break;
        case FillQuantity::RetailFuel: sum += t->RetailFuel; break;
        case FillQuantity::TaxableDistance:
        case FillQuantity::OtherDistanceOwnSum:
        case FillQuantity::CalculatedFuel: sum += t->OtherDist; break;
        case FillQuantity::OtherKMs: sum += t->OtherKMs; break;
        case FillQuantity::TaxRate:
        case FillQuantity::SurchargeRate: {
            // Not summed: the last listed fuel type with an entry counts.
            const bool surcharge = q == FillQuantity::SurchargeRate;
            auto rate = std::find_if(t->Rates.begin(), t->Rates.end(),
                                     [&](const RateEntry& r) { return !surcharge || r.Surcharge; });
            sum = rate == t->Rates.end() ? 0 : rate->TaxRate;
            if (metric_) sum = ConvertFuelPrice(sum, 'U', 'C', conversion, "USA");
            break;
        }
        case FillQuantity::Zero: break;
        }
    }
    switch (q) {
    case FillQuantity::TollDistance:
    case FillQuantity::TaxableDistance:
    case FillQuantity::OtherDistanceOwnSum:
        return RoundHalfUp(metric_ ? ConvertDistance(sum, "Miles", "KMs") : sum, 0);
    case FillQuantity::CalculatedFuel: {
        if (avgDPF_.empty() || avgDPF_.front().value == 0) return 0;
        return RoundHalfUp((metric_ ? ConvertDistance(sum, "Miles", "KMs") : sum) / avgDPF_.front().value, 0);
    }
    case FillQuantity::BulkFuel:
    case FillQuantity::RetailFuel:
        return RoundHalfUp(metric_ ? ConvertVolume(sum, "Gallons", "Liters", false) : sum, 0);
    case FillQuantity::TotalDistance:
    case FillQuantity::TotalFuel: return RoundHalfUp(sum, 0);
    case FillQuantity::Zero: return 0;
    default: return sum;
    }
}

void TaxFormFill::FillNumberedCells(TaxFormSheet& sheet, std::string_view name,
                                    const std::vector<FuelTypeTotals>& chain, FillQuantity q) {
    for (int n = 1; sheet.HasName(Member(name, n)); ++n) {
        const std::string member = Member(name, n);
        if (q == FillQuantity::CalculatedFuel && (avgDPF_.empty() || avgDPF_.front().value == 0)) continue;
        const double value = Quantity(chain, FuelTypesOf(sheet.Text(member)), q);
        sheet.WriteNumber(member, value);
        if (q == FillQuantity::TaxRate || q == FillQuantity::SurchargeRate) {
            sheet.Lock(member);
            sheet.SetFormat(member, "$#.00##");
        }
        if (q != FillQuantity::TaxRate && q != FillQuantity::SurchargeRate && q != FillQuantity::OtherDistanceOwnSum &&
            value != 0) {
            hasData_ = true;
        }
    }
}

// The jurisdictions outside the agreement whose distance the form's "other" box totals: those of every fuel type
// (of the form's own on a form kept per fuel type), each named once, as "   XX" in the order first met.
std::string TaxFormFill::NonMemberJurisdictions() const {
    std::string names;
    for (const FuelTypeTotals& totals : calcs_.FuelTotals) {
        if (!totals.FuelType || (!fuelType_.empty() && totals.FuelType->Abbreviation != fuelType_)) continue;
        std::istringstream codes(totals.OtherStates);
        for (std::string code; codes >> code;) {
            if ((names + " ").find("   " + code + " ") == std::string::npos) names += "   " + code;
        }
    }
    return names;
}

bool TaxFormFill::ComputeAvgDPF(TaxFormSheet& sheet) {
    avgDPF_.clear();
    int decimals = 2;
    for (int n = 1; sheet.HasName(Member("AvgDPF", n)); ++n) {
        const std::string member = Member("AvgDPF", n);
        const std::string formula = Upper(sheet.Formula(member));
        if (formula.empty()) break;
        decimals = 2;
        if (size_t round = formula.find("ROUND"); round != std::string::npos) {
            // The digit after the comma, blanks before it aside ("ROUND(x, 3)").
            size_t digit = formula.find(',', round);
            if (digit != std::string::npos) digit = formula.find_first_not_of(' ', digit + 1);
            if (digit != std::string::npos && std::isdigit(static_cast<unsigned char>(formula[digit]))) {
                decimals = formula[digit] - '0';
            }
        }
        const double value = sheet.Number(member);
        if (value == 0) break;
        AvgDPFEntry entry{sheet.HasName(Member("FleetDist", n)) ? sheet.Text(Member("FleetDist", n)) : "", n, value};
        avgDPF_.push_back(entry);
    }
    if (!avgDPF_.empty()) return true;
    int index = 0;
    for (const FuelTypeTotals& t : calcs_.FuelTotals) {
        const double distance = RoundHalfUp(metric_ ? t.TotalKMs : t.NonTollDist + t.TollDist, 0);
        const double fuel = RoundHalfUp(metric_ ? t.Liters : t.BulkFuel + t.RetailFuel, 0);
        avgDPF_.push_back({t.FuelType ? t.FuelType->Abbreviation : "", index++,
                           fuel == 0 ? 0 : RoundHalfUp(distance / fuel, decimals)});
    }
    return false;
}

void TaxFormFill::FillIdentity(TaxFormSheet& sheet) {
    const BusinessData& b = calcs_.Business;
    auto text = [&sheet](std::string_view name, const std::string& value) {
        if (sheet.HasName(name)) sheet.WriteText(name, value);
    };
    text("CompanyName", b.Name);
    text("Address1", b.Address1);
    text("Address2", b.Address2);
    text("CityStateZip", b.City + ", " + b.Jurisdiction + "  " + b.ZipCode);
    WriteAccountNumbers(sheet, jurisdiction_);
}

void TaxFormFill::WriteAccountNumbers(TaxFormSheet& sheet, std::string_view jurisdiction) {
    auto text = [&sheet](std::string_view name, const std::string& value) {
        if (sheet.HasName(name)) sheet.WriteText(name, value);
    };
    std::string account;
    calcs_.GetFuelAccountID(account, std::string(jurisdiction).c_str());
    text("AccountNumber", account);
    std::string fein;
    calcs_.GetFEIN(fein);
    text("FEINNumber", fein);
    text("SSNNumber", fein);
    std::string license;
    calcs_.GetFleetLicenseNumber(license);
    text("LicenseNumber", license);
}

void TaxFormFill::FillDates(TaxFormSheet& sheet, std::string_view j) {
    const int year = calcs_.Year;
    const short quarter = calcs_.Period.Quarter;
    const bool ownFormats = In(j, "SK PQ QC AB ON");
    auto date = [&](const std::string& name, const std::string& text) {
        if (!sheet.HasName(name)) return;
        if (!ownFormats) sheet.SetFormat(name, "m/d/yy");
        sheet.WriteNumber(name, ParseDate(text));
    };
    date("CurrentDate", today_);
    std::string due;
    calcs_.GetDueDate(due, form_.FormID, j);
    if (!due.empty()) {
        due += "/" + std::to_string(quarter == 4 ? year + 1 : year);
        // A due date on a Saturday, a Sunday or a legal holiday of the base moves to the next business day.
        int m = 0, d = 0, y = 0;
        SplitDayNumber(ParseDate(due), m, d, y);
        if (m > 0 && d > 0) {
            using namespace std::chrono;
            std::string country;
            calcs_.GetJurisdictionCountry(std::string(j).c_str(), &country);
            const year_month_day moved = NextBusinessDay(
                year_month_day{std::chrono::year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}},
                country, j);
            due = std::to_string(static_cast<unsigned>(moved.month())) + "/" +
                  std::to_string(static_cast<unsigned>(moved.day())) + "/" +
                  std::to_string(static_cast<int>(moved.year()));
        }
        date(sheet.HasName("DueDate") ? "DueDate" : Member("DueDate", quarter), due);
    }
    const std::string period = sheet.HasName("TaxPeriod") ? "TaxPeriod" : Member("TaxPeriod", quarter);
    if (sheet.HasName(period)) sheet.WriteText(period, calcs_.Period.Description);
    const std::string taxYear = sheet.HasName("TaxYear") ? "TaxYear" : Member("TaxYear", quarter);
    if (sheet.HasName(taxYear)) sheet.WriteNumber(taxYear, year);
    date("FirstDayOfPeriod", calcs_.Period.StartDay + "/" + std::to_string(year));
    date("LastDayOfPeriod", calcs_.Period.EndDay + "/" + std::to_string(year));
    if (sheet.HasName("TaxMonth") && quarter >= 1 && quarter <= 4) sheet.WriteText("TaxMonth", std::to_string(quarter * 3));
    if (sheet.HasName("PreparerName")) sheet.WriteText("PreparerName", calcs_.PreparerInfo.Name);
    if (sheet.HasName("PreparerTitle")) sheet.WriteText("PreparerTitle", calcs_.PreparerInfo.Title);
    if (sheet.HasName("PreparerPhone")) sheet.WriteText("PreparerPhone", calcs_.PreparerInfo.PhoneNumber);
}

void TaxFormFill::FillVehicles(TaxFormSheet& sheet) {
    // A single cell counts the form's own fuel type when it has one; the members of a series (a count per fuel
    // type on one form) each count the fuel types they list.
    auto count = [&](const std::string& cell, bool ownList) {
        long units = 0;
        if (!ownList && !fuelType_.empty()) return calcs_.CountActiveUnits(fuelType_.c_str());
        std::vector<std::string> fuels = SplitFuelTypes(cell);
        if (fuels.empty()) return calcs_.CountActiveUnits(nullptr);
        for (const std::string& fuel : fuels) units += calcs_.CountActiveUnits(fuel.c_str());
        return units;
    };
    if (sheet.HasName("NumVehicles")) {
        sheet.WriteNumber("NumVehicles", count(sheet.Text("NumVehicles"), false));
        return;
    }
    for (int n = 1; sheet.HasName(Member("NumVehicles", n)); ++n) {
        sheet.WriteNumber(Member("NumVehicles", n), count(sheet.Text(Member("NumVehicles", n)), true));
    }
}

bool TaxFormFill::ReadJurisdictionEntries(std::string_view j) {
    entries_.clear();
    entryTypes_.clear();
    std::string where;
    DB_Query::AddCondition(where, "State", j);
    if (!fuelType_.empty()) DB_Query::AddCondition(where, "FuelType", fuelType_);
    DB_Query query("TaxData", "*", where.c_str(), nullptr, nullptr, "FuelType, Surcharge");
    query.UseDatabase(calcs_.Database());
    if (!query.RunSelect()) return false;
    auto number = [&query](const char* column) {
        double value = 0;
        if (!query.IsNull(column)) query.GetDouble(column, value);
        return value;
    };
    while (query.FetchNext()) {
        std::string fuel, surcharge;
        query.GetString("FuelType", fuel);
        query.GetString("Surcharge", surcharge);
        RateEntry rate{number("TaxRate"), 0, surcharge == "Y"};
        // The surcharge row carries the same figures: its rate joins the entry of its fuel type.
        auto same = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const FuelTypeTotals& e) { return e.FuelType->Abbreviation == fuel; });
        if (same != entries_.end()) {
            same->Rates.push_back(rate);
            continue;
        }
        const FuelTypeEntry* type = nullptr;
        for (const FuelTypeEntry& known : calcs_.FuelTypeList) {
            if (known.Abbreviation == fuel) type = &known;
        }
        if (!type) type = &entryTypes_.emplace_back(FuelTypeEntry{fuel, fuel});
        FuelTypeTotals entry;
        entry.FuelType = type;
        entry.Rates.push_back(rate);
        entry.NonTollDist = number("NonTollDist");
        entry.TollDist = number("TollDist");
        entry.OtherDist = number("TaxableDist");
        entry.BulkFuel = number("BulkFuel");
        entry.RetailFuel = number("DirectFuel");
        entry.TotalKMs = RoundHalfUp(ConvertDistance(entry.NonTollDist + entry.TollDist, "Miles", "KMs"), 0);
        entry.Liters = ConvertVolume(entry.BulkFuel + entry.RetailFuel, "Gallons", "Liters", false);
        entries_.push_back(std::move(entry));
    }
    // A read that broke off would fill the form from part of the jurisdiction's rows.
    return !query.FetchFailed();
}

void TaxFormFill::FillCountryTotals(TaxFormSheet& sheet, std::string_view j) {
    std::string country;
    calcs_.GetJurisdictionCountry(std::string(j).c_str(), &country);
    const bool canadian = country == "Canada";
    auto write = [&](const std::string& name, const std::string& ofCountry, bool distance) {
        if (!sheet.HasName(name)) return false;
        double sum = 0;
        for (const std::string& fuel : FuelTypesOf(sheet.Text(name), true)) {
            sum += distance ? calcs_.GetCountryDistance(ofCountry, fuel.c_str()) : calcs_.GetCountryFuel(ofCountry, fuel.c_str());
        }
        if (canadian) sum = distance ? ConvertDistance(sum, "Miles", "KMs") : ConvertVolume(sum, "Gallons", "Liters", false);
        sheet.WriteNumber(name, RoundHalfUp(sum, 0));
        return true;
    };
    for (bool distance : {true, false}) {
        const char* kind = distance ? "Dist" : "Fuel";
        if (!write(std::string("TotalCountry") + kind, country, distance)) {
            write(std::string("TotalCDN") + kind, "Canada", distance);
            write(std::string("TotalUS") + kind, "USA", distance);
        }
    }
}

void TaxFormFill::FillWeightDistance(TaxFormSheet& sheet, std::string_view j) {
    const auto& entries = calcs_.WDRateList;
    if (sheet.HasName("Overweight")) {
        hasData_ = true;
        const double weight = sheet.Number("Overweight");
        for (const char* stem : {"OWFleetDist", "OWFleetFuel", "OWStateDist", "OWTaxRate"}) {
            for (int n = 1; sheet.HasName(Member(stem, n)); ++n) {
                const std::string member = Member(stem, n);
                double sum = 0;
                bool missing = false;
                for (const std::string& fuel : SplitFuelTypes(sheet.Text(member))) {
                    auto entry = std::find_if(entries.begin(), entries.end(), [&](const WDRateEntry& e) {
                        return e.LoLimit <= weight && e.HiLimit >= weight && e.FuelType == fuel;
                    });
                    if (entry == entries.end()) {
                        missing = true;
                        break;
                    }
                    const std::string_view s = stem;
                    sum += s == "OWFleetDist"   ? entry->TaxedDist + entry->UntaxedDist
                           : s == "OWFleetFuel" ? entry->TaxableFuel
                           : s == "OWStateDist" ? entry->TaxedDist
                                                : entry->Rate;
                }
                if (missing) {
                    ShowErrorId(102);  // "Unable to find weight distance tax data"
                    break;
                }
                const bool rate = std::string_view(stem) == "OWTaxRate";
                sheet.WriteNumber(member, rate ? sum : RoundHalfUp(sum, 0));
                if (rate) sheet.Lock(member);
            }
        }
    }
    if (j == "NY") {
        for (int n = 1; sheet.HasName(Member("WDTaxDue", n)); ++n) {
            const std::string member = Member("WDTaxDue", n);
            const int mode = Upper(sheet.Text(member)) == "T" ? 1 : 2;
            // As Schedule 1 of the return: each class's whole miles at its rate, rounded to the cent, then added.
            double due = 0;
            for (const WDRateEntry& e : entries) {
                if (e.TollMode == mode) due += RoundHalfUp(RoundHalfUp(e.TaxedDist, 0) * e.Rate, 2);
            }
            sheet.WriteNumber(member, RoundHalfUp(due, 2));
            hasData_ = true;
        }
    }
}

void TaxFormFill::FillIFTADist() {
    if (!sheet_) return;
    for (int n = 1; sheet_->HasName(Member("IFTADist", n)); ++n) {
        const std::string member = Member("IFTADist", n);
        double sum = 0;
        for (const std::string& fuel : FuelTypesOf(sheet_->Text(member), true)) sum += calcs_.GetIFTADistance(fuel.c_str());
        if (metric_) sum = ConvertDistance(sum, "Miles", "KMs");
        sheet_->WriteNumber(member, RoundHalfUp(sum, 0));
    }
}

bool TaxFormFill::MarkFuelType(TaxFormSheet& sheet) {
    if (fuelType_.empty()) return false;
    std::string name = fuelType_;
    for (const FuelTypeEntry& entry : calcs_.FuelTypeList) {
        if (entry.Abbreviation == fuelType_) name = entry.Name;
    }
    const auto text = [&sheet](const std::string& member) { return sheet.Text(member).substr(0, 4); };
    if (!sheet.HasName("FuelType2")) {
        if (!sheet.HasName("FuelType1")) {
            ShowErrorId(104);  // "Unable to find Fuel Type cell"
            return false;
        }
        const std::string first = text("FuelType1");
        if (first.empty()) {
            sheet.WriteText("FuelType1", name);
            return true;
        }
        return first.find(fuelType_) != std::string::npos;
    }
    for (int n = 1; sheet.HasName(Member("FuelType", n)); ++n) {
        if (text(Member("FuelType", n)) == fuelType_) {
            sheet.WriteText(Member("FuelType", n), "TRUE");
            return true;
        }
    }
    return false;
}

// Michigan's return splits the tax-paid gallons by whether the carrier is registered there: a fuel account with
// Michigan or a fleet registered in Michigan puts them in the registered boxes, and the other boxes get zeros.
void TaxFormFill::FillMichiganFuel(TaxFormSheet& sheet) {
    std::string where;
    DB_Query::MakeCondition(where, "Abbreviation", "MI");
    DB_Query michigan("Jurisdictions", "FuelAccountID", where.c_str());
    michigan.UseDatabase(calcs_.Database());
    if (!michigan.RunSelect() || !michigan.FetchNext()) return;
    std::string account;
    if (!michigan.IsNull(0)) michigan.GetString(0, account);
    while (!account.empty() && account.back() == ' ') account.pop_back();
    bool registered = !account.empty();
    if (!registered) {
        std::string fleetWhere;
        DB_Query::MakeCondition(fleetWhere, "Jurisdiction", "MI");
        DB_Query fleet("FleetRegistered", "Jurisdiction", fleetWhere.c_str());
        fleet.UseDatabase(calcs_.Database());
        registered = fleet.RunSelect() && fleet.FetchNext();
    }
    const char* bulk = registered ? "StateBulkFuelR" : "StateBulkFuelNR";
    const char* bulkZero = registered ? "StateBulkFuelNR" : "StateBulkFuelR";
    const char* direct = registered ? "StateDirectFuelR" : "StateDirectFuelNR";
    const char* directZero = registered ? "StateDirectFuelNR" : "StateDirectFuelR";
    FillNumberedCells(sheet, bulk, entries_, FillQuantity::BulkFuel);
    FillNumberedCells(sheet, bulkZero, entries_, FillQuantity::Zero);
    FillNumberedCells(sheet, direct, entries_, FillQuantity::RetailFuel);
    FillNumberedCells(sheet, directZero, entries_, FillQuantity::Zero);
}

bool TaxFormFill::ReadFailed() const { return DBErrorsReported() != errorsBefore_; }

// Many of the fill's reads answer a plain value (a count, a sum, a code) in which a failure reads as zero or
// nothing; whatever read failed, the layer has reported it, so the fill as a whole is judged by that: a form
// filled in part would show totals computed from the rows that were read, a return that looks right and is wrong.
bool TaxFormFill::Fill(TaxFormSheet& sheet, std::string_view j) {
    errorsBefore_ = DBErrorsReported();
    const bool filled = FillAll(sheet, j);
    return filled && !ReadFailed();
}

bool TaxFormFill::FillAll(TaxFormSheet& sheet, std::string_view j) {
    jurisdiction_ = std::string(j);
    hasData_ = false;
    completed_ = true;
    sheet_ = &sheet;
    FillIdentity(sheet);
    FillDates(sheet, j);
    FillVehicles(sheet);
    if (ReadFailed()) return false;
    if (sheet.HasName("ConversionRate")) {
        sheet.SetFormat("ConversionRate", "#.0000");
        sheet.WriteNumber("ConversionRate", ConversionRateAtOrBefore(calcs_.Period.Quarter, calcs_.Year));
    }
    const bool fromTemplate = ComputeAvgDPF(sheet);
    if (form_.FuelSeparated && !fuelType_.empty() && !MarkFuelType(sheet)) {
        completed_ = false;
        return true;
    }
    if (!calcs_.FuelTotals.empty()) {
        const auto& totals = calcs_.FuelTotals;
        if (In(j, "QC") && form_.FormID == "qcifta05") {
            FillNumberedCells(sheet, "TotalOtherDist", totals, FillQuantity::OtherKMs);
            const std::string others = NonMemberJurisdictions();
            if (sheet.HasName("NonMemJuris")) sheet.WriteText("NonMemJuris", others);
            for (int n = 1; sheet.HasName(Member("NonMemJuris", n)); ++n) {
                sheet.WriteText(Member("NonMemJuris", n), others);
            }
        }
        if (In(j, "NB")) FillNumberedCells(sheet, "TotalOtherDist", totals, FillQuantity::OtherDistanceOwnSum);
        FillNumberedCells(sheet, "FleetDist", totals, FillQuantity::TotalDistance);
        FillNumberedCells(sheet, "FleetFuel", totals, FillQuantity::TotalFuel);
        FillNumberedCells(sheet, "FleetBulkFuel", totals, FillQuantity::BulkFuel);
        FillNumberedCells(sheet, "FleetDirectFuel", totals, FillQuantity::RetailFuel);
        FillNumberedCells(sheet, "TaxPaidDist", totals, FillQuantity::TaxableDistance);
    }
    if (fromTemplate) {
        for (AvgDPFEntry& entry : avgDPF_) entry.value = sheet.Number(Member("AvgDPF", entry.index));
    }
    if (sheet.HasName("Jurisdiction1") && FillSchedule) FillSchedule(j);
    // Oregon's own return lists no Oregon line (it taxes by weight and miles): its miles join the box of the
    // miles outside the agreement, which is labelled for what it holds.
    if (j == "OR" && sheet.HasName("TotalOtherDistLabel"))
        sheet.WriteText("TotalOtherDistLabel", "Oregon miles and miles outside IFTA (non-members)");
    if (ReadFailed() || !ReadJurisdictionEntries(j)) return false;
    FillNumberedCells(sheet, "StateDist", entries_, FillQuantity::TotalDistance);
    FillNumberedCells(sheet, "StateTollDist", entries_, FillQuantity::TollDistance);
    FillNumberedCells(sheet, "StateNetDist", entries_, FillQuantity::TaxableDistance);
    FillNumberedCells(sheet, "StateFuel", entries_, FillQuantity::TotalFuel);
    if (form_.FormID == "kystat01") FillNumberedCells(sheet, "StateNetFuel", entries_, FillQuantity::TotalFuel);
    if (j != "MI") {
        FillNumberedCells(sheet, "StateBulkFuel", entries_, FillQuantity::BulkFuel);
        FillNumberedCells(sheet, "StateDirectFuel", entries_, FillQuantity::RetailFuel);
    } else {
        FillMichiganFuel(sheet);
    }
    FillNumberedCells(sheet, "DiscountGallons", entries_, FillQuantity::CalculatedFuel);
    FillNumberedCells(sheet, "TaxRate", entries_, FillQuantity::TaxRate);
    if (j == "KY") sheet.SetFormat("TaxRate", "#.000");
    else if (j == "MI" || j == "QC") sheet.SetFormat("TaxRate", "#.00##");
    else if (j == "NV") sheet.SetFormat("TaxRate", "0.000");
    FillNumberedCells(sheet, "SurchargeRate", entries_, FillQuantity::SurchargeRate);
    FillNumberedCells(sheet, "PenaltyDue", entries_, FillQuantity::Zero);
    FillNumberedCells(sheet, "InterestDue", entries_, FillQuantity::Zero);
    if (sheet.HasName("Balance")) sheet.WriteNumber("Balance", 0);
    else FillNumberedCells(sheet, "Balance", entries_, FillQuantity::Zero);
    FillCountryTotals(sheet, j);
    if (ReadFailed()) return false;
    FillWeightDistance(sheet, j);
    if (sheet.HasName("WeightClass") && calcs_.WDJurisdiction == j) {
        // New York's mileage boxes count every vehicle subject to its tax (over 18,000 lb), as Schedule 1 does,
        // not only the vehicles of the fuel-tax base.
        if (j == "NY") {
            for (const char* name : {"StateDist1", "StateTollDist1"}) {
                if (!sheet.HasName(name)) continue;
                const double miles =
                    name == std::string_view("StateDist1") ? calcs_.WDStateDist : calcs_.WDStateTollDist;
                sheet.WriteNumber(name, RoundHalfUp(miles, 0));
                if (miles != 0) hasData_ = true;
            }
        }
        if (FillWeightClasses) FillWeightClasses();
        if (!calcs_.WDUnclassed.empty()) {
            std::string units;
            for (const std::string& unit : calcs_.WDUnclassed) units += (units.empty() ? "" : ", ") + unit;
            ShowErrorText("No weight-distance rate of " + jurisdiction_ +
                          " fits these units, so their miles are on no line of the return: " + units + ".");
        }
    }
    return true;
}
