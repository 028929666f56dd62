// The plain dialog base of the window library: it can centre itself over its parent when it is set up, and its
// Help button (command 9) sends the registered message "quorvdlg_HelpMSG" to the main window.
#pragma once

#include "platform/window/Dialog.h"

class QuorvDialog : public platform::Dialog {
public:
    static constexpr int kHelpCommand = 9;

    QuorvDialog(QWidget* parent, int resourceId, int helpContext = 0, bool centre = false);

    int HelpContext() const { return helpContext_; }

    // Sends "quorvdlg_HelpMSG" to the main window with the help context and this dialog.
    void CmHelp();

protected:
    void SetupWindow() override;

private:
    bool centre_;
    int helpContext_;
};
