/*
 * Runs each report under a matrix of option combinations and keeps the text, rows, headings and
 * boxes that come out, separately for each database engine. Outcomes drives it: it fills one
 * database with the fixtures, then takes the cases from OptionCases in turn, sets the stored
 * options and calls Generate. The options reach a report through the SelectionOptions and Selected
 * tables, not as arguments, so a case must be reset, given its fleet and then its own assignments
 * before the report is built. Results are cached by engine, and later callers get the map of the
 * first run.
 */
#include "reports/ReportOptionsMatrix.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/report/RPT_SheetFill.h"
#include "foundation/report/RPT_TextExport.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "platform/window/Application.h"
#include "platform/window/Dialog.h"
#include "platform/window/ModalScript.h"
#include "reports/DV_Report.h"
#include "reports/OOReport.h"
#include "reports/OUReport.h"
#include "reports/ReportFixture.h"

#include <QDialog>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

namespace reports::test {
namespace {

// What the selection pages offer each report: its shipped sort, the sort options the Miscellaneous page enables,
// and as letters the other options its pages enable: f the selected fleet, u selected units, t selected trailers,
// p selected trips, j a selected jurisdiction, d kilometres, v litres, c Canadian dollars, b a new page per unit,
// r a range of dates or none (beside the tax period), q the tax period alone.
struct ReportRules {
    const char* code;
    const char* shippedSort;
    // Includes the shipped sort; both are empty for a report without a choice of sort.
    std::vector<const char*> sorts;
    std::string offers;
    bool Offers(char option) const { return offers.find(option) != std::string::npos; }
};

// The order of the rows is the order in which the cases are built and run.
const std::vector<ReportRules>& Rules() {
    static const std::vector<ReportRules> rules{
        {"TXD", "JUR", {"JUR"}, "fupdvcr"},
        {"JSM", "JUR", {"JUR"}, "fudvcr"},
        {"TSM", "DTE", {"DTE", "TRP", "UNT"}, "fupdvcr"},
        {"TDT", "DTE", {"DTE", "TRP", "UNT"}, "fupjdvcr"},
        {"FDT", "DTE", {"DTE", "TRP", "UNT"}, "fupdvcr"},
        {"EQP", "UNT", {"UNT"}, "fudvcr"},
        {"EQI", "UNT", {"UNT"}, "f"},
        {"TRA", "", {}, "fujr"},
        {"TCN", "DTE", {"DTE", "TRP", "UNT"}, "updvcr"},
        {"FPS", "DTE", {"DTE", "TRP", "UNT"}, "fupjdvcr"},
        {"BFU", "DTE", {"DTE", "TRP", "UNT"}, "fupjdvcr"},
        {"FCN", "TRP", {"TRP", "UNT", "JUR"}, "updvcr"},
        {"TPM", "DTE", {"DTE", "TRP", "UNT", "JUR"}, "fujdvcr"},
        {"JTR", "JUR", {"JUR"}, "fujdvcr"},
        {"JTL", "", {}, "tpjdvcr"},
        {"WDT", "UNT", {"UNT"}, "fupjdcr"},
        {"IRP", "JUR", {"JUR"}, "fujdbr"},
        {"PEI", "", {}, "fupdvcr"},
        {"UHY", "DTE", {"DTE", "UNT"}, "fur"},
        {"LAT", "", {}, "dvq"},
        {"TRO", "UNT", {"UNT"}, "fupdr"},
        {"IJC", "", {}, "q"},
        {"OOR", "UNT", {"UNT"}, "fupjdvcbr"},
        {"OVU", "UNT", {"UNT"}, "fudvcr"},
        {"ARC", "", {}, ""},
    };
    return rules;
}

// A failed statement throws with its message and the SQL, so no report runs on a half-prepared
// database. The fixtures receive this function to run their own statements.
void Run(const std::string& sql) {
    platform::sql::Result r = gDatabase.Connection()->ExecuteScript(sql);
    if (r.IsError())
        throw std::runtime_error(r.message + "\n" + sql);
}

// Cuts a row at its tabs and keeps empty cells. An empty row gives no cells.
std::vector<std::string> Split(const std::string& row) {
    std::vector<std::string> cells;
    std::stringstream in(row);
    std::string cell;
    while (std::getline(in, cell, '\t'))
        cells.push_back(cell);
    // getline reports nothing after a final tab, so the last empty cell is added here: "A", tab,
    // tab gives "A" and "" from the loop and a third, empty cell from this line.
    if (!row.empty() && row.back() == '\t')
        cells.emplace_back();
    return cells;
}

// The base selection of a code, with every restriction list filled but none switched on.
void ResetOptions(const std::string& code, const std::string& sort) {
    // Writes every option the cases change, so nothing a previous case or a report's dialog stored
    // carries over. Code and sort go into the SQL unquoted and come from the Rules table.
    Run("update SelectionOptions set RestrictByDate='Q', TaxQuarter=2, TaxYear=2026, FromDate=NULL, ToDate=NULL, "
        "RestrictByFleets='N', RestrictByUnits='N', RestrictByTrailers='N', RestrictByTrips='N', "
        "RestrictByJuris='N', UnitPageBreak='N', SortCode='" +
        sort +
        "', DistUnitsReport='M', "
        "FuelUnitsReport='G', CurrencyUnitsRpt='US', Mileage=100, LateData1='Y', LateData2='Y', LateData3='Y' "
        "where SelectionCode='" +
        code + "'");
}

// The fleet chosen: North with its sub-fleets, or another fleet (its name quoted) without any.
void ChooseFleet(const std::string& code, const std::string& fleet) {
    const std::string c = "'" + code + "'";
    // The list of the previous case is removed first; otherwise a case on North would still hold
    // the fleet of the case before it.
    Run("delete from SelectedFleets where SelectionCode=" + c);
    if (fleet.empty()) {
        Run("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values (" + c + ", 'North', 'Y'), (" + c +
            ", 'NorthEast', 'N'), (" + c + ", 'NorthDeep', 'N')");
    } else {
        std::string quoted;
        // Doubles each apostrophe for the SQL literal, so Côté's becomes Côté''s; other bytes,
        // those of accented letters included, pass unchanged.
        for (char ch : fleet)
            quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
        Run("insert into SelectedFleets (SelectionCode, FleetID, MainFleet) values (" + c + ", '" + quoted + "', 'Y')");
    }
}

// Runs once per code, since no case changes these lists; the RestrictBy flags decide whether a
// report uses them. The doubled apostrophe stores the unit as O'NEIL.
void InsertSelections(const std::string& code) {
    const std::string c = "'" + code + "'";
    Run("insert into SelectedUnits (SelectionCode, UnitID) values (" + c + ", 'U1'), (" + c + ", 'O''NEIL')");
    Run("insert into SelectedTrailers (SelectionCode, TrailerNumber) values (" + c + ", 'TR2')");
    Run("insert into SelectedTrips (SelectionCode, TripNumber) values (" + c + ", 'T1'), (" + c + ", 'T3'), (" + c +
        ", 'K1'), (" + c + ", 'C1')");
    Run("insert into SelectedStates (SelectionCode, Jurisdiction) values (" + c + ", 'OH')");
}

// Builds the report from the stored options, answers what it asks, and copies everything wanted
// into the outcome before the report is destroyed.
ReportOutcome Generate(const OptionCase& c) {
    ReportOutcome outcome;
    platform::ScriptedBoxes boxes;
    if (!c.details) {
        // The answers are queued in the order the questions come, so these two lines must keep
        // their places.
        boxes.Answer(platform::BoxAnswer::No); // no details for each unit
        boxes.Answer(platform::BoxAnswer::No); // no new page for each owner
    }
    platform::ScriptedModals modals;
    // The report's own dialog (the odometer threshold, the late data's sections, the Canadian dollar's rate) is
    // answered OK with what it proposes.
    for (int i = 0; i < 3; ++i) {
        // Three are queued for any report, however few it opens; Asked tells below which dialogs
        // came up.
        modals.OnDialog([](QDialog& d) { dynamic_cast<platform::Dialog&>(d).Dispatch(platform::IDOK); });
    }
    std::unique_ptr<DV_Report> report;
    // Two reports have classes of their own; the others share DV_Report and are told apart by
    // their code.
    if (c.code == "OOR") {
        report = std::make_unique<OOReport>(1, "OOR");
    } else if (c.code == "OVU") {
        report = std::make_unique<OUReport>();
    } else {
        report = std::make_unique<DV_Report>(c.code.c_str(), 1);
    }
    // Construction can already fail. Generate is then skipped, but the boxes and the failure are
    // still recorded.
    if (report->success)
        report->Generate();
    gDatabase.CommitWork();
    outcome.success = report->success;
    // Message boxes come first and dialogs after them, so the list does not show how the two were
    // interleaved.
    for (const auto& box : boxes.Shown())
        outcome.boxes.push_back(box.title + ": " + box.text);
    for (const auto& asked : modals.Asked())
        outcome.boxes.push_back("asked " + asked);
    bool first = true;
    // A report can be a chain of parts. Text and rows of all of them are joined in order, and only
    // the count of parts tells that there were several.
    for (const DV_Report* part = report.get(); part != nullptr; part = part->next) {
        ++outcome.parts;
        outcome.text += RPT_TextExport::Text(*part, first);
        // Each part fills a book of its own, which ShownText then reads back together with the
        // part.
        platform::ss::Book sheet;
        RPT_SheetFill::Fill(sheet, *part);
        outcome.shown += RPT_TextExport::ShownText(*part, sheet, first);
        for (unsigned row = 0; row < part->GetRowCount(); ++row)
            outcome.rows.push_back(Split(*part->GetRowText(row)));
        // Headings are taken from the first part only.
        if (first) {
            for (unsigned row = 0; row < part->ColumnHeadings().GetRowCount(); ++row) {
                outcome.headings.push_back(Split(*part->ColumnHeadings().GetRowText(row)));
            }
        }
        first = false;
    }
    // The later parts hang on the first, so they are deleted only after the walk; the unique_ptr
    // holds just the first.
    report->DeleteNextParts();
    return outcome;
}

} // namespace

// Expands each rule into named cases. UHY, with "fur" and the sorts DTE and UNT, gives nine: base,
// Q3, Q2+Q3, no dates, fleet, units, the accented fleet, units+fleet and sort UNT. ARC offers
// nothing and gives base alone. Names must be unique within a code, because code and name form the
// key of the outcomes.
std::vector<OptionCase> OptionCases() {
    std::vector<OptionCase> cases;
    for (const auto& r : Rules()) {
        // Leaves the details flag and the fleet at their defaults; cases that need others are
        // pushed directly.
        auto add = [&](const std::string& name, const std::string& assignments) {
            cases.push_back({r.code, name, assignments});
        };
        add("base", "");
        if (r.Offers('r') || r.Offers('q')) {
            add("Q3", "TaxQuarter=3");
        }
        if (r.Offers('r')) {
            // The same two quarters as a range of dates, 1 April to 30 September, which replaces
            // the tax period as the restriction.
            add("Q2+Q3", "RestrictByDate='D', FromDate='2026-04-01', ToDate='2026-09-30'");
            add("no dates", "RestrictByDate='N'");
        }
        if (r.Offers('f')) {
            add("fleet", "RestrictByFleets='Y'");
        }
        if (r.Offers('u')) {
            add("units", "RestrictByUnits='Y'");
        }
        if (r.Offers('f')) {
            // A fleet named with an accent and an apostrophe, whose one unit counts kilometres.
            cases.push_back({r.code, "fleet Côté's", "RestrictByFleets='Y'", true, "Côté's"});
        }
        if (r.Offers('f') && r.Offers('u')) {
            add("units+fleet", "RestrictByUnits='Y', RestrictByFleets='Y'");
        }
        if (r.Offers('t')) {
            add("trailers", "RestrictByTrailers='Y'");
        }
        if (r.Offers('p')) {
            add("trips", "RestrictByTrips='Y'");
        }
        if (r.Offers('j')) {
            add("jurisdictions", "RestrictByJuris='Y'");
        }
        for (const char* sort : r.sorts) {
            // The shipped sort is what base already runs with, so it gets no case of its own. The
            // std::string makes this a comparison of text and not of pointers.
            if (std::string(sort) != r.shippedSort) {
                add(std::string("sort ") + sort, std::string("SortCode='") + sort + "'");
            }
        }
        if (r.Offers('d')) {
            add("km", "DistUnitsReport='K'");
        }
        if (r.Offers('v')) {
            add("litres", "FuelUnitsReport='L'");
        }
        if (r.Offers('c')) {
            add("CDN", "CurrencyUnitsRpt='CDN'");
        }
        if (r.Offers('d') && r.Offers('c')) {
            add("km+CDN", "DistUnitsReport='K', CurrencyUnitsRpt='CDN'");
        }
        if (r.Offers('b')) {
            add("page break", "UnitPageBreak='Y'");
        }
        // Each case switches two sections off and relies on the reset having set all three to Y.
        if (std::string(r.code) == "LAT") {
            // The late data report's sections, one at a time (its dialog proposes what is stored).
            add("section 1", "LateData2='N', LateData3='N'");
            add("section 2", "LateData1='N', LateData3='N'");
            add("section 3", "LateData1='N', LateData2='N'");
        }
        if (std::string(r.code) == "OOR") {
            // The owner-operator report's summary (no unit details), with the options its figures depend on.
            for (const auto& [name, assignments] :
                 std::vector<std::pair<std::string, std::string>>{{"summary", ""},
                                                                  {"summary+km", "DistUnitsReport='K'"},
                                                                  {"summary+page break", "UnitPageBreak='Y'"}}) {
                // The false makes Generate answer No to the questions about details; "summary"
                // differs from base in that alone.
                cases.push_back({r.code, name, assignments, false});
            }
        }
        // The shipped sort is not skipped here, so for EQP "sort UNT+km" sets the same options as
        // "km".
        for (const char* sort : r.sorts) {
            if (r.Offers('d')) {
                add(std::string("sort ") + sort + "+km", std::string("SortCode='") + sort + "', DistUnitsReport='K'");
            }
            if (r.Offers('b')) {
                add(std::string("sort ") + sort + "+page break",
                    std::string("SortCode='") + sort + "', UnitPageBreak='Y'");
            }
        }
    }
    return cases;
}

const std::map<std::pair<std::string, std::string>, ReportOutcome>& Outcomes(testsupport::Engine engine,
                                                                             std::string* problem) {
    // Both maps live as long as the program, and a std::map does not move its entries, so a
    // returned reference stays valid when another engine is added.
    static std::map<testsupport::Engine, std::map<std::pair<std::string, std::string>, ReportOutcome>> made;
    static std::map<testsupport::Engine, std::string> problems;
    // A failed run is cached too: the next caller gets the same, possibly incomplete, map and the
    // same problem. An empty problem means that none was recorded.
    if (auto found = made.find(engine); found != made.end()) {
        if (problem != nullptr)
            *problem = problems[engine];
        return found->second;
    }
    // The entry is made before anything can fail, which is what keeps a failed engine from being
    // tried again.
    auto& outcomes = made[engine];
    platform::Application::Ensure();
    testsupport::TestDatabase database(engine);
    if (!database.Ready()) {
        problems[engine] = database.Problem();
        if (problem != nullptr)
            *problem = problems[engine];
        return outcomes;
    }
    // The current folder belongs to the whole process, so it is remembered here and put back at
    // the end, after an exception as well.
    const auto previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(database.Folder());
    DBSetMessageLevel(0);
    DBSetEngineLogging(0);
    DBCloseTrace();
    DBResetErrorBoxes();
    database.Configure(gDatabase);
    try {
        if (!gDatabase.OpenDB())
            throw std::runtime_error("the database does not open: " + DBSqlMessage());
        // The fixtures go in once and are shared by all cases; only options and fleets change
        // between them.
        InsertQuarterFixture(Run);
        InsertRulesFixture(Run);
        InsertAwkwardQuarter(Run);
        std::map<std::string, std::string> shippedSort;
        for (const auto& r : Rules()) {
            InsertSelections(r.code);
            shippedSort[r.code] = r.shippedSort;
        }
        gDatabase.CommitWork();
        for (const auto& c : OptionCases()) {
            // The reset must come before the assignments: for TSM's "sort UNT" it writes DTE, and
            // the case then overwrites that with UNT.
            ResetOptions(c.code, shippedSort[c.code]);
            ChooseFleet(c.code, c.fleet);
            if (!c.assignments.empty()) {
                Run("update SelectionOptions set " + c.assignments + " where SelectionCode='" + c.code + "'");
            }
            gDatabase.CommitWork();
            // Stored as soon as it is made, so an exception in a later case ends the run but keeps
            // the outcomes so far.
            outcomes[{c.code, c.name}] = Generate(c);
        }
    } catch (const std::exception& e) {
        // The exception stops here, so the database is still closed and the folder restored below.
        problems[engine] = e.what();
    }
    gDatabase.CloseDB();
    DBResetErrorBoxes();
    std::filesystem::current_path(previousFolder);
    if (problem != nullptr)
        *problem = problems[engine];
    return outcomes;
}

} // namespace reports::test
