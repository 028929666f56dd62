#include "refdata/DV_FuelVenDlg.h"

#include <QListWidget>

#include "foundation/db/DB_General.h"
#include "foundation/util/DbLookups.h"
#include "refdata/RefDataHelpers.h"
#include "refdata/RefDataKeys.h"
#include "refdata/RefDataTexts.h"

DV_FuelVenDlg::DV_FuelVenDlg(QWidget* parent)
    : DB_PropDlg(parent, kResourceId, kResourceId, 12), vendor_("Vendors", "*", nullptr, nullptr, nullptr, "ID") {
    vendor_.SetKeepOthersChanges(true); // another clerk's change to the vendor shown is not written over
    PinCurrentVendor();
    Commands().Add(kNewVendor, [this] { CmNewVendor(); });
    Commands().Add(kDeleteVendor, [this] { CmDeleteVendor(); });
    Commands().Add(kPickVendor, [this] { CmPickVendor(); });
    // The dialog has no Undo: Escape ends it without a save, a commit or a picked vendor.
    Commands().Add(platform::IDCANCEL, [this] { CloseWindow(platform::IDCANCEL); });
    if (QListWidget* list = VendorList()) {
        connect(list, &QListWidget::itemSelectionChanged, this, [this] {
            if (!filling_) {
                EvVendorSelChange();
            }
        });
    }
}

int& DV_FuelVenDlg::NewVendorCounter() {
    static int counter = 0;
    return counter;
}

QListWidget* DV_FuelVenDlg::VendorList() const {
    return ControlAs<QListWidget>(kVendorList);
}

void DV_FuelVenDlg::SetupWindow() {
    DB_PropDlg::SetupWindow();
    TransferData(platform::Transfer::Set);
}

void DV_FuelVenDlg::PinCurrentVendor() {
    if (vendor_.Read()) {
        std::string id, where;
        vendor_.GetString("ID", id);
        DB_Query::MakeCondition(where, "ID", id);
        vendor_.SetWhere(where);
    }
}

void DV_FuelVenDlg::FillVendorList() {
    QListWidget* list = VendorList();
    filling_ = true;
    list->clear();
    DB_Query query("Vendors", "*");
    if (query.RunSelect()) {
        std::string id;
        while (query.FetchNext()) {
            query.GetString("ID", id);
            refdata::AddLine(list, id);
        }
    }
    query.CloseTable();
    if (list->count() > 0) {
        list->setCurrentRow(0);
    }
    filling_ = false;
}

void DV_FuelVenDlg::TransferData(platform::Transfer direction) {
    if (direction == platform::Transfer::Set) {
        FillVendorList();
        SelectVendor(false);
        return;
    }
    SaveAndCommit(&vendor_);
}

void DV_FuelVenDlg::EvVendorSelChange() {
    SelectVendor(true);
}

void DV_FuelVenDlg::SelectVendor(bool storeFirst) {
    if (storeFirst) {
        TransferData(platform::Transfer::Get);
        if (CommitFailed()) {
            // The vendor shown (a new one rolled back with the failed commit) stays shown, to be saved again.
            std::string id;
            vendor_.GetString("ID", id);
            filling_ = true;
            VendorList()->setCurrentRow(refdata::FindLine(VendorList(), id));
            filling_ = false;
            return;
        }
    }
    const std::string id = refdata::Left(refdata::SelectedLine(VendorList()), 255);
    std::string where;
    if (VendorList()->currentRow() >= 0) {
        DB_Query::MakeCondition(where, "ID", id);
    }
    vendor_.SetWhere(where);
    vendor_.SetModified(false);
    PinCurrentVendor();
    if (VendorList()->currentRow() < 0) {
        vendor_.DefaultRecord();
    }
}

void DV_FuelVenDlg::CmNewVendor() {
    const refdata::NewKeyRules rules{refdata::Text(167), refdata::Left(refdata::Text(168), 19), "NewVendor%d", 169,
                                     258, refdata::kVendorEmpty};
    const auto id = refdata::AskNewKey(this, rules, NewVendorCounter(), vendor_.GetFieldLength("ID"));
    if (!id) {
        return;
    }
    if (VendorExists(*id)) {
        refdata::ErrorBox("Vendor '" + *id + refdata::Text(98));
        return;
    }
    QListWidget* list = VendorList();
    const std::string previous = refdata::SelectedLine(list);
    filling_ = true;
    list->setCurrentRow(refdata::AddLine(list, *id));
    filling_ = false;
    std::string where;
    DB_Query::MakeCondition(where, "ID", *id);
    vendor_.SetWhere(where);
    PinCurrentVendor();
    vendor_.SetString("ID", *id);
    vendor_.SetModified(true);
    if (!vendor_.Save()) {
        // The layer has told the user; the list shows only vendors the database holds.
        filling_ = true;
        delete list->takeItem(refdata::FindLine(list, *id));
        list->setCurrentRow(previous.empty() ? (list->count() > 0 ? 0 : -1) : refdata::FindLine(list, previous));
        filling_ = false;
        SelectVendor(false);
        return;
    }
    vendor_.SetWhere(where);
    PinCurrentVendor();
    vendor_.SetModified(false);
}

void DV_FuelVenDlg::CmDeleteVendor() {
    QListWidget* list = VendorList();
    if (list->currentRow() < 0) {
        return;
    }
    std::string id;
    vendor_.GetString("ID", id);
    if (!vendor_.Delete() && VendorExists(id)) {
        return;
    }
    filling_ = true;
    delete list->takeItem(list->currentRow());
    list->setCurrentRow(list->count() > 0 ? 0 : -1);
    filling_ = false;
    vendor_.SetWhere("");
    vendor_.SetOrderBy("ID");
    PinCurrentVendor();
    vendor_.SetModified(false);
}

void DV_FuelVenDlg::CmPickVendor() {
    std::string id;
    vendor_.GetString("ID", id);
    picked_ = VendorList()->currentRow() >= 0 ? id : std::string();
    CmClose();
    if (CommitFailed()) {
        picked_.clear(); // not stored: the dialog stays open, and no vendor is handed to the stop
    }
}
