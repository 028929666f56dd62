// The tax-rates dialog: the quarter and year of the tax return's selection ("RET"), the unit the rates show in,
// the quarter's dollar conversion rate and the grid of rates.
#pragma once

#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_Dialog.h"

class DB_ComboBox;
class DB_Edit;
class SS_TaxRates;

class DV_TaxRatesDlg : public DB_Dialog {
public:
    static constexpr int kResourceId = 1800;
    static constexpr int kQuarter = 1801, kYear = 1802, kFrame = 1803, kUsGallon = 1804, kCdnLiter = 1805,
                         kUsInCdn = 1806, kCdnInUs = 1807;

    explicit DV_TaxRatesDlg(QWidget* parent);
    ~DV_TaxRatesDlg() override;

    // True once a rate was stored since the last commit: the cached tax computation is then dropped.
    bool IsModified() override;
    void TransferData(platform::Transfer direction) override;
    // Close and the close box: a rate still being typed in the grid is ended as with Enter before the rest is
    // stored (a refused one keeps the dialog open with it).
    void CmClose() override;
    void CmUndo() override;
    // Reads quarter and year from the controls and shows that quarter's conversion rate and rates.
    // Shows the quarter and year chosen; the grid takes the focus unless the clerk is tabbing on through the fields.
    void ShowQuarter(bool focusGrid = true);
    void ChangeUnits();

    SS_TaxRates* Grid() const { return grid_; }
    double ConversionRate() const { return conversionRate_; }

protected:
    void SetupWindow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadControls();
    // In Canadian dollars per litre, a quarter shown without an exchange rate of its own converts at the latest
    // earlier one (or at par): the user is told which.
    void TellStandInExchangeRate() const;

    DB_Record options_;
    DB_ComboBox* quarter_;
    DB_Edit* year_;
    SS_TaxRates* grid_;
    double conversionRate_ = 1.0;
    int quarterShown_ = 0, yearShown_ = 0;
    bool ratesChanged_ = false;
};
