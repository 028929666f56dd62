#include "foundation/ui/QuorvDialog.h"

#include "foundation/ui/DialogResources.h"
#include "foundation/ui/WindowHelpers.h"
#include "platform/window/Application.h"
#include "platform/window/Notifications.h"

QuorvDialog::QuorvDialog(QWidget* parent, int resourceId, int helpContext, bool centre)
    : Dialog(parent, DialogResource(resourceId)), centre_(centre), helpContext_(helpContext) {
    platform::RegisterWindowMessage("quorvdlg_HelpMSG");
    Commands().Add(kHelpCommand, [this] { CmHelp(); });
}

void QuorvDialog::SetupWindow() {
    Dialog::SetupWindow();
    if (centre_) {
        adjustSize();
        CenterOnParent(this);
    }
}

void QuorvDialog::CmHelp() {
    platform::SendRegistered(platform::Application::MainWindow(), "quorvdlg_HelpMSG", helpContext_, this);
}
