// The small dialogs of the fleet dialog's sub-fleet and unit pages: choose a fleet, choose a unit with its first
// day in the fleet, and the day a unit leaves its fleet.
#pragma once

#include <string>

#include "foundation/ui/QuorvDialog.h"

class DV_SelectFleetDlg : public QuorvDialog {
public:
    static constexpr int kResourceId = 2107;
    // `name`: on entry the fleet left out of the list, after OK the chosen fleet.
    DV_SelectFleetDlg(QWidget* parent, const std::string& prompt, std::string& name);
    void TransferData(platform::Transfer direction) override;
    void CmOk() override;

protected:
    void SetupWindow() override;

private:
    std::string prompt_;
    std::string& name_;
};

// A date typed as the fleet pages take it; OK is refused with a message while it is empty or no real day.
class DV_DateDialog : public QuorvDialog {
public:
    DV_DateDialog(QWidget* parent, int resourceId, std::string& date);
    // Whether the typed date may close the dialog (texts 523 and 522 otherwise).
    bool CanClose();
    void CmOk() override;
    // After OK: the date as "yyyy-mm-dd".
    const std::string& Date() const { return date_; }

protected:
    void SetupWindow() override;

private:
    std::string& date_;
};

class SelectUnitDlg : public DV_DateDialog {
public:
    static constexpr int kResourceId = 2108;
    SelectUnitDlg(QWidget* parent, std::string& unit, std::string& date, const std::string& fleet);
    void TransferData(platform::Transfer direction) override;

private:
    std::string& unit_;
    std::string fleet_;
};

class RemoveUnitDialog : public DV_DateDialog {
public:
    static constexpr int kResourceId = 2106;
    RemoveUnitDialog(QWidget* parent, std::string& date) : DV_DateDialog(parent, kResourceId, date) {}
};
