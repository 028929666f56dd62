#include "reports/DisplayReportDialog.h"

#include "foundation/ui/DialogResources.h"

#include <QLineEdit>

DisplayReportDialog::DisplayReportDialog(QWidget* parent, bool fleets, bool units, bool trailers, bool trips,
                                         bool jurisdictions)
    : platform::Dialog(parent, DialogResource(kResourceId)), flags_{fleets, units, trailers, trips, jurisdictions} {}

void DisplayReportDialog::SetupWindow() {
    platform::Dialog::SetupWindow();
    TransferData(platform::Transfer::Set);
}

void DisplayReportDialog::TransferData(platform::Transfer direction) {
    if (direction != platform::Transfer::Set) return;
    const int ids[5] = {kFleets, kUnits, kTrailers, kTrips, kJurisdictions};
    for (int i = 0; i < 5; ++i) {
        if (auto* field = ControlAs<QLineEdit>(ids[i])) field->setText(flags_[i] ? "Yes" : "No");
    }
}
