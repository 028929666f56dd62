#include "foundation/ui/DB_DialogCore.h"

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
    window.TransferData(platform::Transfer::Get);
    window.CloseWindow(platform::IDCANCEL);
}

void DB_DialogCore::CmHelp() {
    platform::SendRegistered(platform::Application::MainWindow(), "dbdlg_HelpMSG", helpContext_, &DialogWindow());
}

void DB_DialogCore::SetTaxCalcsInvalidator(std::function<void()> invalidate) {
    Invalidator() = std::move(invalidate);
}
