#include "refdata/dbmaint/DV_DbMaintenanceDlg.h"

#include "foundation/util/Messages.h"
#include "platform/os/MessageBox.h"
#include "platform/os/ReplacingFile.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/DV_DbMaintenancePages.h"
#include "refdata/dbmaint/MaintSql.h"
#include "resources/StringTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_TextViewer.h"

#include <QProcess>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

DV_DbMaintenanceDlg::ReportHook& Hook() {
    static DV_DbMaintenanceDlg::ReportHook hook;
    return hook;
}

std::string Text(int id) {
    auto text = resources::LoadStringText(id);
    return text ? std::string(*text) : std::string{};
}

void ShowInViewer(QWidget* owner, const std::string& file) {
    DV_Application* app = DV_Application::Instance();
    DV_TextViewer(app ? app->Settings().editorCommand : std::string{}, DV_TextViewer::ReadOnlyWindow(owner))
        .ShowAndWait(file);
}

} // namespace

DV_DbMaintenanceDlg::DV_DbMaintenanceDlg(QWidget* parent)
    : DB_PropDlg(parent, kResourceId, kResourceId, 1036) {
    folder_ = ArchiveManager::DatabaseFolder(&folderProblem_);
    tab1_ = new DV_DbMntnnceTab1Dlg(this);
    tab2_ = new DV_DbMntnnceTab2Dlg(this);
    tab3_ = new DV_DbMntnnceTab3Dlg(this);
    tab4_ = new DV_DbMntnnceTab4Dlg(this);
    AddPage("Maintenance", tab1_);
    AddPage("Main Data", tab2_);
    AddPage("Archives", tab3_);
    AddPage("Backup", tab4_);
    Commands().Add(kShowLog, [this] { CmShowLog(); });
    Commands().Add(kReport, [this] { CmReport(); });
}

void DV_DbMaintenanceDlg::SetupWindow() {
    DB_PropDlg::SetupWindow();
    // The sheet works without its folder (a server's archives are schemas), but the log and note cannot be kept.
    if (!folderProblem_.empty())
        ShowWarningText(folderProblem_);
    EnableShowLog(false);
    // Every page is made ready at once: the quarter lists set each other's buttons.
    for (int i = 0; i < PageCount(); ++i)
        Page(i)->Create();
}

void DV_DbMaintenanceDlg::TransferData(platform::Transfer direction) {
    DB_PropDlg::TransferData(direction);
    if (direction == platform::Transfer::Set)
        tab4_->LoadReminder();
    else
        SaveReminder();
}

bool DV_DbMaintenanceDlg::SaveReminder() {
    tab4_->StoreReminder();
    if (!SaveAndCommit(&tab4_->Settings()))
        return false;
    tab4_->Saved();
    return true;
}

bool DV_DbMaintenanceDlg::IsModified() { return tab4_->IsModified(); }

void DV_DbMaintenanceDlg::CmUndo() {
    tab4_->Undo();
    DB_PropDlg::CmUndo();
}

void DV_DbMaintenanceDlg::SetReportHook(ReportHook hook) { Hook() = std::move(hook); }

bool& DV_DbMaintenanceDlg::QuarterListsStale() {
    static bool stale = false;
    return stale;
}

void DV_DbMaintenanceDlg::EnableShowLog(bool enable) { EnableControl(kShowLog, enable); }
void DV_DbMaintenanceDlg::EnableReport(bool enable) { EnableControl(kReport, enable); }

void DV_DbMaintenanceDlg::CmShowLog() {
    const std::string log = (fs::path(folder_) / "ARCHIVE.LOG").string();
    // The settings' viewer runs beside the sheet (no shell; the path is its one argument); without one, or when
    // it cannot be started, the program's own window shows the log.
    DV_Application* app = DV_Application::Instance();
    const std::string editor = app ? app->Settings().editorCommand : std::string{};
    if (!editor.empty() &&
        QProcess::startDetached(QString::fromStdString(editor),
                                {QString::fromStdString(DV_TextViewer::EditorArgument(log))}))
        return;
    ShowInViewer(this, log);
}

void DV_DbMaintenanceDlg::CmReport() {
    if (Hook()) {
        Hook()(this);
        return;
    }
    platform::ShowMessageBox({"Archive Report", "Reports are not available yet.", platform::BoxButtons::Ok,
                              platform::BoxIcon::Information});
}

bool DV_DbMaintenanceDlg::WriteLog(const std::string& text) const {
    // Written whole beside the old log and put in its place: a full disk leaves the earlier log as it was.
    std::string error;
    if (platform::os::WriteFileReplacing((fs::path(folder_) / "ARCHIVE.LOG").string(), text, error))
        return true;
    // Show Log would show an older log, or none: the user is told that this one is not there.
    ShowWarningText("The log \"ARCHIVE.LOG\" could not be written in " + folder_ + ".");
    return false;
}

void DV_DbMaintenanceDlg::ShowArchiveNote() const {
    const std::string file = (fs::path(folder_) / "archread.txt").string();
    std::string note = Text(662) + Text(663);
    std::vector<std::vector<std::string>> rows;
    const bool read = !dbmaint::QueryRows("select FileName, ArchiveRestoreDate from Archives where "
                                          "ArchiveRestore = 'A' and Active = 'Y' order by FileName, "
                                          "ArchiveRestoreDate",
                                          rows)
                           .IsError();
    dbmaint::Rollback();
    for (const auto& row : rows)
        note += "File " + row[0] + " \twas created on " + row[1] + "\n";
    // A note without its list of archive files would tell the administrator nothing to back up; the earlier note
    // stays as it was then, as it does when the new one cannot be written whole.
    std::string error;
    if (!read || !platform::os::WriteFileReplacing(file, note, error)) {
        ShowWarningText("The note \"archread.txt\" listing the archive files could not be written in " + folder_ +
                        ".");
        return;
    }
    ShowInViewer(const_cast<DV_DbMaintenanceDlg*>(this), file);
}

void DV_DbMaintenanceDlg::ReportFailure(const MaintOutcome& outcome, const std::string& given) {
    const std::string& detail = given.empty() ? outcome.detail : given;
    if (outcome.showLog)
        EnableShowLog(true);
    const std::string done = outcome.done.empty() ? std::string{} : "\n\n" + outcome.done;
    std::string format;
    if (LoadErrorFormat(outcome.error, format))
        ShowErrorText(format + detail + done);
    else
        ShowErrorText("The operation failed (" + std::to_string(outcome.error) + ")" + detail + done);
}
