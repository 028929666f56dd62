// The report font: the logical description that the reports build their fonts from, in points, and the font made
// from it at the screen's resolution.
#pragma once

#include <optional>
#include <string>

#include <QFont>

#include "foundation/report/RPT_RWFStyle.h"

// The report font at start: Arial, 8 points, regular (the reports' logical-font record, height in points).
RPT_LogFont DV_InitialReportFont();

class DV_ReportFont {
public:
    // Converts width and height from points to device pixels (points x dots per inch / 72, rounded half away from
    // zero) and makes the font from the converted copy. When no font can be made (no window system yet, a
    // resolution that is not positive) everything stays as it was and the answer is false.
    bool Set(const RPT_LogFont& font, int dpiX, int dpiY);

    // The description as it was given (points), the font's height in pixels, and the font once one was made.
    const RPT_LogFont& LogFont() const { return logFont_; }
    int DeviceHeight() const { return deviceHeight_; }
    const std::optional<QFont>& Font() const { return font_; }

    // A size in points at a resolution, in device pixels, rounded half away from zero.
    static int PointsToDevice(int points, int dpi);

private:
    RPT_LogFont logFont_;
    int deviceHeight_ = 0;
    std::optional<QFont> font_;
};
