#include "reports/OOReport.h"

#include "reports/FixedText.h"
#include "reports/OOTaxData.h"
#include "reports/ReportTexts.h"
#include "reports/ReportWorkTables.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/util/ConversionRates.h"
#include "foundation/util/Conversions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/JurisdictionCodes.h"
#include "foundation/util/Messages.h"
#include "foundation/util/NumberText.h"
#include "platform/os/MessageBox.h"
#include "platform/sql/DateText.h"
#include "shell/DV_Application.h"
#include "tax/TaxWorkTables.h"
#include "tax/WDTaxData.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

std::string F(double value) {
    std::string text;
    AppendFixed(text, value);
    return text;
}

// A row of tab-separated cells: the first text, then each value as "%f" writes it, each after a tab.
std::string FixedRow(std::string_view first, std::initializer_list<double> values) {
    std::string row;
    row.reserve(first.size() + values.size() * 16);
    row += first;
    for (const double value : values) {
        row += '\t';
        AppendFixed(row, value);
    }
    return row;
}

bool Ask(const std::string& question) {
    platform::BoxRequest request;
    request.title = "Confirm";
    request.text = question;
    request.buttons = platform::BoxButtons::YesNo;
    request.icon = platform::BoxIcon::Question;
    return platform::ShowMessageBox(request) == platform::BoxAnswer::Yes;
}

double Number(const DB_Query& query, int position) {
    double value = 0;
    if (!query.IsNull(position)) query.GetDouble(position, value);
    return value;
}

// Adds a row's figures to a total: all nine for a normal row, only the tax and the total for a surcharge row.
void Accumulate(OOStateRow& totals, const OOStateRow& row) {
    if (!row.surcharge) {
        totals.taxable += row.taxable;
        totals.loaded += row.loaded;
        totals.unloaded += row.unloaded;
        totals.calculated += row.calculated;
        totals.taxPaid += row.taxPaid;
        totals.net += row.net;
        totals.mileageTax += row.mileageTax;
    }
    totals.fuelTax += row.fuelTax;
    totals.total += row.total;
}

} // namespace

OOReport::OOReport(int part, const char* code) : DV_Report(code, part) {
    distanceName = kilometres ? "KMs" : "Miles";
    fuelName = liters ? "Liters" : "Gallons";
    averageName = std::string(1, distanceName[0]) + "P" + fuelName[0];
    currencyName = canadianDollars ? "Canadian $" : "US $";
}

const char* OOReport::WeightDistanceList(int year) {
    if (year < 1998) return "OR NY NM KY ID AZ";
    if (year <= 2001) return "OR NY NM KY ID";
    return "OR NY NM KY";
}

std::string OOReport::LastDay() const { return toDate.substr(0, toDate.find(' ')); }

std::string OOReport::FirstSelected(const char* table, const char* column, bool listed) const {
    if (!listed) return {};
    DB_Query query;
    query.SetTable(table);
    query.SetColumns(column);
    query.SetWhere("SelectionCode=" + DBQuote(code));
    query.SetOrderBy(column);
    std::string value;
    if (query.RunSelect()) {
        if (query.FetchNext() && !query.IsNull(0)) query.GetString(0, value);
        query.CloseTable();
    }
    return value;
}

bool OOReport::BuildTaxData(std::vector<OOTaxRow>* rows) {
    const std::string fleet = FirstSelected("SelectedFleets", "FleetID", !fleets.empty());
    const std::string unit = FirstSelected("SelectedUnits", "UnitID", !units.empty());
    const std::string none;
    try {
        OOTaxData data(fromDate, LastDay(), fleet, code, unit, none, gDatabase,
                       rows != nullptr ? OOTaxData::Target::Rows : OOTaxData::Target::Table);
        if (rows != nullptr) *rows = data.TakeRows();
    } catch (const xmsg& error) {
        ShowErrorText(error.what());
        return false;
    }
    return true;
}

bool OOReport::BuildWeightDistanceData() {
    const std::string fleet = FirstSelected("SelectedFleets", "FleetID", !fleets.empty());
    const std::string unit = FirstSelected("SelectedUnits", "UnitID", !units.empty());
    const std::string last = LastDay();
    // The year the period's rows are of: a tax year typed with two digits ("27-6-30") is read by the database as
    // 2027, and its jurisdictions are those of 2027, not those of a year before 1998.
    std::istringstream list(WeightDistanceList(YearOfDate(LastDayAsRead())));
    std::vector<std::string> codes;
    for (std::string j; list >> j;) codes.push_back(j);
    std::reverse(codes.begin(), codes.end());
    try {
        // The jurisdictions' legs are read once for all of them.
        WDTaxData::BuildEach(codes, fromDate, last, code, fleet, unit);
    } catch (const xmsg& error) {
        ShowErrorText(error.what());
        return false;
    }
    return true;
}

bool OOReport::GetUnitTotals(const std::string& unit, OOUnitSummary& summary, bool oneDecimal) {
    summary = OOUnitSummary{};
    if (!unitSumsRead_) {
        // Kept only when read whole: a read that fails, or breaks off, leaves this unit out and the next unit reads
        // again, so that no unit after the break passes for one without data.
        DB_Query query;
        query.SetTable("OOTaxData");
        query.SetColumns("Unit, SUM(OOTaxData.TotalMiles), SUM(OOTaxData.TaxableGallons)");
        query.SetGroupBy("Unit");
        if (!query.RunSelect()) return false;
        std::unordered_map<std::string, std::pair<double, double>> sums;
        std::string id;
        while (query.FetchNext()) {
            query.GetString(0, id);
            sums[id] = {Number(query, 1), Number(query, 2)};
        }
        const bool broken = query.FetchFailed();
        query.CloseTable();
        if (broken) return false;
        unitSums_ = std::move(sums);
        unitSumsRead_ = true;
    }
    const auto found = unitSums_.find(unit);
    if (found == unitSums_.end()) return false;
    summary.distance = found->second.first;
    summary.fuel = found->second.second;
    if (summary.distance == 0 && summary.fuel == 0) return false;
    if (kilometres) summary.distance = ConvertDistance(summary.distance, 'M', 'K');
    summary.distance = RoundDecimal(summary.distance, oneDecimal ? 1 : 0);
    if (liters) summary.fuel = ConvertVolume(summary.fuel, 'G', 'L', false);
    summary.fuel = RoundDecimal(summary.fuel, 0);
    const DV_Application* app = DV_Application::Instance();
    const bool manual = app != nullptr && app->Settings().manualMPG.useManual;
    if (summary.fuel != 0) {
        summary.average = RoundDecimal(summary.distance / summary.fuel, 4);
        if (manual) {
            const ManualMPGSettings& mpg = app->Settings().manualMPG;
            if (summary.average < mpg.lower || summary.average > mpg.upper) summary.average = mpg.manual;
        }
    } else {
        summary.average = manual ? app->Settings().manualMPG.manual : 0;
    }
    return true;
}

void OOReport::ReadStateRow(const DB_Query& query, OOStateRow& row, bool withoutRate) const {
    query.GetString(0, row.state);
    if (!withoutRate) {
        row.rate = Number(query, 5);
        std::string flag;
        if (!query.IsNull(6)) query.GetString(6, flag);
        row.surcharge = flag == "Y";
        flag.clear();
        if (!query.IsNull(7)) query.GetString(7, flag);
        row.toll = flag == "Y";
    }
    const double total = Number(query, 1);
    row.taxable = Number(query, 2);
    row.loaded = Number(query, 3);
    row.taxPaid = Number(query, 4);
    row.unloaded = total - row.loaded;
}

void OOReport::ComputeStateRow(OOStateRow& row, double average) const {
    if (!countriesRead_) {
        // Kept only when read whole: a read that fails, or breaks off, leaves this row as read and the next row
        // reads again.
        DB_Query query;
        query.SetTable("Jurisdictions");
        query.SetColumns("Abbreviation, Country");
        if (!query.RunSelect()) return;
        std::unordered_map<std::string, std::string> countries;
        std::string abbreviation, country;
        while (query.FetchNext()) {
            query.GetString(0, abbreviation);
            country.clear();
            if (!query.IsNull(1)) query.GetString(1, country);
            countries[abbreviation] = country;
        }
        const bool broken = query.FetchFailed();
        query.CloseTable();
        if (broken) return;
        countries_ = std::move(countries);
        countriesRead_ = true;
    }
    const auto found = countries_.find(row.state.substr(0, 2));
    const std::string country = found == countries_.end() ? std::string() : found->second;
    if (kilometres) {
        row.taxable = ConvertDistance(row.taxable, 'M', 'K');
        row.loaded = ConvertDistance(row.loaded, 'M', 'K');
        row.unloaded = ConvertDistance(row.unloaded, 'M', 'K');
    }
    if (liters) row.taxPaid = ConvertVolume(row.taxPaid, 'G', 'L', false);
    row.loaded = RoundDecimal(row.loaded, 0);
    row.unloaded = RoundDecimal(row.unloaded, 0);
    row.taxable = RoundDecimal(row.taxable, 0);
    row.taxPaid = row.surcharge ? 0 : RoundDecimal(row.taxPaid, 0);
    if (average != 0) row.calculated = RoundDecimal(row.taxable / average, 0);
    // The rate per US gallon in US dollars becomes a rate per the report's own volume unit in its currency.
    if (canadianDollars) {
        row.rate = liters ? ConvertFuelPrice(row.rate, 'U', 'C', conversionRate, country)
                          : ConvertCurrency(row.rate, 'U', 'C', conversionRate);
    } else if (liters) {
        row.rate = row.rate / kLitresPerGallon;
    }
    row.rate = RoundDecimal(row.rate, 4);
    row.net = row.calculated - row.taxPaid;
    row.fuelTax = RoundDecimal(row.net * row.rate, 2);
    row.total = row.fuelTax + row.mileageTax;
}

void OOReport::AddMileageTax(OOStateRow& row, const std::string& unit) const {
    if (!mileageRead_) {
        // New York's rows one by one; elsewhere the distance summed per unit, jurisdiction and rate. Kept only when
        // both reads are whole: a read that fails, or breaks off, adds nothing to this row and the next row reads
        // both again (never New York's rows twice).
        std::map<std::pair<std::string, std::string>, std::vector<std::pair<double, double>>> mileage;
        for (const bool newYork : {true, false}) {
            DB_Query query;
            query.SetTable("WDTaxData");
            if (newYork) {
                query.SetColumns("UnitID, State, Rate, Miles");
                query.SetWhere("State='NY'");
            } else {
                query.SetColumns("UnitID, State, Rate, SUM(WDTaxData.Miles)");
                query.SetWhere("State<>'NY'");
                query.SetGroupBy("UnitID, State, Rate");
            }
            if (!query.RunSelect()) return;
            std::string id, state;
            while (query.FetchNext()) {
                query.GetString(0, id);
                state.clear();
                if (!query.IsNull(1)) query.GetString(1, state);
                mileage[{id, state}].emplace_back(Number(query, 2), Number(query, 3));
            }
            const bool broken = query.FetchFailed();
            query.CloseTable();
            if (broken) return;
        }
        mileage_ = std::move(mileage);
        mileageRead_ = true;
    }
    const auto found = mileage_.find({unit, row.state});
    if (found == mileage_.end()) return;
    for (auto [rate, distance] : found->second) {
        if (kilometres) {
            distance = ConvertDistance(distance, 'M', 'K');
            rate /= kKilometresPerMile;
        }
        if (canadianDollars) rate = ConvertCurrency(rate, 'U', 'C', conversionRate);
        distance = RoundDecimal(distance, 0);
        row.mileageTax += RoundDecimal(distance * rate, 2);
    }
}

void OOReport::WriteHeadings(DV_Report& part) const {
    RPT_Report& headings = part.ColumnHeadings();
    headings.AddRow(reports::Text(260));
    headings.AddRow("\t" + distanceName + "\t" + distanceName + "\t" + distanceName + "\t" + fuelName + "\t" + fuelName +
                    reports::Text(261));
    headings.AddRow(reports::Text(262) + fuelName + "\t" + currencyName + "\t" + currencyName + "\t" + currencyName);
    headings.SetRowStyle("BottomLine", headings.GetRowCount() - 1);
}

void OOReport::WriteUnitHeading(DV_Report& part, const std::string& owner, const std::string& unit,
                                const OOUnitSummary& summary) const {
    char average[32];
    std::snprintf(average, sizeof average, "%6.4f", summary.average);
    part.AddRow("Owner: " + owner + " \tUnit: " + unit + " \tTotal " + distanceName + "\t" + F(summary.distance) +
                "\tTotal " + fuelName + "\t" + F(summary.fuel) + "\tAverage " + averageName + "\t= " + average);
    const std::uint32_t row = part.GetRowCount() - 1;
    part.SetRowStyle("BottomLine", row);
    const char* styles[] = {"ColUnitOO", "ColUnitOO", "ColDPFOO", "lIntOO",
                            "ColDPFOO",  "lIntOO",    "ColDPFOO", "ColFuelTypeOO"};
    for (unsigned cell = 0; cell < 8; ++cell) part.SetCellStyle(styles[cell], row, cell);
}

void OOReport::WriteStateRow(DV_Report& part, const OOStateRow& row) const {
    if (row.surcharge) {
        std::string text = row.state + "-S/C\t\t\t\t";
        AppendFixed(text, row.calculated);
        text += "\t\t";
        AppendFixed(text, row.calculated);
        text += '\t';
        AppendFixed(text, row.fuelTax);
        text += "\t\t";
        AppendFixed(text, row.fuelTax);
        part.AddRow(text);
        return;
    }
    part.AddRow(FixedRow(row.state, {row.taxable, row.loaded, row.unloaded, row.calculated, row.taxPaid, row.net,
                                     row.fuelTax, row.mileageTax, row.total}));
}

void OOReport::WriteTotal(DV_Report& part, int textId, const OOStateRow& t) const {
    if (part.GetRowCount() > 0) part.SetRowStyle("BottomLine", part.GetRowCount() - 1);
    const char* label = textId == 273 ? "UNIT TOTAL" : textId == 275 ? "OWNER TOTAL" : "GRAND TOTAL";
    part.AddRow(FixedRow(label, {t.taxable, t.loaded, t.unloaded, t.calculated, t.taxPaid, t.net, t.fuelTax,
                                 t.mileageTax, t.total}));
    const std::uint32_t row = part.GetRowCount() - 1;
    part.SetRowStyle("total+-", row);
    part.SetCellStyle("ColUnitOO", row, 0);
    for (unsigned cell = 1; cell <= 4; ++cell) part.SetCellStyle("bIntOO", row, cell);
}

void OOReport::WriteUnitTotal(DV_Report& part, const OOStateRow& totals) const { WriteTotal(part, 273, totals); }
void OOReport::WriteOwnerTotal(DV_Report& part, const OOStateRow& totals) const { WriteTotal(part, 275, totals); }
void OOReport::WriteGrandTotal(DV_Report& part, const OOStateRow& totals) const { WriteTotal(part, 277, totals); }

void OOReport::FinishColumns(DV_Report& part) const {
    const unsigned widths[] = {10, 9, 11, 11, 9, 9, 9, 11};
    for (unsigned column = 0; column < 8; ++column) DV_Report::SizeColumn(part, column, widths[column], true);
    const char* body[] = {"ColJurisAbbrevOO", "intOO", "intOO", "intOO", "intOO",
                          "intOO", "intOO", "ColPlusMinusOO", "ColPlusMinusOO", "ColPlusMinusOO"};
    const char* heading[] = {"ColJurisAbbrevOO", "ColDistOO", "ColDistOO", "ColDistOO", "ColFuelOO",
                             "ColFuelOO", "ColFuelOO", "ColPlusMinusOO", "ColPlusMinusOO", "ColPlusMinusOO"};
    for (unsigned column = 0; column < 10; ++column) {
        part.SetColumnStyle(body[column], column);
        part.ColumnHeadings().SetColumnStyle(heading[column], column);
    }
}

void OOReport::Generate() {
    const bool details = Ask("Generate details for each unit?");
    const bool ownerPages = Ask("Start every owner on a new page?");
    const std::string stateRestriction = FirstSelected("SelectedStates", "Jurisdiction", !jurisdictions.empty());
    try {
        const std::string none;
        TaxDataBase period(none, fromDate, LastDay(), "TaxRates", none, none, true);
        rateYear_ = period.RateYear();
        rateQuarter_ = period.RateQuarter();
    } catch (const xmsg& error) {
        ShowErrorText(error.what());
        return;
    }
    // The period's own rates not yet entered (a quarter after the last matrix), the report takes an earlier
    // quarter's: the user is told which, rather than shown old rates as the period's.
    const std::string end = platform::sql::NormalizeDateTime(LastDay()).value_or(LastDay());
    if (const int year = YearOfDate(end), quarter = QuarterOfDate(end); rateYear_ != year || rateQuarter_ != quarter)
        ShowWarningText("There are no tax rates for " + QuarterOfYearText(quarter, year) + ": the report uses those of " +
                        QuarterOfYearText(rateQuarter_, rateYear_) + ".");
    conversionRate = ConversionRateAtOrBefore(rateQuarter_, rateYear_);
    if (canadianDollars)
        if (const std::string notice =
                ExchangeRateStandInNotice(rateQuarter_, rateYear_, "the report converts its rates");
            !notice.empty())
            ShowWarningText(notice);

    // The owner-operator base comes straight to the report, without a table in between.
    std::vector<OOTaxRow> base;
    // The weight-distance table starts empty: rows left of an earlier run would be counted twice.
    if (!PrepareTaxWorkTables() || !EmptyTaxWorkTable("WDTaxData") || !BuildTaxData(&base) ||
        !BuildWeightDistanceData()) {
        success = false;
        return;
    }
    WriteHeadings(*this);

    const std::string wdList = WeightDistanceList(rateYear_);

    // The rates of the rate period per fuel type and jurisdiction, the plain rate before the surcharge.
    using Rates = std::vector<std::pair<double, bool>>;
    std::unordered_map<std::string, std::unordered_map<std::string, Rates>> rates;
    bool ratesRead = false;
    {
        DB_Query query;
        query.SetTable("TaxRates JOIN FuelTypes ON TaxRates.FuelAbbrev=FuelTypes.Abbreviation");
        query.SetColumns("FuelTypes.Name, TaxRates.Jurisdiction, TaxRates.TaxRate, TaxRates.Surcharge");
        query.SetWhere("TaxRates.Year=" + std::to_string(rateYear_) +
                       " and TaxRates.Quarter=" + std::to_string(rateQuarter_));
        ratesRead = query.RunSelect();
        std::string fuel, state, surcharge;
        while (ratesRead && query.FetchNext()) {
            query.GetString(0, fuel);
            query.GetString(1, state);
            query.GetString(3, surcharge);
            rates[fuel][state].emplace_back(Number(query, 2), surcharge == "Y");
        }
        // Rates read in part would leave a jurisdiction out of the units' rows and totals: they count as not read.
        if (ratesRead && query.FetchFailed()) ratesRead = false;
        query.CloseTable();
        for (auto& [fuel, states] : rates) {
            for (auto& [state, list] : states) {
                std::stable_sort(list.begin(), list.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
            }
        }
    }

    // Every unit's rows of the base: the unit's whole distance and taxable fuel from all of them, its jurisdiction
    // rows from those within the report's jurisdiction (Quebec and Newfoundland under both codes). The sums come
    // from this run's base also when the rates cannot be read: the work table may hold another report's rows.
    std::unordered_map<std::string, std::vector<OOStateRow>> figures;
    const bool statesRead = ratesRead;
    unitSums_.clear();
    {
        const std::string old(OldJurisdictionCode(stateRestriction));
        for (const OOTaxRow& found : base) {
            auto& sums = unitSums_[found.unit];
            sums.first += found.totalMiles.value_or(0);
            sums.second += found.taxableGallons.value_or(0);
            if (!statesRead) continue;
            if (!stateRestriction.empty() && found.state != stateRestriction && found.state != old) continue;
            OOStateRow row;
            row.state = found.state;
            row.toll = found.toll;
            row.taxable = found.taxableMiles.value_or(0);
            row.loaded = found.loadedMiles.value_or(0);
            row.taxPaid = found.taxPaidGallons.value_or(0);
            row.unloaded = found.totalMiles.value_or(0) - row.loaded;
            figures[found.unit].push_back(std::move(row));
        }
        unitSumsRead_ = true;
    }

    DB_Query unitsQuery;
    unitsQuery.SetTable("Units");
    unitsQuery.SetColumns("DISTINCT ID, Driver, FuelType");
    unitsQuery.SetOrderBy("Driver, ID");
    if (!unitsQuery.RunSelect()) return;

    DV_Report* current = this;
    int part = 1;
    std::string previousOwner;
    bool firstUnit = true;
    OOStateRow ownerTotals, grandTotals;
    std::string owner, unit, fuelType;
    while (unitsQuery.FetchNext()) {
        if (current->GetRowCount() >= 16100) {
            FinishColumns(*current);
            ++part;
            // A continuation part takes the first part's settings as they are, without reading them again.
            auto* next = new DV_Report(*this, part);
            current->next = next;
            current = next;
            WriteHeadings(*current);
        }
        owner.clear();
        fuelType.clear();
        unitsQuery.GetString(0, unit);
        if (!unitsQuery.IsNull(1)) unitsQuery.GetString(1, owner);
        const bool fuelKnown = !unitsQuery.IsNull(2);
        if (fuelKnown) unitsQuery.GetString(2, fuelType);
        OOStateRow unitTotals;
        OOUnitSummary summary;
        if (!GetUnitTotals(unit, summary, false)) continue;
        if (!firstUnit) {
            if (owner != previousOwner) {
                current->AddRow("");
                current->AddRow("Owner: " + previousOwner);
                current->SetCellStyle("ColUnitOO", current->GetRowCount() - 1, 0);
                WriteOwnerTotal(*current, ownerTotals);
                ClearTotals(ownerTotals);
                if (ownerPages) current->AddPageBreak(static_cast<std::int32_t>(current->GetRowCount()));
            }
            if (unitPageBreak) {
                current->AddPageBreak(static_cast<std::int32_t>(current->GetRowCount()));
            } else {
                current->AddRow("");
            }
        }
        firstUnit = false;
        WriteUnitHeading(*current, owner, unit, summary);

        // The unit's rows of the rate period: one per rate of its fuel type in the jurisdiction (a surcharge rate
        // gives a second row), in the order of jurisdiction, surcharge and toll flag; the old codes of Quebec and
        // Newfoundland are counted in one row with the current ones.
        if (!statesRead) continue;
        std::vector<OOStateRow> unitRows;
        const auto rowsOfUnit = figures.find(unit);
        const auto ratesOfFuel = fuelKnown ? rates.find(fuelType) : rates.end();
        if (rowsOfUnit != figures.end() && ratesOfFuel != rates.end()) {
            for (const OOStateRow& found : rowsOfUnit->second) {
                // Quebec's and Newfoundland's rates may be kept under one of their two codes only (today's, as
                // the shipped rates are): a row under the other code takes them, so that its distance and fuel
                // count in the jurisdiction's one row, as the return counts them under today's code.
                auto rated = ratesOfFuel->second.find(found.state);
                if (rated == ratesOfFuel->second.end()) {
                    if (const std::string other(OtherJurisdictionCode(found.state)); !other.empty())
                        rated = ratesOfFuel->second.find(other);
                }
                if (rated == ratesOfFuel->second.end()) continue;
                for (const auto& [rate, surcharge] : rated->second) {
                    OOStateRow& row = unitRows.emplace_back(found);
                    row.rate = rate;
                    row.surcharge = surcharge;
                }
            }
            std::stable_sort(unitRows.begin(), unitRows.end(), [](const OOStateRow& a, const OOStateRow& b) {
                if (a.state != b.state) return a.state < b.state;
                if (a.surcharge != b.surcharge) return b.surcharge;
                return !a.toll && b.toll;
            });
        }
        std::array<bool, kOldJurisdictionCodes.size()> mergedInto{};  // per old code: rows merged into today's
        for (OOStateRow row : unitRows) {
            bool skip = false;
            for (std::size_t i = 0; i < kOldJurisdictionCodes.size(); ++i) {
                const std::string_view old = kOldJurisdictionCodes[i].first, now = kOldJurisdictionCodes[i].second;
                bool& merged = mergedInto[i];
                if (row.state == now && merged) skip = true;
                if (row.state != old) continue;
                row.state = now;
                // Every row of the current code holds the same figures (its rates differ): a surcharge row of the
                // old code takes them also when the current code has no surcharge rate.
                for (const OOStateRow& other : unitRows) {
                    if (other.state != now) continue;
                    row.unloaded += other.unloaded;
                    row.loaded += other.loaded;
                    row.taxable += other.taxable;
                    row.taxPaid += other.taxPaid;
                    merged = true;
                    break;
                }
            }
            if (skip) continue;
            if (row.state == "NY" && row.toll) row.state = "NY-Tolls";
            if (!row.surcharge && !row.toll && row.state.size() == 2 && wdList.find(row.state) != std::string::npos) {
                AddMileageTax(row, unit);
            }
            ComputeStateRow(row, summary.average);
            if (row.state == "NY") row.state = "NY-NonTolls";
            if (details && !(row.surcharge && row.state == "GA")) WriteStateRow(*current, row);
            Accumulate(unitTotals, row);
            Accumulate(ownerTotals, row);
            Accumulate(grandTotals, row);
        }
        WriteUnitTotal(*current, unitTotals);
        previousOwner = owner;
    }
    // The units after a read that broke off are not in the owner's or the report's sums: no closing totals then.
    const bool unitsBroken = unitsQuery.FetchFailed();
    unitsQuery.CloseTable();
    if (!firstUnit && !unitsBroken) {
        current->AddRow("");
        current->AddRow("Owner: " + previousOwner);
        current->SetCellStyle("ColUnitOO", current->GetRowCount() - 1, 0);
        WriteOwnerTotal(*current, ownerTotals);
        current->AddRow("");
        WriteGrandTotal(*current, grandTotals);
    }
    FinishColumns(*current);
}
