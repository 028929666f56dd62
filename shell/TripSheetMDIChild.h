// The base of the windows a trip sheet opens for its trip (stops and fuel purchases, the routing trip sheet): an
// MDI child that keeps its trip sheet from taking input while it is open, and that the trip sheet finds as its
// companion (kept in front of it, closed before it).
#pragma once

#include "shell/MainWinMDIChild.h"

#include <QPointer>

class TripSheetMDIChild : public TDecoratedMDIChild {
public:
    // tripSheet: the trip sheet's child, disabled from now until this window goes.
    TripSheetMDIChild(QMdiArea* client, const std::string& title, QWidget* clientWindow, MainWinMDIChild* tripSheet);
    ~TripSheetMDIChild() override;

    MainWinMDIChild* TripSheet() const { return tripSheet_; }

private:
    QPointer<MainWinMDIChild> tripSheet_;
};
