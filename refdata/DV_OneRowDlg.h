// The base of the dialogs over one row of a one-row table (company, preparer, system settings): the row read when
// the dialog is built (or the declared defaults), bound controls loaded at set-up and on Undo, and Close that
// stores the controls, drops the cached tax computation when the dialog says so, saves a changed row and commits.
#pragma once

#include <vector>

#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_Dialog.h"

class DB_ComboBox;
class DB_Edit;
class DB_RadioButton;

class DV_OneRowDlg : public DB_Dialog {
public:
    DV_OneRowDlg(QWidget* parent, int resourceId, const char* table);

    // Whether any bound control was changed.
    bool IsModified() override;
    void TransferData(platform::Transfer direction) override;
    void CmUndo() override;
    DB_Record& Row() { return row_; }

protected:
    void SetupWindow() override;
    // Fills the lists of the combo boxes; called before the controls are loaded.
    virtual void FillLookups() {}
    DB_Edit* AddEdit(int id, const char* column);
    DB_ComboBox* AddCombo(int id, const char* column);
    DB_RadioButton* AddRadio(int id, const char* column, const char* value);
    void LoadControls();

    DB_Record row_;
    std::vector<DB_Edit*> edits_;
    std::vector<DB_ComboBox*> combos_;
    std::vector<DB_RadioButton*> radios_;
};

class DV_CompanyDlg : public DV_OneRowDlg {
public:
    static constexpr int kResourceId = 1300;
    explicit DV_CompanyDlg(QWidget* parent);

protected:
    void FillLookups() override;
};

class DV_PreparerDlg : public DV_OneRowDlg {
public:
    static constexpr int kResourceId = 2000;
    explicit DV_PreparerDlg(QWidget* parent);
};

class DV_SystemDlg : public DV_OneRowDlg {
public:
    static constexpr int kResourceId = 1200;
    explicit DV_SystemDlg(QWidget* parent);
    // The settings feed no tax computation.
    bool IsModified() override { return false; }
};
