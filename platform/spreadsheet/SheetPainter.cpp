#include "platform/spreadsheet/SheetPainter.h"

#include "platform/spreadsheet/NumberFormat.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <vector>

namespace platform::ss {
namespace {

QColor ToQColor(Color c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

Qt::BrushStyle PatternBrush(int pattern) {
    switch (pattern) {
    case 1: return Qt::SolidPattern;
    case 2: return Qt::Dense4Pattern;
    case 3: return Qt::Dense2Pattern;
    case 4: return Qt::Dense6Pattern;
    case 5:
    case 11: return Qt::HorPattern;
    case 6:
    case 12: return Qt::VerPattern;
    case 7:
    case 13: return Qt::FDiagPattern;
    case 8:
    case 14: return Qt::BDiagPattern;
    case 9:
    case 15: return Qt::CrossPattern;
    case 10:
    case 16: return Qt::DiagCrossPattern;
    case 17: return Qt::Dense6Pattern;
    case 18: return Qt::Dense7Pattern;
    default: return Qt::NoBrush;
    }
}

QPen BorderPen(const BorderLine& line, double unit, bool noColor) {
    QPen pen(noColor ? Qt::black : ToQColor(line.color));
    double px = std::max(1.0, 15 * unit); // a thin line is about three quarters of a point
    switch (line.style) {
    case kLineMedium: pen.setWidthF(px * 2); break;
    case kLineThick: pen.setWidthF(px * 3); break;
    case kLineDashed: pen.setStyle(Qt::DashLine); pen.setWidthF(px); break;
    case kLineDotted: pen.setStyle(Qt::DotLine); pen.setWidthF(px); break;
    case kLineHair: pen.setWidthF(px / 2); break;
    default: pen.setWidthF(px); break;
    }
    return pen;
}

} // namespace

void SheetPainter::Paint(QPainter& p, const RangeRef& range, QPointF origin, const PaintOptions& o) const {
    const double u = o.unitsPerTwip;
    std::vector<double> xs{origin.x()}, ys{origin.y()};
    for (int c = range.c1; c <= range.c2; ++c)
        xs.push_back(xs.back() + ColTwips(c) * u);
    for (int r = range.r1; r <= range.r2; ++r)
        ys.push_back(ys.back() + RowTwips(r) * u);
    auto cellRect = [&](int r, int c) {
        return QRectF(QPointF(xs[c - range.c1], ys[r - range.r1]), QPointF(xs[c - range.c1 + 1], ys[r - range.r1 + 1]));
    };

    // Fills first, then grid lines, then texts, then borders, so that borders stay on top.
    sheet_.ForEach(range, [&](int r, int c, const Cell& cell) {
        const CellFormat& f = book_.Formats().Get(cell.format);
        if (f.pattern > 0 && !o.noColor) {
            QRectF rect = cellRect(r, c);
            if (f.pattern != 1)
                p.fillRect(rect, ToQColor(f.patternBg));
            p.fillRect(rect, QBrush(ToQColor(f.patternFg), PatternBrush(f.pattern)));
        }
    });
    if (o.gridLines) {
        p.setPen(QPen(QColor(192, 192, 192), 0));
        for (double x : xs)
            p.drawLine(QPointF(x, ys.front()), QPointF(x, ys.back()));
        for (double y : ys)
            p.drawLine(QPointF(xs.front(), y), QPointF(xs.back(), y));
    }
    sheet_.ForEach(range, [&](int r, int c, const Cell& cell) {
        if (cell.value.IsEmpty())
            return;
        if (!o.showZeroValues && cell.value.IsNumber() && cell.value.number() == 0)
            return;
        const CellFormat& f = book_.Formats().Get(cell.format);
        FormattedText shown = FormatValue(cell.value, f.numberFormat);
        if (shown.text.empty())
            return;
        QFont font(QString::fromStdString(f.font.name));
        font.setPixelSize(std::max(1, static_cast<int>(f.font.sizeTwips * u + 0.5)));
        font.setBold(f.font.bold);
        font.setItalic(f.font.italic);
        font.setUnderline(f.font.underline);
        font.setStrikeOut(f.font.strikeout);
        p.setFont(font);
        Color color = shown.color ? *shown.color : f.font.color;
        p.setPen(o.noColor ? QColor(Qt::black) : ToQColor(color));
        int h = f.hAlign;
        if (h == kHGeneral)
            h = cell.value.IsNumber() ? kHRight : (cell.value.IsBool() || cell.value.IsError()) ? kHCenter : kHLeft;
        QRectF rect = cellRect(r, c);
        // Left-aligned text runs on over empty neighbours, as in the common spreadsheets.
        if (h == kHLeft && cell.value.IsText() && !f.wrap) {
            int next = c + 1;
            while (next <= range.c2 && !sheet_.Find(r, next)) {
                rect.setRight(xs[next - range.c1 + 1]);
                ++next;
            }
            const Cell* n = next <= range.c2 ? sheet_.Find(r, next) : nullptr;
            while (n && n->value.IsEmpty() && next <= range.c2) {
                rect.setRight(xs[next - range.c1 + 1]);
                ++next;
                n = next <= range.c2 ? sheet_.Find(r, next) : nullptr;
            }
        }
        int flags = 0;
        flags |= h == kHRight ? Qt::AlignRight : (h == kHCenter || h == kHCenterAcross) ? Qt::AlignHCenter
                                                                                          : Qt::AlignLeft;
        flags |= f.vAlign == kVTop ? Qt::AlignTop : f.vAlign == kVCenter ? Qt::AlignVCenter : Qt::AlignBottom;
        if (f.wrap)
            flags |= Qt::TextWordWrap;
        double pad = 30 * u;
        p.save();
        p.setClipRect(rect);
        p.drawText(rect.adjusted(pad, 0, -pad, 0), flags, QString::fromStdString(shown.text));
        p.restore();
    });
    sheet_.ForEach(range, [&](int r, int c, const Cell& cell) {
        const CellFormat& f = book_.Formats().Get(cell.format);
        QRectF rect = cellRect(r, c);
        if (f.top.style) {
            p.setPen(BorderPen(f.top, u, o.noColor));
            p.drawLine(rect.topLeft(), rect.topRight());
        }
        if (f.bottom.style) {
            p.setPen(BorderPen(f.bottom, u, o.noColor));
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
        }
        if (f.left.style) {
            p.setPen(BorderPen(f.left, u, o.noColor));
            p.drawLine(rect.topLeft(), rect.bottomLeft());
        }
        if (f.right.style) {
            p.setPen(BorderPen(f.right, u, o.noColor));
            p.drawLine(rect.topRight(), rect.bottomRight());
        }
    });
}

} // namespace platform::ss
