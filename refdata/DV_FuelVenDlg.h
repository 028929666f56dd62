// The fuel-vendor dialog: the list of fuel vendors, with New and Delete, and Pick Vendor, which hands the chosen
// vendor to the stop sheet that opened the dialog.
#pragma once

#include <string>

#include "foundation/db/DB_Record.h"
#include "foundation/ui/DB_PropDlg.h"

class QListWidget;

class DV_FuelVenDlg : public DB_PropDlg {
public:
    static constexpr int kResourceId = 3;
    static constexpr int kVendorList = 101, kNewVendor = 102, kDeleteVendor = 103, kPickVendor = 104;

    explicit DV_FuelVenDlg(QWidget* parent);

    bool IsModified() override { return vendor_.IsModified(); }
    void TransferData(platform::Transfer direction) override;
    void CmNewVendor();
    void CmDeleteVendor();
    void CmPickVendor();
    void EvVendorSelChange();

    // The vendor chosen with Pick Vendor; "" when the dialog was closed otherwise.
    void GetPickedVendor(std::string& vendor) const { vendor = picked_; }
    QListWidget* VendorList() const;
    static int& NewVendorCounter();

protected:
    void SetupWindow() override;

private:
    void FillVendorList();
    void PinCurrentVendor();
    void SelectVendor(bool storeFirst);

    DB_Record vendor_;
    std::string picked_;
    bool filling_ = false;
};
