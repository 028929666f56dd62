// The pages of the database-maintenance sheet: Maintenance (validate, rebuild, convert), Main Data (the quarters
// of the main database and Archive), Archives (the archived quarters, Restore and Delete) and Backup (the backup
// reminder of SystemSettings).
#pragma once

#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_PropPage.h"

class DB_RadioButton;
class DV_DbMaintenanceDlg;
class QComboBox;

class DV_DbMntnnceTab1Dlg : public DB_PropPage {
public:
    static constexpr int kValidate = 710, kRebuild = 711, kConvert = 101;
    explicit DV_DbMntnnceTab1Dlg(DV_DbMaintenanceDlg* sheet);

    void CmValidate();
    void CmRebuild();
    void CmConvert();
    void EnableConvert(bool enable);

private:
    DV_DbMaintenanceDlg* sheet_;
};

class DV_DbMntnnceTab2Dlg : public DB_PropPage {
public:
    static constexpr int kQuarter = 720, kArchive = 721;
    explicit DV_DbMntnnceTab2Dlg(DV_DbMaintenanceDlg* sheet);

    // Lists the quarters that hold trips in the main database; Archive is enabled when there is one.
    void RefreshQuarters();
    void CmArchive();
    void EnableArchive(bool enable);
    QComboBox* QuarterList() const;

protected:
    void SetupWindow() override;

private:
    DV_DbMaintenanceDlg* sheet_;
};

class DV_DbMntnnceTab3Dlg : public DB_PropPage {
public:
    static constexpr int kQuarter = 730, kRestore = 731, kDelete = 732;
    explicit DV_DbMntnnceTab3Dlg(DV_DbMaintenanceDlg* sheet);

    // Lists the archived quarters (or, while the old single archive is not converted, its quarters) and sets
    // the buttons of every page that depend on it.
    void RefreshQuarters();
    void CmRestore();
    void CmDelete();
    QComboBox* QuarterList() const;

protected:
    void SetupWindow() override;

private:
    DV_DbMaintenanceDlg* sheet_;
};

class DV_DbMntnnceTab4Dlg : public DB_PropPage {
public:
    static constexpr int kNever = 740, kDaily = 741, kWeekly = 742, kWeekDay = 743;
    explicit DV_DbMntnnceTab4Dlg(DV_DbMaintenanceDlg* sheet);

    // "set" shows the stored reminder; "get" (leaving the page) stores, saves and commits it through the sheet.
    void TransferData(platform::Transfer direction) override;
    bool IsModified() override;
    void LoadReminder();
    void StoreReminder();
    DB_Record& Settings() { return settings_; }
    // The reminder is saved: a new week day is no longer a change.
    void Saved() { weekDayChanged_ = false; }
    // Reads the row again and shows it.
    void Undo();
    void WeekDayChanged();

private:
    DV_DbMaintenanceDlg* sheet_;
    DB_Record settings_;
    DB_RadioButton* radios_[3];
    bool weekDayChanged_ = false;
};
