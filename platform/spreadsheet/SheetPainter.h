// Draws cells of a sheet with their fills, borders, fonts, alignment and number formats, for the sheet view and
// for printing alike. Geometry is in twips of the sheet, scaled by the caller's device units per twip.
#pragma once

#include "platform/spreadsheet/Workbook.h"

#include <QRectF>

class QPainter;

namespace platform::ss {

struct PaintOptions {
    double unitsPerTwip = 96.0 / 1440.0; // device units per twip
    bool noColor = false;                // everything black on white, no fills
    bool gridLines = true;
    bool showZeroValues = true;
};

class SheetPainter {
public:
    SheetPainter(const Workbook& book, int sheet) : book_(book), sheet_(book.GetSheet(sheet)) {}

    // Widths and heights in twips (a character of the default font is about 140 twips wide).
    double ColTwips(int col) const { return sheet_.ColWidth(col) * 140.0 / 256.0; }
    double RowTwips(int row) const { return sheet_.RowHeight(row); }

    // Paints rows r1..r2 and columns c1..c2 with the top-left cell at `origin` (device units).
    void Paint(QPainter& p, const RangeRef& range, QPointF origin, const PaintOptions& options) const;

private:
    const Workbook& book_;
    const Sheet& sheet_;
};

} // namespace platform::ss
