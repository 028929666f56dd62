// Sizes and painting of a report's sheet rows on a paint device: column widths from the characters of the
// sheet's default font, row heights that follow their largest font, and cells drawn with their formats.
#pragma once

#include "foundation/report/RPT_Layout.h"

#include <QFont>
#include <QString>

#include <map>
#include <vector>

class QPainter;
class QPaintDevice;

class RPT_SheetMetrics {
public:
    static constexpr int kDefaultColumnChars = 9;

    // Measures on the device given (its resolution turns points into its units).
    RPT_SheetMetrics(const RPT_Layout& layout, QPaintDevice* device);

    // The sheet's default font: the body default style's face and size, else Arial 10.
    const QFont& BaseFont() const { return base_; }
    double ColumnLeft(std::uint32_t column) const { return left_[column]; }
    double ColumnWidth(std::uint32_t column) const { return left_[column + 1] - left_[column]; }
    double TotalWidth() const { return left_.back(); }
    double RowHeight(std::uint32_t sheetRow);
    // Paints the row with its top at y and returns its height. Left-aligned text runs on over empty cells to its
    // right, as on the sheet; noColor leaves out shading and text colours.
    double DrawRow(QPainter& painter, std::uint32_t sheetRow, double y, bool noColor);

    struct Format {
        RPT_CellFormat cell;
        QFont font;
        double lineHeight = 0;
    };
    const Format& FormatAt(std::uint32_t sheetRow, std::uint32_t column);

private:
    const RPT_Layout& layout_;
    QPaintDevice* device_;
    QFont base_;
    std::vector<double> left_; // column edges, one more than the columns
    std::map<RPT_CellStyles, Format> formats_;
    std::vector<float> heights_; // 0 until measured
    // Rows without cell styles of their own are as high as every other such row of their section and style.
    std::map<std::pair<int, const RPT_Style*>, float> plainHeights_;
};
