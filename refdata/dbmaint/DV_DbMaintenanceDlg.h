// The "Database Maintenance" property sheet (dialog 700): the pages Maintenance (validate, rebuild, convert the
// old single archive), Main Data (archive a quarter), Archives (restore or delete an archived quarter) and Backup
// (how often a backup is offered at exit), with the sheet's Show Log and Report buttons.
#pragma once

#include <functional>
#include <string>

#include "foundation/ui/DB_PropDlg.h"

class DV_DbMntnnceTab1Dlg;
class DV_DbMntnnceTab2Dlg;
class DV_DbMntnnceTab3Dlg;
class DV_DbMntnnceTab4Dlg;
struct MaintOutcome;

class DV_DbMaintenanceDlg : public DB_PropDlg {
public:
    static constexpr int kResourceId = 700, kShowLog = 101, kReport = 102;

    explicit DV_DbMaintenanceDlg(QWidget* parent);

    void TransferData(platform::Transfer direction) override;
    bool IsModified() override;
    // Stores the backup page's reminder, saves and commits it; a refused save or commit is rolled back and keeps
    // the sheet open on Close with what was chosen. True when committed.
    bool SaveReminder();
    // Undo puts the backup page back as it was read.
    void CmUndo() override;

    // The folder of the main database: the archives, "ARCHIVE.LOG" and "archread.txt" lie in it.
    const std::string& DatabaseFolder() const { return folder_; }
    void EnableShowLog(bool enable);
    void EnableReport(bool enable);
    void CmShowLog();
    void CmReport();

    DV_DbMntnnceTab1Dlg* MaintenancePage() const { return tab1_; }
    DV_DbMntnnceTab2Dlg* MainDataPage() const { return tab2_; }
    DV_DbMntnnceTab3Dlg* ArchivesPage() const { return tab3_; }
    DV_DbMntnnceTab4Dlg* BackupPage() const { return tab4_; }

    // The archive report ("ARC") opens through this hook, set by the program's main; without it the button says that
    // reports are not available.
    using ReportHook = std::function<void(QWidget* owner)>;
    static void SetReportHook(ReportHook hook);
    // Set by an archive, restore or conversion; the next refresh of either quarter list refreshes the other too.
    static bool& QuarterListsStale();

    // Writes "ARCHIVE.LOG" whole and puts it in place of an older one; when it cannot be written (the older log
    // then stays as it was), says so in a warning box and answers false.
    bool WriteLog(const std::string& text) const;
    // Writes "archread.txt" (the note and the live archive files) whole in place of an older one and shows it in
    // the text viewer, waiting until the viewer is closed; a note that cannot be written (or whose list cannot be
    // read) is told in a warning box instead, and an older note stays as it was.
    void ShowArchiveNote() const;
    // Shows an operation's failure (its error text followed by `detail`, or else by the outcome's, then the log
    // when the log explains it).
    void ReportFailure(const MaintOutcome& outcome, const std::string& detail = {});

protected:
    void SetupWindow() override;

private:
    std::string folder_;
    std::string folderProblem_; // why the folder could not be read, told as the sheet opens
    DV_DbMntnnceTab1Dlg* tab1_;
    DV_DbMntnnceTab2Dlg* tab2_;
    DV_DbMntnnceTab3Dlg* tab3_;
    DV_DbMntnnceTab4Dlg* tab4_;
};
