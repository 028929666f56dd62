#include "foundation/report/RPT_SheetMetrics.h"

#include "foundation/report/RPT_XlsxExport.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {

constexpr double kPad = 2.0; // space between a cell's edge and its text

QColor ToQColor(RPT_Color bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

void Line(QPainter& painter, RPT_Line kind, QPointF a, QPointF b, bool vertical) {
    if (kind == RPT_Line::None) return;
    QPen pen(Qt::black);
    pen.setCosmetic(false);
    pen.setWidthF(kind == RPT_Line::Thick ? 1.5 : 0.5);
    if (kind == RPT_Line::Dotted) pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    if (kind == RPT_Line::Double) {
        const QPointF shift = vertical ? QPointF(1, 0) : QPointF(0, 1);
        painter.drawLine(a - shift, b - shift);
        painter.drawLine(a + shift, b + shift);
    } else {
        painter.drawLine(a, b);
    }
}

} // namespace

RPT_SheetMetrics::RPT_SheetMetrics(const RPT_Layout& layout, QPaintDevice* device)
    : layout_(layout), device_(device), heights_(layout.SheetRows(), 0.0f) {
    base_ = QFont(QStringLiteral("Arial"));
    base_.setPointSizeF(10);
    if (const auto* d = dynamic_cast<const RPT_RWFStyle*>(layout.Report().GetDefaultStyle())) {
        if (d->GetFontName() && *d->GetFontName()) base_.setFamily(QString::fromUtf8(d->GetFontName()));
        if (d->GetFontSize() > 0) base_.setPointSizeF(d->GetFontSize());
    }
    const double charWidth = QFontMetricsF(base_, device_).horizontalAdvance(QLatin1Char('0'));
    left_.push_back(0);
    for (std::uint32_t i = 0; i < layout.Columns(); ++i) {
        const std::uint32_t chars = layout.ColumnWidth(i) ? layout.ColumnWidth(i) : kDefaultColumnChars;
        left_.push_back(left_.back() + chars * charWidth + 2 * kPad);
    }
}

const RPT_SheetMetrics::Format& RPT_SheetMetrics::FormatAt(std::uint32_t sheetRow, std::uint32_t column) {
    const RPT_CellStyles styles = layout_.StylesAt(sheetRow, column);
    auto [it, added] = formats_.try_emplace(styles);
    if (added) {
        Format& f = it->second;
        f.cell = styles.Compose();
        f.font = base_;
        if (!f.cell.fontName.empty()) f.font.setFamily(QString::fromStdString(f.cell.fontName));
        if (f.cell.fontSize > 0) f.font.setPointSizeF(f.cell.fontSize);
        f.font.setBold(f.cell.bold);
        f.font.setItalic(f.cell.italic);
        f.font.setUnderline(f.cell.underline);
        f.lineHeight = QFontMetricsF(f.font, device_).height();
    }
    return it->second;
}

double RPT_SheetMetrics::RowHeight(std::uint32_t sheetRow) {
    if (sheetRow >= heights_.size()) return 0;
    if (heights_[sheetRow] != 0) return heights_[sheetRow];
    RPT_CellStyles::Section section;
    const RPT_Row* row = layout_.RowAt(sheetRow, &section);
    float* plain = nullptr;
    if (!row->HasCellSlots()) {
        auto [it, added] = plainHeights_.try_emplace({section, row->GetStyle()}, 0.0f);
        if (!added) return heights_[sheetRow] = it->second;
        plain = &it->second;
    }
    double h = QFontMetricsF(base_, device_).height();
    for (std::uint32_t i = 0; i < layout_.Columns(); ++i) h = std::max(h, FormatAt(sheetRow, i).lineHeight);
    heights_[sheetRow] = static_cast<float>(h + kPad);
    if (plain) *plain = heights_[sheetRow];
    return heights_[sheetRow];
}

double RPT_SheetMetrics::DrawRow(QPainter& painter, std::uint32_t sheetRow, double y, bool noColor) {
    const RPT_Row* row = layout_.RowAt(sheetRow);
    if (!row) return 0;
    const double height = RowHeight(sheetRow);
    const std::uint32_t c = layout_.Columns();

    std::vector<std::string_view> texts(c);
    row->ForEachCell([&](std::uint32_t i, std::string_view text) {
        if (i < c) texts[i] = text;
    });

    // Shading first, so that text running on over the next cells is not painted over.
    for (std::uint32_t i = 0; i < c; ++i) {
        const Format& f = FormatAt(sheetRow, i);
        if (f.cell.pattern && !noColor)
            painter.fillRect(QRectF(left_[i], y, ColumnWidth(i), height), ToQColor(*f.cell.pattern));
    }
    for (std::uint32_t i = 0; i < c; ++i) {
        const Format& f = FormatAt(sheetRow, i);
        const QRectF cell(left_[i], y, ColumnWidth(i), height);
        if (!texts[i].empty()) {
            const bool number = RPT_XlsxExport::IsPlainNumber(texts[i]);
            Qt::Alignment align;
            switch (f.cell.hAlign) {
            case RPT_HAlign::Left: align = Qt::AlignLeft; break;
            case RPT_HAlign::Center: align = Qt::AlignHCenter; break;
            case RPT_HAlign::Right: align = Qt::AlignRight; break;
            case RPT_HAlign::General: align = number ? Qt::AlignRight : Qt::AlignLeft; break;
            }
            align |= f.cell.vAlign == RPT_VAlign::Top      ? Qt::AlignTop
                     : f.cell.vAlign == RPT_VAlign::Middle ? Qt::AlignVCenter
                                                           : Qt::AlignBottom;
            QRectF box = cell.adjusted(kPad, 0, -kPad, 0);
            if (align & Qt::AlignLeft) {
                std::uint32_t last = i;
                while (last + 1 < c && texts[last + 1].empty()) ++last;
                box.setRight(left_[last + 1] - kPad);
            }
            painter.setFont(f.font);
            painter.setPen(f.cell.textColor && !noColor ? ToQColor(*f.cell.textColor) : QColor(Qt::black));
            painter.save();
            painter.setClipRect(box.adjusted(-kPad, 0, kPad, 0));
            painter.drawText(box, align | Qt::TextSingleLine,
                             QString::fromUtf8(texts[i].data(), static_cast<int>(texts[i].size())));
            painter.restore();
        }
        Line(painter, f.cell.top, cell.topLeft(), cell.topRight(), false);
        Line(painter, f.cell.bottom, cell.bottomLeft(), cell.bottomRight(), false);
        Line(painter, f.cell.left, cell.topLeft(), cell.bottomLeft(), true);
        Line(painter, f.cell.right, cell.topRight(), cell.bottomRight(), true);
    }
    return height;
}
