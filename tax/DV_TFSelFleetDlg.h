// The fleet choice of the tax return (dialog 1701 "Select Fleet"): the entire company, or one fleet with its
// sub-fleets, kept in the borrowed "RET" selection row and in SelectedFleets. OK writes the fleet rows; when a
// write fails nothing of them is kept (the open transaction is rolled back), the user is told and the dialog stays
// open.
#pragma once

#include "platform/window/Dialog.h"

#include <optional>
#include <string>

class DB_Record;

// Makes the fleet, with its sub-fleets, the return's fleets: the SelectedFleets rows of "RET" replaced; an empty
// name leaves none. Nothing is committed. False when a write failed.
[[nodiscard]] bool WriteSelectedFleets(const std::string& fleet);

class DV_TFSelFleetDlg : public platform::Dialog {
public:
    static constexpr int kResource = 1701;
    static constexpr int kEntireCompany = 200, kSelectedFleet = 214, kFleetList = 213;

    DV_TFSelFleetDlg(QWidget* parent, DB_Record& selection);
    void TransferData(platform::Transfer direction) override;
    void CmOk() override;
    // True once a failed fleet choice rolled the open transaction back (and with it what else it held).
    bool RolledBack() const { return rolledBack_; }
    // The fleet whose rows OK wrote (empty: "Selected fleet" with no line chosen); nothing when OK wrote no rows.
    const std::optional<std::string>& WrittenFleet() const { return written_; }

protected:
    void SetupWindow() override;

private:
    void EnableFleetList();
    DB_Record& selection_;
    bool stored_ = true;  // the last Get wrote every fleet row
    bool rolledBack_ = false;
    std::optional<std::string> written_;
};
