#include "refdata/dbmaint/DV_DbMaintenancePages.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>

#include "foundation/db/DB_FileCopy.h"
#include "foundation/db/DB_General.h"
#include "foundation/ui/DB_RadioButton.h"
#include "foundation/ui/StatusPopup.h"
#include "foundation/util/Messages.h"
#include "foundation/util/TextFormat.h"
#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "refdata/dbmaint/ArchiveBackup.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/DV_DbMaintenanceDlg.h"
#include "refdata/dbmaint/DbRebuilder.h"
#include "refdata/dbmaint/DbValidator.h"
#include "refdata/dbmaint/MaintSql.h"
#include "refdata/dbmaint/QuarterTable.h"
#include "refdata/dbmaint/SingleUser.h"
#include "resources/StringTable.h"
#include "shell/DV_Application.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string Text(int id) {
    auto text = resources::LoadStringText(id);
    return text ? std::string(*text) : std::string{};
}

// The wait cursor and a status pop-up near the page while a long operation runs.
class Busy {
public:
    Busy(QWidget* page, int textId) : popup_(page->mapToGlobal(QPoint(0, 0)).x(), page->mapToGlobal(QPoint(0, 0)).y(), Text(textId)) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~Busy() { QApplication::restoreOverrideCursor(); }
    void Say(int textId) { popup_.SetText(Text(textId)); }

private:
    StatusPopup popup_;
};

// Archiving or restoring a quarter takes trips with their legs and stops out of the main database or brings them
// back: a tax computation made before no longer holds.
void DiscardTaxComputation() {
    if (DV_Application* app = DV_Application::Instance())
        app->InvalidateTaxCalcs();
}

void Inform(const std::string& caption, const std::string& text) {
    platform::ShowMessageBox({caption, text, platform::BoxButtons::Ok, platform::BoxIcon::Information});
}

std::string MainFile() {
    std::string file;
    gDatabase.GetDatabaseFile(file);
    return file;
}

} // namespace

using dbmaint::BackUpFirst;

// ---- Maintenance ----

DV_DbMntnnceTab1Dlg::DV_DbMntnnceTab1Dlg(DV_DbMaintenanceDlg* sheet) : DB_PropPage(sheet, 701, 701), sheet_(sheet) {
    Commands().Add(kValidate, [this] { CmValidate(); });
    Commands().Add(kRebuild, [this] { CmRebuild(); });
    Commands().Add(kConvert, [this] { CmConvert(); });
}

void DV_DbMntnnceTab1Dlg::EnableConvert(bool enable) { EnableControl(kConvert, enable); }

void DV_DbMntnnceTab1Dlg::CmValidate() {
    std::vector<std::string> problems;
    bool healthy = false;
    {
        Busy busy(this, 86);
        gDatabase.CommitWork();
        healthy = DbValidator::Validate(problems);
    }
    if (healthy) {
        Inform("Validate", "The database was checked and no problems were found.");
        return;
    }
    std::string text = "The database check found problems:\n";
    for (size_t i = 0; i < problems.size() && i < 20; ++i)
        text += "\n" + problems[i];
    if (problems.size() > 20)
        text += "\n... and " + std::to_string(problems.size() - 20) + " more";
    ShowErrorText(text);
}

void DV_DbMntnnceTab1Dlg::CmRebuild() {
    std::string detail;
    int error = 0;
    {
        Busy busy(this, 86);
        error = DbRebuilder::Rebuild(detail, dbmaint::GoOnWithoutBackup);
    }
    if (error == 0)
        return;
    if (error == 240) {
        // Stopped at the question about the missing backup: its opening words say why.
        ShowErrorText(Text(240).substr(0, 24));
        return;
    }
    // The path or the engine's message follows the text on a line of its own.
    std::string format;
    const bool ownLine = LoadErrorFormat(error, format) && !format.empty() && format.back() == '\n';
    if (!detail.empty() && !ownLine)
        detail = "\n" + detail;
    if (error == 249) {
        // The database cannot be opened again: said in a box of its own, then the program, which cannot go on
        // without its database, closes cleanly.
        platform::ShowMessageBox({Text(248), format + detail, platform::BoxButtons::Ok, platform::BoxIcon::Error});
        sheet_->CloseWindow(platform::IDCANCEL);
        if (QWidget* main = platform::Application::MainWindow())
            main->close();
        return;
    }
    MaintOutcome outcome;
    outcome.error = error;
    sheet_->ReportFailure(outcome, detail);
}

void DV_DbMntnnceTab1Dlg::CmConvert() {
    if (platform::ShowMessageBox({"", Text(657), platform::BoxButtons::YesNo, platform::BoxIcon::Question}) !=
        platform::BoxAnswer::Yes)
        return;
    sheet_->EnableShowLog(false);
    MaintOutcome outcome;
    {
        Busy busy(this, 661);
        const dbmaint::SingleUser alone(false); // a local file, until every quarter is converted
        if (alone.Refused()) {
            outcome.error = 866;
        } else {
            ArchiveManager manager(sheet_->DatabaseFolder());
            manager.SetBackUp([&busy](const std::string& path) {
                busy.Say(25);
                const int error = BackUpFirst(path);
                busy.Say(660);
                return error;
            });
            outcome = manager.Convert();
        }
    }
    if (!outcome.log.empty())
        sheet_->WriteLog(outcome.log);
    if (outcome.error) {
        sheet_->ReportFailure(outcome);
    } else {
        Inform("Archive Manager", "Conversion was successful");
        DV_DbMaintenanceDlg::QuarterListsStale() = true;
    }
    sheet_->ArchivesPage()->RefreshQuarters();
}

// ---- Main Data ----

DV_DbMntnnceTab2Dlg::DV_DbMntnnceTab2Dlg(DV_DbMaintenanceDlg* sheet) : DB_PropPage(sheet, 702, 702), sheet_(sheet) {
    Commands().Add(kArchive, [this] { CmArchive(); });
}

QComboBox* DV_DbMntnnceTab2Dlg::QuarterList() const { return ControlAs<QComboBox>(kQuarter); }

void DV_DbMntnnceTab2Dlg::SetupWindow() {
    DB_PropPage::SetupWindow();
    RefreshQuarters();
}

void DV_DbMntnnceTab2Dlg::EnableArchive(bool enable) { EnableControl(kArchive, enable); }

void DV_DbMntnnceTab2Dlg::RefreshQuarters() {
    QComboBox* list = QuarterList();
    list->clear();
    QuarterTable& table = QuarterTable::Get();
    for (const YearQuarter& yq : table.QuartersWithTrips("Trips"))
        list->addItem(QString::fromStdString(table.ListEntry(yq.year, yq.quarter)));
    dbmaint::Rollback();
    if (list->count() > 0)
        list->setCurrentIndex(0);
    // Archive waits for the conversion while the old single archive still holds quarters; an old archive without
    // any does not hold it up (there is nothing to convert, and Convert stays off).
    ArchiveManager manager(sheet_->DatabaseFolder());
    EnableArchive(list->count() > 0 && !(manager.HasOldArchive() && !manager.OldArchiveQuarters().empty()));
    if (DV_DbMaintenanceDlg::QuarterListsStale()) {
        DV_DbMaintenanceDlg::QuarterListsStale() = false;
        sheet_->ArchivesPage()->RefreshQuarters();
    }
}

void DV_DbMntnnceTab2Dlg::CmArchive() {
    int year = 0, quarter = 0;
    if (!QuarterTable::ParseListEntry(QuarterList()->currentText().toStdString(), year, quarter))
        return;
    sheet_->EnableShowLog(false);
    MaintOutcome outcome;
    {
        Busy busy(this, 464);
        gDatabase.CommitWork();
        const dbmaint::SingleUser alone; // until the quarter has moved
        if (alone.Refused()) {
            outcome.error = 866;
        } else {
            busy.Say(11);
            outcome.error = BackUpFirst(MainFile());
        }
        if (!outcome.error) {
            const std::string archive = (fs::path(sheet_->DatabaseFolder()) / ("Arch" + std::to_string(year) + ".cdb")).string();
            std::error_code ec;
            if (!gDatabase.IsServerMode() && fs::exists(archive, ec)) {
                busy.Say(25);
                outcome.error = BackUpFirst(archive);
            }
        }
        if (!outcome.error) {
            busy.Say(77);
            outcome = ArchiveManager(sheet_->DatabaseFolder()).Archive(year, quarter);
            DiscardTaxComputation(); // also after a failure: part of the quarter may have moved
        }
    }
    if (!outcome.log.empty())
        sheet_->WriteLog(outcome.log);
    if (outcome.error) {
        sheet_->ReportFailure(outcome);
        // A quarter that moved all the same leaves this list and joins the other.
        if (!outcome.done.empty())
            DV_DbMaintenanceDlg::QuarterListsStale() = true;
        RefreshQuarters();
        return;
    }
    DV_DbMaintenanceDlg::QuarterListsStale() = true;
    RefreshQuarters();
    std::string message = Text(81);
    if (outcome.renumbered) {
        message += Text(468);
        sheet_->EnableShowLog(true);
    }
    if (!outcome.warning.empty())
        message += "\n\n" + outcome.warning;
    Inform(Text(82), message);
    sheet_->ShowArchiveNote();
}

// ---- Archives ----

DV_DbMntnnceTab3Dlg::DV_DbMntnnceTab3Dlg(DV_DbMaintenanceDlg* sheet) : DB_PropPage(sheet, 703, 703), sheet_(sheet) {
    Commands().Add(kRestore, [this] { CmRestore(); });
    Commands().Add(kDelete, [this] { CmDelete(); });
}

QComboBox* DV_DbMntnnceTab3Dlg::QuarterList() const { return ControlAs<QComboBox>(kQuarter); }

void DV_DbMntnnceTab3Dlg::SetupWindow() {
    DB_PropPage::SetupWindow();
    RefreshQuarters();
}

void DV_DbMntnnceTab3Dlg::RefreshQuarters() {
    QComboBox* list = QuarterList();
    list->clear();
    ArchiveManager manager(sheet_->DatabaseFolder());
    // An operation cut short by a failure or a kill is finished or undone before the list is read.
    MaintOutcome recovered = manager.Recover();
    if (recovered.error)
        sheet_->ReportFailure(recovered);
    QuarterTable& table = QuarterTable::Get();
    if (manager.HasOldArchive()) {
        for (const YearQuarter& yq : manager.OldArchiveQuarters())
            list->addItem(QString::fromStdString(table.ListEntry(yq.year, yq.quarter)));
    }
    if (list->count() > 0) {
        // Convert stays offered while the old archive has quarters that no earlier run converted.
        double others = 0;
        dbmaint::QueryDouble("select count(*) from Archives where OperationID not like 'C-%'", others);
        if (others > 0) {
            Inform(Text(82), Text(655));
            sheet_->MaintenancePage()->EnableConvert(false);
        } else {
            Inform(Text(82), Text(481));
            sheet_->MaintenancePage()->EnableConvert(true);
        }
        EnableControl(kRestore, false);
        EnableControl(kDelete, false);
        sheet_->MainDataPage()->EnableArchive(false);
    } else {
        sheet_->MaintenancePage()->EnableConvert(false);
        for (const YearQuarter& yq : ArchiveManager::ArchivedQuarters())
            list->addItem(QString::fromStdString(FormatText("%d -- %d Quarter", yq.year, yq.quarter)));
        if (list->count() > 0)
            list->setCurrentIndex(0);
        EnableControl(kRestore, list->count() > 0);
        EnableControl(kDelete, list->count() > 0);
        sheet_->EnableReport(true);
    }
    dbmaint::Rollback();
    if (DV_DbMaintenanceDlg::QuarterListsStale()) {
        DV_DbMaintenanceDlg::QuarterListsStale() = false;
        sheet_->MainDataPage()->RefreshQuarters();
    }
}

void DV_DbMntnnceTab3Dlg::CmRestore() {
    int year = 0, quarter = 0;
    if (!QuarterTable::ParseListEntry(QuarterList()->currentText().toStdString(), year, quarter))
        return;
    sheet_->EnableShowLog(false);
    MaintOutcome outcome;
    {
        Busy busy(this, 464);
        gDatabase.CommitWork();
        const dbmaint::SingleUser alone; // until the quarter has moved
        if (alone.Refused()) {
            outcome.error = 866;
        } else {
            busy.Say(11);
            outcome.error = BackUpFirst(MainFile());
        }
        const std::string archive = (fs::path(sheet_->DatabaseFolder()) / ("Arch" + std::to_string(year) + ".cdb")).string();
        std::error_code ec;
        if (!outcome.error && !gDatabase.IsServerMode()) {
            if (!fs::exists(archive, ec)) {
                outcome.error = 656;
            } else {
                busy.Say(25);
                outcome.error = BackUpFirst(archive);
            }
        }
        if (!outcome.error) {
            busy.Say(77);
            outcome = ArchiveManager(sheet_->DatabaseFolder()).Restore(year, quarter);
            DiscardTaxComputation();
        }
    }
    sheet_->WriteLog(outcome.log);
    if (!outcome.error) {
        DV_DbMaintenanceDlg::QuarterListsStale() = true;
        RefreshQuarters();
    }
    if (outcome.renumbered || outcome.dataChanged) {
        platform::ShowMessageBox({"", Text(478), platform::BoxButtons::Ok, platform::BoxIcon::Information});
        sheet_->EnableShowLog(true);
    }
    if (outcome.error) {
        outcome.showLog = true;
        sheet_->ReportFailure(outcome);
        if (!outcome.done.empty()) {
            // The quarter is back in the main database: both lists show it there.
            DV_DbMaintenanceDlg::QuarterListsStale() = true;
            RefreshQuarters();
        }
        return;
    }
    sheet_->ShowArchiveNote();
}

void DV_DbMntnnceTab3Dlg::CmDelete() {
    int year = 0, quarter = 0;
    if (!QuarterTable::ParseListEntry(QuarterList()->currentText().toStdString(), year, quarter))
        return;
    if (platform::ShowMessageBox({"WARNING", Text(85), platform::BoxButtons::YesNo, platform::BoxIcon::Question}) !=
        platform::BoxAnswer::Yes)
        return;
    MaintOutcome outcome;
    {
        Busy busy(this, 84);
        gDatabase.CommitWork();
        const dbmaint::SingleUser alone(false); // a local file, until the quarter is gone
        if (alone.Refused())
            outcome.error = 866;
        else
            outcome = ArchiveManager(sheet_->DatabaseFolder()).Delete(year, quarter);
    }
    RefreshQuarters();
    if (outcome.error)
        sheet_->ReportFailure(outcome);
    else if (!outcome.warning.empty())
        ShowWarningText(outcome.warning);
}

// ---- Backup ----

DV_DbMntnnceTab4Dlg::DV_DbMntnnceTab4Dlg(DV_DbMaintenanceDlg* sheet)
    : DB_PropPage(sheet, 704, 704), sheet_(sheet), settings_("SystemSettings", "*") {
    settings_.Read();
    radios_[0] = new DB_RadioButton(this, kNever, "BackUpReminder", &settings_, "N");
    radios_[1] = new DB_RadioButton(this, kDaily, "BackUpReminder", &settings_, "A");
    radios_[2] = new DB_RadioButton(this, kWeekly, "BackUpReminder", &settings_, "W");
    if (QComboBox* days = ControlAs<QComboBox>(kWeekDay)) {
        for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
            days->addItem(day);
        QObject::connect(days, qOverload<int>(&QComboBox::activated), this, [this](int) { WeekDayChanged(); });
    }
    LoadReminder();
}

void DV_DbMntnnceTab4Dlg::LoadReminder() {
    for (DB_RadioButton* radio : radios_)
        radio->LoadField();
    short day = 1;
    settings_.GetShort("BackUpWeekDay", day);
    if (QComboBox* days = ControlAs<QComboBox>(kWeekDay))
        days->setCurrentIndex(day >= 1 && day <= 7 ? day - 1 : 0);
    weekDayChanged_ = false;
}

void DV_DbMntnnceTab4Dlg::Undo() {
    settings_.SetModified(false);
    settings_.Read();
    LoadReminder();
}

void DV_DbMntnnceTab4Dlg::StoreReminder() {
    for (DB_RadioButton* radio : radios_)
        settings_.MarkModified(radio->StoreField());
    if (QComboBox* days = ControlAs<QComboBox>(kWeekDay)) {
        short stored = 0;
        settings_.GetShort("BackUpWeekDay", stored);
        const short chosen = static_cast<short>(days->currentIndex() + 1);
        if (chosen != stored) {
            settings_.SetShort("BackUpWeekDay", chosen);
            settings_.MarkModified(true);
        }
    }
}

void DV_DbMntnnceTab4Dlg::WeekDayChanged() {
    weekDayChanged_ = true;
    SetModified(true);
}

bool DV_DbMntnnceTab4Dlg::IsModified() {
    bool modified = settings_.IsModified() || weekDayChanged_;
    for (DB_RadioButton* radio : radios_)
        modified = modified || radio->IsModified();
    return modified;
}

void DV_DbMntnnceTab4Dlg::TransferData(platform::Transfer direction) {
    if (direction == platform::Transfer::Set) {
        LoadReminder();
        return;
    }
    sheet_->SaveReminder();
}
