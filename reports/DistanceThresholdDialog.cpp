#include "reports/DistanceThresholdDialog.h"

#include "foundation/db/DB_Record.h"
#include "foundation/ui/DialogResources.h"
#include "foundation/ui/DB_Edit.h"

// The dialog registers its layout itself: it may be the first dialog a process opens.
DistanceThresholdDialog::DistanceThresholdDialog(QWidget* parent, DB_Record& options)
    : platform::Dialog(parent, DialogResource(kResourceId)), options_(options),
      threshold_(new DB_Edit(this, kThreshold, "Mileage", &options)) {}

void DistanceThresholdDialog::SetupWindow() {
    platform::Dialog::SetupWindow();
    TransferData(platform::Transfer::Set);
}

void DistanceThresholdDialog::TransferData(platform::Transfer direction) {
    EnableControl(kThreshold, true);
    if (direction == platform::Transfer::Set) {
        threshold_->LoadField();
        return;
    }
    // A threshold typed with a decimal comma ("12,5") would be stored as another number: the dialog stays open.
    if (threshold_->RefuseNumber(windowTitle().toStdString())) {
        saved_ = false;
        return;
    }
    threshold_->StoreField();
    // OK on the threshold proposed (the last one stored) has nothing to write: the record is not modified, and a
    // save of an unmodified record answers false, which must not keep the dialog open.
    saved_ = !options_.IsModified() || options_.Save();
}

// A save the database refused has been reported by the database layer; the dialog stays open with what was typed,
// so the report never runs on a threshold that was not stored.
void DistanceThresholdDialog::CmOk() {
    TransferData(platform::Transfer::Get);
    if (!saved_) return;
    CloseWindow(platform::IDOK);
}
