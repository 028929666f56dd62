#include "shell/TripSheetMDIChild.h"

TripSheetMDIChild::TripSheetMDIChild(QMdiArea* client, const std::string& title, QWidget* clientWindow,
                                     MainWinMDIChild* tripSheet)
    : TDecoratedMDIChild(client, title, clientWindow), tripSheet_(tripSheet) {
    if (tripSheet_)
        tripSheet_->DisableTripSheet();
}

TripSheetMDIChild::~TripSheetMDIChild() {
    if (tripSheet_)
        tripSheet_->EnableTripSheet();
}
