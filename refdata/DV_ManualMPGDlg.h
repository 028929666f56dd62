// The manual-MPG dialog over the application's manual fuel-economy settings: whether to use the manual value, and
// the lower and upper bounds of a plausible value and the manual value, in distance per volume unit.
#pragma once

#include "foundation/ui/QuorvDialog.h"

struct ManualMPGSettings;

class DV_ManualMPGDlg : public QuorvDialog {
public:
    static constexpr int kResourceId = 100;
    static constexpr int kNo = 102, kYes = 103, kLower = 104, kUpper = 105, kManual = 106;

    DV_ManualMPGDlg(ManualMPGSettings* settings, QWidget* parent);

    void TransferData(platform::Transfer direction) override;
    // Close: the typed values are taken as they read (an edit without a number gives 0) and the dialog ends; a
    // value with a comma elsewhere than between thousands ("6,5") is refused with a box, taking nothing.
    void CmOk() override;
    // Undo (also the Escape key): the stored values again.
    void CmCancel() override { TransferData(platform::Transfer::Set); }

protected:
    void SetupWindow() override;
    // The close box ends the dialog without taking the typed values.
    void EvClose() override { CloseWindow(platform::IDCANCEL); }

private:
    ManualMPGSettings* settings_;
};
