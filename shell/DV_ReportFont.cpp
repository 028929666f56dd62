// The report font made at the screen's resolution.
#include "shell/DV_ReportFont.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QGuiApplication>

RPT_LogFont DV_InitialReportFont()
{
    RPT_LogFont font;
    font.height = 8;
    font.weight = 400;
    font.outPrecision = 4;
    font.quality = 1;
    font.pitchAndFamily = 1;
    std::snprintf(font.faceName, sizeof font.faceName, "%s", "Arial");
    return font;
}

int DV_ReportFont::PointsToDevice(int points, int dpi)
{
    const long product = long(points) * dpi;
    const long rounded = (std::labs(product) + 36) / 72;
    return int(product < 0 ? -rounded : rounded);
}

bool DV_ReportFont::Set(const RPT_LogFont& font, int dpiX, int dpiY)
{
    if (dpiX <= 0 || dpiY <= 0 || qGuiApp == nullptr) {
        return false; // fonts exist only once the window system is up
    }
    const int width = PointsToDevice(font.width, dpiX);
    const int height = PointsToDevice(font.height, dpiY);
    QFont made(QString::fromUtf8(font.faceName, int(strnlen(font.faceName, sizeof font.faceName))));
    // A negative height asks for the character height, a positive one for the cell: both are a pixel size here.
    if (height != 0) {
        made.setPixelSize(std::abs(height));
    }
    if (width != 0 && height != 0) {
        // The average character width relative to the face's own at that height.
        made.setStretch(std::clamp(std::abs(width) * 200 / std::abs(height), 1, 4000));
    }
    // Weight 0 leaves the choice to the font system: regular.
    made.setWeight(font.weight == 0 ? QFont::Normal : QFont::Weight(std::clamp(font.weight, 1, 1000)));
    made.setItalic(font.italic != 0);
    made.setUnderline(font.underline != 0);
    made.setStrikeOut(font.strikeOut != 0);
    made.setStyleHint((font.pitchAndFamily & 0xF0) == 0x30 ? QFont::Monospace : QFont::SansSerif);
    font_ = made;
    logFont_ = font;
    deviceHeight_ = height;
    return true;
}
