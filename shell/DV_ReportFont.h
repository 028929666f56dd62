// The report font: the logical description that the reports build their fonts from, in points, and the font made
// from it at the screen's resolution.
#pragma once

#include <optional>
#include <string>

#include <QFont>

// A logical font as the reports describe it. Height and width are in points (0 width: the face's own).
struct DV_LogFont {
    int height = 8;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 400; // 400 regular, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    unsigned char charSet = 0;
    unsigned char outPrecision = 4;
    unsigned char clipPrecision = 0;
    unsigned char quality = 1;
    unsigned char pitchAndFamily = 1;
    std::string faceName = "Arial";

    bool operator==(const DV_LogFont&) const = default;
};

class DV_ReportFont {
public:
    // Converts width and height from points to device pixels (points x dots per inch / 72, rounded half away from
    // zero) and makes the font from the converted copy. When no font can be made (no window system yet, a
    // resolution that is not positive) everything stays as it was and the answer is false.
    bool Set(const DV_LogFont& font, int dpiX, int dpiY);

    // The description as it was given (points), the font's height in pixels, and the font once one was made.
    const DV_LogFont& LogFont() const { return logFont_; }
    int DeviceHeight() const { return deviceHeight_; }
    const std::optional<QFont>& Font() const { return font_; }

    // A size in points at a resolution, in device pixels, rounded half away from zero.
    static int PointsToDevice(int points, int dpi);

private:
    DV_LogFont logFont_;
    int deviceHeight_ = 0;
    std::optional<QFont> font_;
};
