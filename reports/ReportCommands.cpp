#include "reports/ReportCommands.h"

#include "foundation/report/RPT_Win.h"
#include "reports/DV_Report.h"
#include "reports/DV_ReportDialog.h"
#include "shell/DV_Application.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_TextViewer.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"

#include <filesystem>

namespace {

// Before the report selection sheet: "readme.txt" of the program's working folder, when there is one, in the text
// viewer, waited for.
void ShowReportsReadme(DV_Application& app, QWidget& owner) {
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::current_path(ec) / "readme.txt";
    if (ec || !std::filesystem::is_regular_file(file, ec)) return;
    DV_TextViewer(app.Settings().editorCommand, DV_TextViewer::ReadOnlyWindow(&owner)).ShowAndWait(file.string());
}

} // namespace

DV_CommandModule ReportCommandModule() {
    return [](DV_Application& app, DV_MainWindow& window, MainWinMDIClient&) -> std::shared_ptr<void> {
        window.Commands().Add(cm::kReports, [&app, &window] {
            ShowReportsReadme(app, window);
            DV_ReportDialog dialog(&window, DV_ReportDialog::kResourceId, DV_ReportDialog::kResourceId);
            dialog.Execute();
        }, [&app](platform::CommandState& s) { s.enabled = app.CommandsEnabled(); });
        return nullptr;
    };
}

bool ApplyReportFont(DV_Application& app, const RPT_LogFont& font) {
    if (!app.SetReportFont(font)) return false;
    // A report without a code, built only to apply the style sheet in the new font.
    DV_Report restyle(nullptr, 1);
    DV_Report::BuildStyleSheet(restyle, font.faceName, font.height);
    if (MainWinMDIClient* client = app.GetMDIClient()) {
        for (MainWinMDIChild* child : client->ReportChildren()) {
            if (RPT_Win* win = child->GetRptWin()) win->Fill();
        }
    }
    return true;
}

bool OpenArchiveHistory() {
    const DV_Application* app = DV_Application::Instance();
    MainWinMDIClient* client = app != nullptr ? app->GetMDIClient() : nullptr;
    auto report = std::make_unique<DV_Report>("ARC", 1);
    report->Generate();
    if (!report->success || client == nullptr) {
        report->DeleteNextParts();
        return false;
    }
    const std::string title = report->title;
    return !client->OpenReportWindows(report.release()->TakeParts(), title, "ARC").empty();
}
