// The four pages of the equipment dialog over the dialog's unit record: owner, specifications, identification and
// features.
#pragma once

#include <vector>

#include "foundation/ui/DB_PropPage.h"

class DB_Record;
class DB_Edit;
class DB_ComboBox;
class DB_RadioButton;
class DC_LBXChecks;
class DV_EqpInfoDlg;

class DV_EqpInfoPageDlg : public DB_PropPage {
public:
    DV_EqpInfoPageDlg(DV_EqpInfoDlg* dialog, int resourceId);

    // The page's own transfer: in, the lookups and then the controls; out, the controls, save and commit.
    void TransferData(platform::Transfer direction) override;
    virtual void LoadControls();
    virtual void ClearControls() {}
    virtual void StoreControls();
    // The page's rows of other tables, written after the unit's row and before the commit; false when a write
    // failed (they are written again with the next save).
    virtual bool StoreRows() { return true; }
    // What StoreRows wrote is committed.
    virtual void RowsCommitted() {}
    virtual void FillLookups() {}
    // The record's modified flag, or any bound control changed.
    bool IsModified() override;

protected:
    void SetupWindow() override;
    DB_Edit* AddEdit(int id, const char* column, bool grouping = false);
    DB_ComboBox* AddCombo(int id, const char* column);
    DB_RadioButton* AddRadio(int id, const char* column, const char* value);

    DV_EqpInfoDlg* dialog_;
    DB_Record& unit_;
    std::vector<DB_Edit*> edits_;
    std::vector<DB_ComboBox*> combos_;
    std::vector<DB_RadioButton*> radios_;
};

class DV_EqpInfoPage1Dlg : public DV_EqpInfoPageDlg {
public:
    explicit DV_EqpInfoPage1Dlg(DV_EqpInfoDlg* dialog);
    void LoadControls() override;
    void ClearControls() override;
    // The owner or comment edit lost the focus: the unit's list line shows them.
    void EvOwnerKillFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class DV_EqpInfoPage2Dlg : public DV_EqpInfoPageDlg {
public:
    explicit DV_EqpInfoPage2Dlg(DV_EqpInfoDlg* dialog);
    void FillLookups() override;
};

class DV_EqpInfoPage3Dlg : public DV_EqpInfoPageDlg {
public:
    explicit DV_EqpInfoPage3Dlg(DV_EqpInfoDlg* dialog);
    void FillLookups() override;
    void LoadControls() override;
};

class DV_EqpInfoPage4Dlg : public DV_EqpInfoPageDlg {
public:
    explicit DV_EqpInfoPage4Dlg(DV_EqpInfoDlg* dialog);
    void FillLookups() override;
    void LoadControls() override;
    // The rows of the features whose marks changed.
    bool StoreRows() override;
    void RowsCommitted() override;
    DC_LBXChecks* Features() const { return features_; }

private:
    DC_LBXChecks* features_;
};
