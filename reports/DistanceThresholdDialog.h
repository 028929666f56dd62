// The odometer distance threshold of the TRO report: one edit over the report's options row (Mileage), saved on
// OK without a commit (the row becomes permanent with the connection's next commit); Cancel stores nothing. A save
// that fails keeps the dialog open.
#pragma once

#include "platform/window/Dialog.h"

class DB_Edit;
class DB_Record;

class DistanceThresholdDialog : public platform::Dialog {
public:
    static constexpr int kResourceId = 2;
    static constexpr int kThreshold = 102;

    DistanceThresholdDialog(QWidget* parent, DB_Record& options);

    void TransferData(platform::Transfer direction) override;
    void CmOk() override;

protected:
    void SetupWindow() override;

private:
    DB_Record& options_;
    DB_Edit* threshold_;
    bool saved_ = false;
};
