// The report font made at the screen's resolution.
#include "shell/DV_ReportFont.h"

#include <algorithm>
#include <cstdlib>

#include <QGuiApplication>

int DV_ReportFont::PointsToDevice(int points, int dpi)
{
    const long product = long(points) * dpi;
    const long rounded = (std::labs(product) + 36) / 72;
    return int(product < 0 ? -rounded : rounded);
}

bool DV_ReportFont::Set(const DV_LogFont& font, int dpiX, int dpiY)
{
    if (dpiX <= 0 || dpiY <= 0 || qGuiApp == nullptr) {
        return false; // fonts exist only once the window system is up
    }
    const int width = PointsToDevice(font.width, dpiX);
    const int height = PointsToDevice(font.height, dpiY);
    QFont made(QString::fromStdString(font.faceName));
    // A negative height asks for the character height, a positive one for the cell: both are a pixel size here.
    if (height != 0) {
        made.setPixelSize(std::abs(height));
    }
    if (width != 0 && height != 0) {
        // The average character width relative to the face's own at that height.
        made.setStretch(std::clamp(std::abs(width) * 200 / std::abs(height), 1, 4000));
    }
    made.setWeight(QFont::Weight(std::clamp(font.weight, 1, 1000)));
    made.setItalic(font.italic);
    made.setUnderline(font.underline);
    made.setStrikeOut(font.strikeOut);
    made.setStyleHint((font.pitchAndFamily & 0xF0) == 0x30 ? QFont::Monospace : QFont::SansSerif);
    font_ = made;
    logFont_ = font;
    deviceHeight_ = height;
    return true;
}
