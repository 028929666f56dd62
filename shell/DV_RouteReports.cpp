#include "shell/DV_RouteReports.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_Query.h"
#include "foundation/report/RPT_RWFStyle.h"
#include "foundation/report/RPT_RptWFtrs.h"
#include "foundation/report/RPT_StyleList.h"
#include "foundation/util/JurisdictionCodes.h"
#include "resources/StringTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_TKVServer.h"
#include "shell/MainWinMDIClient.h"

#include <array>
#include <vector>

namespace {

constexpr std::int32_t kDetailedReport = 0;

struct ColumnLayout {
    std::uint32_t width;
    const char* style;
};

void AddHeadingRow(RPT_RptWFtrs& report, int stringId) {
    report.ColumnHeadings().AddRow(std::string(resources::LoadStringText(stringId).value_or("")));
}

// Widths (exactly, in characters) and styles on the body and the heading section.
void LayColumns(RPT_RptWFtrs& report, const std::vector<ColumnLayout>& columns) {
    for (std::uint32_t c = 0; c < columns.size(); ++c) {
        report.SetColumnWidth(c, columns[c].width);
        report.SetColumnStyle(columns[c].style, c);
        report.ColumnHeadings().SetColumnWidth(c, columns[c].width);
        report.ColumnHeadings().SetColumnStyle(columns[c].style, c);
    }
}

void MarkLastHeadingRow(RPT_RptWFtrs& report) {
    const auto rows = report.ColumnHeadings().GetRowCount();
    if (rows > 0)
        report.ColumnHeadings().SetRowStyle("BottomLine", rows - 1);
}

// A report of the program's styles whose title is the caption of its window.
std::unique_ptr<RPT_RptWFtrs> NewReport() {
    return std::make_unique<RPT_RptWFtrs>(&RouteReportStyles());
}

void Show(std::unique_ptr<RPT_RptWFtrs> report, const std::string& title) {
    DV_Application* app = DV_Application::Instance();
    if (!report || !app || !app->GetMDIClient())
        return;
    std::vector<std::unique_ptr<RPT_RptWFtrs>> parts;
    parts.push_back(std::move(report));
    app->GetMDIClient()->OpenReportWindows(std::move(parts), title);
}

const char* const kDetailedTitle = "TRAKVEL Detailed Route Report";

std::string JurisdictionTitle() {
    return std::string(resources::LoadStringText(65).value_or("List of Jurisdictions"));
}

} // namespace

RPT_StyleList& RouteReportStyles() {
    static RPT_StyleList* list = [] {
        auto* styles = new RPT_StyleList();
        auto add = [styles](const char* name, std::uint32_t align, std::uint32_t borders = 0,
                            const char* format = nullptr) {
            styles->Add(std::make_unique<RPT_RWFStyle>(name, nullptr, align, borders, format ? RPT_Text(format) : RPT_Text(std::nullopt)));
        };
        add("BottomLine", 0, RPT_BorderThin | RPT_BorderBottom);
        add("ColUnit", RPT_AlignLeft);
        add("ColDist", RPT_AlignRight, 0, "#,##0");
        // Hours and minutes of driving, never a time of day (the sheet reads "4:27" as a time).
        add("ColTime", RPT_AlignRight, 0, "h:mm");
        add("ColDollars", RPT_AlignRight, 0, "#,##0.00");
        add("ColJurisAbbrev", RPT_AlignLeft);
        add("ColJurisName", RPT_AlignLeft);
        return styles;
    }();
    return *list;
}

std::unique_ptr<RPT_RptWFtrs> BuildDetailedRouteReport(const std::string&, const std::string&) {
    DV_Application* app = DV_Application::Instance();
    DV_TKVServer* server = app ? app->TKVServer() : nullptr;
    const std::int32_t trip = server ? app->GetTKVTrip() : 0;
    if (trip == 0)
        return nullptr;
    auto report = NewReport();
    AddHeadingRow(*report, 62);
    AddHeadingRow(*report, 63);
    MarkLastHeadingRow(*report);
    // The count is asked again before each line, as the server may change it.
    for (std::int32_t line = 0; line < server->TKVSNumRptLines(trip, kDetailedReport); ++line) {
        std::array<char, 256> buffer{};
        server->TKVSGetRptLine(trip, kDetailedReport, line, buffer.data(), std::int32_t(buffer.size()));
        buffer.back() = '\0';
        report->AddRow(std::string(buffer.data()));
    }
    LayColumns(*report, {{5, "ColUnit"},
                         {2, "ColUnit"},
                         {2, "ColUnit"},
                         {9, "ColUnit"},
                         {6, "ColDist"},
                         {6, "ColTime"},
                         {2, "ColUnit"},
                         {15, "ColUnit"},
                         {6, "ColDist"},
                         {6, "ColTime"},
                         {6, "ColDist"},
                         {6, "ColTime"},
                         {6, "ColDollars"}});
    return report;
}

std::unique_ptr<RPT_RptWFtrs> BuildJurisdictionList() {
    if (!DV_Application::Instance())
        return nullptr;
    auto report = NewReport();
    AddHeadingRow(*report, 66);
    MarkLastHeadingRow(*report);
    std::string where;
    for (const auto& pair : kOldJurisdictionCodes)
        DB_Query::AddCondition(where, "Abbreviation", std::string(pair.first), nullptr, nullptr, "!=", "and");
    DB_Query q("Jurisdictions", "*", where.c_str(), nullptr, nullptr, "Name");
    if (!q.RunSelect())
        return nullptr;
    std::string abbreviation, name;
    while (q.FetchNext()) {
        q.GetString("Abbreviation", abbreviation);
        q.GetString("Name", name);
        report->AddRow(abbreviation + "\t" + name);
    }
    // A fetch that failed is no end of the list: a list missing some jurisdictions is not shown as the whole.
    const bool readAll = DBSqlCode() >= 0;
    q.CloseTable();
    if (!readAll)
        return nullptr;
    LayColumns(*report, {{5, "ColJurisAbbrev"}, {25, "ColJurisName"}});
    return report;
}

void ShowDetailedRouteReport(const std::string& tripNumber, const std::string& unitId) {
    Show(BuildDetailedRouteReport(tripNumber, unitId), kDetailedTitle);
}

void ShowJurisdictionList() {
    Show(BuildJurisdictionList(), JurisdictionTitle());
}
