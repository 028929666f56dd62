#include "reports/DV_Report.h"

#include "foundation/db/DBHelpers.h"
#include "foundation/util/TVersionRsrc.h"
#include "shell/DV_Application.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The where clause that picks a code's rows of a selection table.
std::string CodeCondition(const char* column, const std::string& code) {
    std::string where;
    DB_Query::MakeCondition(where, column, code);
    return where;
}

// The first blank-separated word of a text ("" when there is none).
std::string FirstWord(const std::string& text) {
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    const auto end = text.find(' ', begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::string Joined(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& item : list) {
        if (!out.empty()) out += ", ";
        out += item;
    }
    return out;
}

// Which sort clause a sort code gives for which reports; the first matching row counts.
struct SortRule {
    const char* sortCode;
    std::vector<const char*> reports;
    std::vector<std::pair<const char*, const char*>> items;  // table, column
};

const std::vector<SortRule>& SortRules() {
    static const std::vector<SortRule> rules{
        {"DTE", {"FDT", "BFU", "FPS"}, {{"TripStops", "StopDate"}}},
        {"DTE", {"TDT"}, {{"Trips", "StartDate"}, {"TripLegs", "TripNumber"}, {"TripLegs", "LegSequence"}}},
        {"DTE", {"TCN", "TSM"}, {{"Trips", "StartDate"}}},
        {"DTE", {"TPM", "FCN"}, {{"TripLegs", "EnterDate"}}},
        {"DTE", {"UHY"}, {{"UnitHistory", "AssignmentDate"}, {"UnitHistory", "UnitID"}}},
        {"UNT", {"FDT", "FPS", "BFU", "TPM", "FCN", "OOR", "TSM"}, {{"Trips", "UnitID"}}},
        {"UNT", {"TCN"}, {{"Trips", "UnitID"}, {"Trips", "Number"}, {"Trips", "StartOdometer"},
                          {"TripLegs", "LegSequence"}}},
        {"UNT", {"EQP"}, {{"TempTripFuel", "UnitID"}}},
        {"UNT", {"TDT"}, {{"Trips", "UnitID"}, {"TripLegs", "TripNumber"}, {"TripLegs", "LegSequence"}}},
        {"UNT", {"WDT", "OVU", "EQI"}, {{"Units", "ID"}}},
        {"UNT", {"TRA"}, {{"Trailers", "Number"}}},
        {"UNT", {"UHY"}, {{"UnitHistory", "UnitID"}, {"UnitHistory", "AssignmentDate"}}},
        {"TRP", {"FDT", "BFU", "FPS"}, {{"TripStops", "TripNumber"}}},
        {"TRP", {"TDT"}, {{"Trips", "Number"}, {"TripLegs", "LegSequence"}}},
        {"TRP", {"TPM", "TSM"}, {{"Trips", "Number"}}},
        {"TRP", {"TCN"}, {{"Trips", "Number"}, {"Trips", "StartOdometer"}, {"TripLegs", "LegSequence"}}},
        {"JUR", {"FDT"}, {{"TripStops", "Jurisdiction"}}},
        {"JUR", {"FCN", "JSM", "JTR", "JTL", "TXD", "IRP", "TPM"}, {{"TripLegs", "Jurisdiction"}}},
    };
    return rules;
}

} // namespace

DV_Report::DV_Report(const char* reportCode, int part)
    : RPT_RptWFtrs(nullptr, std::nullopt),
      code(reportCode ? reportCode : ""),
      catalogue("SelectionTitle", "*"),
      options("SelectionOptions", "*") {
    catalogue.SetWhere(CodeCondition("Code", code));

    {
        DB_Record companyRow("Company", "*");
        if (companyRow.Read()) companyRow.GetString("Name", company_);
    }
    if (!catalogue.Read()) success = false;
    catalogue.GetString("Title", baseTitle_);
    catalogue.CloseTable();
    title = baseTitle_;
    if (part != 1) title += " " + std::to_string(part);

    ReadOptions();
    settingsRead_ = success;

    std::string face = "Arial";
    int points = 8;
    if (const DV_Application* app = DV_Application::Instance()) {
        const RPT_LogFont& font = app->ReportFont().LogFont();
        face = font.faceName;
        points = font.height;
    }
    BuildStyleSheet(*this, face, points);

    WritePageHeader(company_);
    BuildRestrictionText();
    BuildSortClause();
    if (!code.empty() && code != "ARC") WriteTitleBlock();
}

DV_Report::DV_Report(const DV_Report& first, int part)
    : RPT_RptWFtrs(nullptr, std::nullopt),
      success(first.settingsRead_),
      code(first.code),
      title(first.baseTitle_),
      distanceLabel(first.distanceLabel),
      fuelLabel(first.fuelLabel),
      currencyLabel(first.currencyLabel),
      catalogue("SelectionTitle", "*"),
      options("SelectionOptions", "*"),
      fromDate(first.fromDate),
      toDate(first.toDate),
      fleets(first.fleets),
      units(first.units),
      trailers(first.trailers),
      trips(first.trips),
      jurisdictions(first.jurisdictions),
      unitPageBreak(first.unitPageBreak),
      kilometres(first.kilometres),
      liters(first.liters),
      canadianDollars(first.canadianDollars),
      quarter(first.quarter),
      restriction(first.restriction),
      sortClause(first.sortClause),
      distanceUnitCode(first.distanceUnitCode),
      fuelUnitCode(first.fuelUnitCode),
      currencyCode(first.currencyCode),
      company_(first.company_),
      baseTitle_(first.baseTitle_),
      settingsRead_(first.settingsRead_) {
    if (part != 1) title += " " + std::to_string(part);
    std::string face = "Arial";
    int points = 8;
    if (const DV_Application* app = DV_Application::Instance()) {
        const RPT_LogFont& font = app->ReportFont().LogFont();
        face = font.faceName;
        points = font.height;
    }
    BuildStyleSheet(*this, face, points);
    WritePageHeader(company_);
    if (!code.empty() && code != "ARC") WriteTitleBlock();
}

DV_Report::~DV_Report() = default;

std::string DV_Report::Option(const char* column) const {
    std::string value;
    options.GetString(column, value);
    return value;
}

void DV_Report::ReadOptions() {
    unitPageBreak = kilometres = liters = canadianDollars = 0;
    options.SetWhere(CodeCondition("SelectionCode", code));
    optionsRead_ = options.Read();
    if (!optionsRead_) success = false;
    options.CloseTable();

    distanceUnitCode = Option("DistUnitsReport");
    kilometres = !distanceUnitCode.empty() && distanceUnitCode[0] == 'K';
    distanceLabel = kilometres ? "KMs" : "Miles";
    fuelUnitCode = Option("FuelUnitsReport");
    liters = !fuelUnitCode.empty() && fuelUnitCode[0] == 'L';
    fuelLabel = liters ? "Liters" : "Gallons";
    currencyCode = Option("CurrencyUnitsRpt");
    canadianDollars = currencyCode == "CDN";
    currencyLabel = canadianDollars ? "Canadian Dollars" : "US Dollars";
    unitPageBreak = Option("UnitPageBreak") == "Y";

    const std::string byDate = Option("RestrictByDate");
    if (byDate == "N") {
        fromDate = "1900-01-01";
        toDate = "2500-12-31";
    } else if (byDate == "Q") {
        quarter = 1;
        short q = 0, y = 0;
        options.GetShort("TaxQuarter", q);
        options.GetShort("TaxYear", y);
        fromDate = std::to_string(y) + "-" + std::to_string(3 * q - 2) + "-01";
        toDate = std::to_string(y) + "-" + std::to_string(3 * q) + (q == 2 || q == 3 ? "-30" : "-31");
    } else if (byDate == "D") {
        fromDate = Option("FromDate");
        toDate = Option("ToDate");
    } else {
        fromDate.clear();
        toDate.clear();
    }
    toDate = FirstWord(toDate) + " 11:59 pm";

    const std::string byCode = CodeCondition("SelectionCode", code);
    // A list that cannot be read whole would make a report of another selection (an empty unit or fleet list is
    // no restriction at all): the report is not shown then, as when its options are missing.
    bool whole = true;
    if (Restricted("RestrictByTrips")) {
        whole = ReadList("SelectedTrips", "TripNumber", byCode, trips) && whole;
        std::sort(trips.begin(), trips.end());
    }
    if (Restricted("RestrictByJuris")) {
        whole = ReadList("SelectedStates", "Jurisdiction", byCode, jurisdictions) && whole;
    }
    if (Restricted("RestrictByFleets")) {
        std::string main = byCode;
        DB_Query::AddCondition(main, "MainFleet", "Y", nullptr, nullptr, "=", "and");
        std::vector<std::string> chosen;
        whole = ReadList("SelectedFleets", "FleetID", main, chosen) && whole;
        if (!chosen.empty()) fleets.push_back(chosen.front());
        std::string subFleets = byCode;
        DB_Query::AddCondition(subFleets, "MainFleet", "N", nullptr, nullptr, "=", "and");
        whole = ReadList("SelectedFleets", "FleetID", subFleets, fleets) && whole;
    }
    if (Restricted("RestrictByUnits")) whole = ReadList("SelectedUnits", "UnitID", byCode, units) && whole;
    if (Restricted("RestrictByTrailers")) {
        whole = ReadList("SelectedTrailers", "TrailerNumber", byCode, trailers) && whole;
    }
    if (!whole) success = false;
}

bool DV_Report::ReadList(const char* table, const char* column, const std::string& where,
                         std::vector<std::string>& list) {
    DB_Query query(table, column, where.c_str());
    // In the order of the column's values (byte order on both engines, as the file engine reads them by its key):
    // a server reads the rows as they were stored, so the title's unit list, the IRP report's unit and fleet
    // sections and the first chosen fleet would otherwise follow the order of the clerk's picks on one engine only.
    query.SetOrderBy(column);
    if (!query.RunSelect()) return false;
    std::string value;
    while (query.FetchNext()) {
        query.GetString(0, value);
        list.push_back(value);
    }
    const bool whole = !query.FetchFailed();
    query.CloseTable();
    return whole;
}

void DV_Report::BuildRestrictionText() {
    restriction = "dates (between " + fromDate + " and " + toDate + ") ";
    if (Restricted("RestrictByFleets")) restriction += ", fleets";
    if (Restricted("RestrictByUnits")) restriction += ", units: " + Joined(units);
    if (Restricted("RestrictByTrailers")) restriction += ", trailers: " + Joined(trailers);
    if (Restricted("RestrictByTrips")) restriction += ", trips";
    if (Restricted("RestrictByJuris")) restriction += ", jurisdictions";
}

void DV_Report::BuildSortClause() {
    sortClause.clear();
    if (!optionsRead_) return;
    const std::string sortCode = Option("SortCode");
    for (const SortRule& rule : SortRules()) {
        if (sortCode != rule.sortCode) continue;
        if (std::none_of(rule.reports.begin(), rule.reports.end(), [&](const char* r) { return code == r; })) {
            continue;
        }
        for (const auto& [table, column] : rule.items) DB_Query::AddName(sortClause, column, table, ", ");
        return;
    }
}

std::vector<std::string> DV_Report::SortItems(const std::string& clause) {
    std::vector<std::string> items;
    std::size_t at = 0;
    while (at < clause.size()) {
        std::size_t end = clause.find(',', at);
        if (end == std::string::npos) end = clause.size();
        std::string item = clause.substr(at, end - at);
        item.erase(0, item.find_first_not_of(' '));
        if (!item.empty()) items.push_back(std::move(item));
        at = end + 1;
    }
    return items;
}

std::string DV_Report::OrderBy(const char* key) const {
    std::string order;
    for (const std::string& item : SortItems(sortClause)) order += (order.empty() ? "" : ", ") + item + " NULLS FIRST";
    if (key != nullptr && *key != '\0') order += (order.empty() ? "" : ", ") + std::string(key);
    return order;
}

void DV_Report::WritePageHeader(const std::string& company) {
    std::string date, time;
    GetDateString(date, false);
    GetTimeString(time);
    PageHeader().AddRow(company + "   " + title + "   " + date + " @ " + time);
    if (!fleets.empty()) PageHeader().AddRow("Fleet: " + fleets.front());
    // The footer's default style prints the page number with it.
    const std::string version = ProgramProductVersion();
    PageFooter().AddRow(version.empty() ? std::string("TRAKVEL|Dervane") : "TRAKVEL|Dervane " + version);
}

void DV_Report::WriteTitleBlock() {
    Title().AddRow("TRAKVEL|Dervane");
    Title().AddRow("Restrict by " + (restriction.empty() ? std::string("Nothing") : restriction));
    Title().AddRow("Sort by " + (sortClause.empty() ? std::string("Nothing") : sortClause));
    Title().AddRow("Distance in " + distanceLabel);
    Title().AddRow("Fuel in " + fuelLabel);
    Title().AddRow("Currency in " + currencyLabel);
    Title().AddRow("");
}

bool DV_Report::IsFleetSelected(const std::string& fleet) const {
    return fleets.empty() || std::find(fleets.begin(), fleets.end(), fleet) != fleets.end();
}

bool DV_Report::IsJurisdictionSelected(const std::string& abbreviation) const {
    return jurisdictions.empty() ||
           std::find(jurisdictions.begin(), jurisdictions.end(), abbreviation) != jurisdictions.end();
}

void DV_Report::SizeColumn(RPT_Report& report, unsigned column, unsigned width, bool grow) {
    if (column >= report.GetColumnCount()) return;
    const unsigned current = report.GetColumnWidth(column);
    report.SetColumnWidth(column, grow && current >= width ? current + 2 : width);
}

std::vector<std::unique_ptr<RPT_RptWFtrs>> DV_Report::TakeParts() {
    std::vector<std::unique_ptr<RPT_RptWFtrs>> parts;
    DV_Report* part = this;
    while (part != nullptr) {
        DV_Report* following = part->next;
        part->next = nullptr;
        parts.emplace_back(part);
        part = following;
    }
    return parts;
}

void DV_Report::DeleteNextParts() {
    DV_Report* part = next;
    next = nullptr;
    while (part != nullptr) {
        DV_Report* following = part->next;
        part->next = nullptr;
        delete part;
        part = following;
    }
}
