// Tool bars and sizing of the windows that the trip sheet opens beside it (stops and fuel purchases, the trip
// list): a bar of command buttons with the string table's hints, and the window fitted to its sheet.
#pragma once

#include <vector>

class DV_BaseSS;
class QMdiSubWindow;
class TipControlBar;

// A 10-point tool bar with one button per command (0 stands for a separator), each sending its command.
TipControlBar* MakeTripBar(QMdiSubWindow* child, const std::vector<int>& buttons);

// Sizes the window to its sheet's whole extent plus scroll bars and tool bar, limited by the client area.
void FitChildToSheet(QMdiSubWindow& child, const DV_BaseSS& sheet);
