// The tax-forms dialog (1700 "Jurisdiction Tax Return Forms"): Step 1 generates the quarter's base data, which
// replaces the application's tax computation; Step 2 opens the IFTA forms of the chosen jurisdictions for it.
#pragma once

#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_Dialog.h"
#include "tax/TaxForm.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DB_ComboBox;
class DB_Edit;
class DV_Application;
class DV_TaxCalcs;

class DV_TaxFormsDlg : public DB_Dialog {
public:
    static constexpr int kResource = 1700;
    static constexpr int kQuarter = 1702, kYear = 1703, kFleet = 1712, kGenerate = 1701, kState = 1704,
                         kStep2 = 1706, kStep2Text = 1707, kJurisdictions = 1708, kOpen = 1709,
                         kCloseOut = 1713, kCloseOutState = 1714, kClosedOn = 1715;

    // Opens one form of the computed quarter as a window: 1 data, 0 no data, -1 no template, -2 database error.
    using FormOpener = std::function<int(const std::shared_ptr<DV_TaxCalcs>&, const std::string& jurisdiction,
                                         const TaxForm& form, const std::string& fuelType)>;

    DV_TaxFormsDlg(QWidget* parent, DV_Application& app, FormOpener opener = {});
    ~DV_TaxFormsDlg() override;

    bool IsModified() override { return selection_.IsModified(); }
    void TransferData(platform::Transfer direction) override;

    void CmGenerateBaseData();
    void CmFleet();
    void CmOpenForms();
    void ShowBaseDataState();
    // Close-out of the quarter and year the controls show: asks for the moment, stamps the late data, records it.
    void CmUpdateLateData();
    void ShowCloseOutState();

protected:
    void SetupWindow() override;

private:
    void EnableOpen();
    // The quarter of the list's selected line (its index plus 1) and the year of the edit.
    int SelectedQuarter() const;
    int TypedYear() const;
    void OpenSelectedForms();
    // Shows a readme of the tax forms, a text of the tax-forms folder, and waits until it is closed; a text that
    // the folder does not hold is skipped.
    void ShowReadme(const std::string& name);
    int OpenForm(const std::string& jurisdiction, TaxForm& form, std::vector<TaxForm>& forms);
    // After a rollback, which took the base data's work tables with it: the base data go too, and the fleet rows
    // chosen since the last commit are written again.
    void AfterRollback();
    // After a database failure in a step (told already): the transaction is rolled back, then as AfterRollback.
    void EndFailedWork();

    DV_Application& app_;
    FormOpener opener_;
    DB_Record selection_;
    DB_ComboBox* quarter_;
    DB_Edit* year_;
    std::vector<std::string> fleetNames_;
    // The fleet whose rows were written since the last commit (empty: none), which a rollback takes back.
    std::optional<std::string> fleetChoice_;
};
