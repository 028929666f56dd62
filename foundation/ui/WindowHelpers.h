// Window helpers shared by the program's dialogs and windows: centring a window over its parent inside the desktop,
// and sizes in points turned into device pixels.
#pragma once

#include <QRect>

class QPaintDevice;
class QWidget;

// Moves `window` so that it is centred over its parent window and lies inside the desktop.
void CenterOnParent(QWidget* window);

// The rectangle `window` moved to the centre of `parent` and into `desktop` (a window wider than the desktop is
// aligned with its left edge, one taller with its top edge).
QRect CenteredRect(const QRect& window, const QRect& parent, const QRect& desktop);

// Turns the pair (x, y) in points into pixels of `device` (the screen when none); unchanged when there is no screen.
void PointsToPixels(const QPaintDevice* device, int& x, int& y);

// The same at the given dots per inch: value × dpi ÷ 72 in single precision, clamped to 32 bits, rounded half away
// from zero.
void PointsToPixels(int dpiX, int dpiY, int& x, int& y);
