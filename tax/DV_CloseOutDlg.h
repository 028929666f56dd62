// Dialog 1702 "Enter period close-out date": the moment of a close-out, checked to be a real date and time.
#pragma once

#include "platform/window/Dialog.h"

#include <string>

class DV_CloseOutDlg : public platform::Dialog {
public:
    static constexpr int kResource = 1702, kDate = 100;

    // `moment` holds the proposed text on entry and, after OK, the text as the user left it.
    DV_CloseOutDlg(QWidget* parent, std::string& moment);
    // OK only with a real date and time; otherwise "Invalid date or time entered" and the dialog stays open.
    void CmOk() override;

protected:
    void SetupWindow() override;

private:
    std::string& moment_;
};
