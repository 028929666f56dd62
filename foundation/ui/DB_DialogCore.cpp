#include "foundation/ui/DB_DialogCore.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_Edit.h"

#include "platform/window/Application.h"
#include "platform/window/Dialog.h"
#include "platform/window/Notifications.h"

namespace {

std::function<void()>& Invalidator() {
    static std::function<void()> invalidate;
    return invalidate;
}

} // namespace

DB_DialogCore::DB_DialogCore(int helpContext) : helpContext_(helpContext) {
    platform::RegisterWindowMessage("dbdlg_HelpMSG");
    dataTable_.Add(kClose, [this] { CmClose(); });
    dataTable_.Add(kUndo, [this] { CmUndo(); });
    dataTable_.Add(kHelp, [this] { CmHelp(); });
}

DB_DialogCore::~DB_DialogCore() = default;

void DB_DialogCore::SetModified(bool modified) {
    DialogWindow().EnableControl(kUndo, modified);
}

void DB_DialogCore::InvalidateTaxCalcs() {
    if (IsModified() && Invalidator()) {
        Invalidator()();
    }
}

void DB_DialogCore::CmClose() {
    platform::Dialog& window = DialogWindow();
    commitFailed_ = false;
    window.TransferData(platform::Transfer::Get);
    if (commitFailed_)
        return;
    window.CloseWindow(platform::IDCANCEL);
}

bool DB_DialogCore::RefuseTypedNumber() {
    platform::Dialog& window = DialogWindow();
    for (QObject* child : window.findChildren<QObject*>()) {
        auto* edit = dynamic_cast<DB_Edit*>(child);
        if (edit && edit->RefuseNumber(window.windowTitle().toStdString())) {
            return true;
        }
    }
    return false;
}

bool DB_DialogCore::SaveAndCommit(DB_Record* row, const std::function<bool()>& then) {
    // A number typed with a decimal comma would be stored as another number: nothing is saved, and the dialog
    // stays open with what was typed.
    if (RefuseTypedNumber()) {
        commitFailed_ = true;
        return false;
    }
    DBErrorScope oneBox;
    const bool toSave = row && row->IsModified();
    const bool wasFound = row && row->IsFound();
    // Another clerk may have changed a reference-data row since the dialog read it: the columns not typed here are
    // written as they are stored now, not as they were read.
    bool ok = !toSave || (row->TakeOthersChanges() && row->Save());
    if (ok && then)
        ok = then();
    ok = ok && gDatabase.CommitWork();
    if (ok && toSave)
        row->KeepAsStored();
    if (!ok) {
        gDatabase.RollbackWork();
        if (row) {
            // The rollback may have taken the row itself (inserted earlier in the same transaction): it is
            // written again as the database has it now.
            const std::string& where = row->GetWhere();
            row->SetFound(where.empty() ? wasFound : DBCountRows(row->GetTable().c_str(), where.c_str()) > 0);
            row->SetModified(true);
        }
    }
    commitFailed_ = !ok;
    return ok;
}

void DB_DialogCore::ReadStoredAfterFailedCommit(DB_Record& row) {
    if (!commitFailed_)
        return;
    commitFailed_ = false;
    if (row.IsFound())
        row.Read();
}

void DB_DialogCore::CmHelp() {
    platform::SendRegistered(platform::Application::MainWindow(), "dbdlg_HelpMSG", helpContext_, &DialogWindow());
}

void DB_DialogCore::SetTaxCalcsInvalidator(std::function<void()> invalidate) {
    Invalidator() = std::move(invalidate);
}
