// The "New Trip ID" dialog of the trip sheet's New Trip and Duplicate Trip commands: the user names the new trip
// (the next free numeric trip number is proposed) and picks its unit among the active units (the shown trip's
// unit is proposed). OK refuses an apostrophe or a forward slash in the trip ID, an apostrophe in the unit, and a
// unit that is not an active unit, each with its message; the dialog then stays open with what was typed.
#pragma once

#include "platform/window/Dialog.h"

#include <string>

class DV_NewTripDlg : public platform::Dialog {
public:
    static constexpr int kResourceId = 2505;
    static constexpr int kTripIdEdit = 2502;
    static constexpr int kUnitCombo = 2504;

    DV_NewTripDlg(QWidget* parent, const std::string& unitId, int resourceId = kResourceId);

    // The results after OK: the trip ID trimmed, the unit as shown in the combo box.
    const std::string& GetUnitID() const { return unitId_; }
    const std::string& GetTripID() const { return tripId_; }

    void TransferData(platform::Transfer direction) override;
    bool CanClose();
    void CmOk() override;

protected:
    void SetupWindow() override;

private:
    std::string unitId_;
    std::string tripId_;
};
