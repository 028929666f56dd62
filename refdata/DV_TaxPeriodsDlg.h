// The tax-periods dialog: the four quarters of TaxPeriods with their first and last day, shown only.
#pragma once

#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_Dialog.h"

class DV_TaxPeriodsDlg : public DB_Dialog {
public:
    static constexpr int kResourceId = 1903;
    static constexpr int kPeriod = 1901, kEndDay = 1902, kStartDay = 1904;

    explicit DV_TaxPeriodsDlg(QWidget* parent);
    void TransferData(platform::Transfer direction) override;
    void EvPeriodSelChange();

protected:
    void SetupWindow() override;

private:
    void Pin();
    void LoadControls();

    DB_Record period_;
};
