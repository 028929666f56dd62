#include "foundation/report/RPT_SheetView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kChunk = 5000;

QColor SectionBackground(const RPT_Report& section, QColor current) {
    const auto* d = dynamic_cast<const RPT_RWFStyle*>(section.GetDefaultStyle());
    if (!section.GetDefaultStyle()) return current;
    if (d && d->GetPatternColor()) {
        const RPT_Color c = *d->GetPatternColor();
        return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    return Qt::white;
}

} // namespace

RPT_SheetView::RPT_SheetView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
}

RPT_SheetView::~RPT_SheetView() = default;

void RPT_SheetView::SetReport(const RPT_RptWFtrs* report,
                              const std::function<bool(std::uint32_t, std::uint32_t)>& progress) {
    metrics_.reset();
    layout_.reset();
    bodyTop_.assign(1, 0.0);
    fixedHeight_ = 0;
    background_ = Qt::white;
    if (report) {
        layout_ = std::make_unique<RPT_Layout>(*report);
        metrics_ = std::make_unique<RPT_SheetMetrics>(*layout_, viewport());
        background_ = SectionBackground(report->ColumnHeadings(), SectionBackground(*report, background_));
        const std::uint32_t fixed = layout_->TitleRows() + layout_->HeadingRows();
        for (std::uint32_t row = 0; row < fixed; ++row) fixedHeight_ += metrics_->RowHeight(row);
        const std::uint32_t body = layout_->BodyRows();
        bodyTop_.reserve(body + 1);
        for (std::uint32_t i = 0; i < body; ++i) {
            if (i % kChunk == 0 && i && progress) progress(i, body);
            bodyTop_.push_back(bodyTop_.back() + metrics_->RowHeight(fixed + i));
        }
        if (progress) progress(body, body);
        spareWidth_ = 3 * QFontMetricsF(metrics_->BaseFont(), viewport()).horizontalAdvance(QLatin1Char('0'));
    }
    UpdateScrollBars();
    viewport()->update();
}

int RPT_SheetView::HeaderBarHeight() const { return std::max(1, static_cast<int>(std::lround(70 / 15.0))); }

QSize RPT_SheetView::Extent() const {
    if (!metrics_) return {0, 0};
    const double w = metrics_->TotalWidth() + spareWidth_;
    const double h = fixedHeight_ + bodyTop_.back() + HeaderBarHeight();
    return {static_cast<int>(std::min(30000.0, std::ceil(w))), static_cast<int>(std::min(30000.0, std::ceil(h)))};
}

void RPT_SheetView::UpdateScrollBars() {
    const QSize area = viewport()->size();
    const double bodyArea = std::max(0.0, area.height() - fixedHeight_ - HeaderBarHeight());
    const double total = bodyTop_.back();
    verticalScrollBar()->setRange(0, static_cast<int>(std::max(0.0, std::ceil(total - bodyArea))));
    verticalScrollBar()->setPageStep(static_cast<int>(bodyArea));
    verticalScrollBar()->setSingleStep(16);
    const double width = metrics_ ? metrics_->TotalWidth() + spareWidth_ : 0;
    horizontalScrollBar()->setRange(0, static_cast<int>(std::max(0.0, std::ceil(width - area.width()))));
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setSingleStep(16);
}

void RPT_SheetView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void RPT_SheetView::scrollContentsBy(int, int) { viewport()->update(); }

int RPT_SheetView::RowAt(int y) const {
    if (!layout_) return -1;
    double top = HeaderBarHeight();
    const std::uint32_t fixed = layout_->TitleRows() + layout_->HeadingRows();
    for (std::uint32_t row = 0; row < fixed; ++row) {
        const double h = metrics_->RowHeight(row);
        if (y < top + h) return static_cast<int>(row);
        top += h;
    }
    const double inBody = y - top + verticalScrollBar()->value();
    const auto it = std::upper_bound(bodyTop_.begin(), bodyTop_.end(), inBody);
    const auto index = static_cast<std::uint32_t>(it - bodyTop_.begin());
    if (index == 0 || index > layout_->BodyRows()) return -1;
    return static_cast<int>(fixed + index - 1);
}

void RPT_SheetView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, background_);
    const int bar = HeaderBarHeight();
    painter.fillRect(QRect(0, 0, area.width(), bar), palette().button());
    if (!layout_) return;

    const double dx = -horizontalScrollBar()->value();
    const std::uint32_t fixed = layout_->TitleRows() + layout_->HeadingRows();
    // The body first, clipped below the frozen rows; then the frozen rows over it.
    painter.save();
    painter.setClipRect(QRectF(0, bar + fixedHeight_, area.width(), area.height()));
    const double scroll = verticalScrollBar()->value();
    auto first = std::upper_bound(bodyTop_.begin(), bodyTop_.end(), scroll);
    std::uint32_t i = first == bodyTop_.begin() ? 0 : static_cast<std::uint32_t>(first - bodyTop_.begin() - 1);
    painter.translate(dx, bar + fixedHeight_ - scroll);
    for (; i < layout_->BodyRows(); ++i) {
        const double top = bodyTop_[i];
        if (top - scroll > area.height()) break;
        metrics_->DrawRow(painter, fixed + i, top, false);
    }
    painter.restore();
    painter.save();
    painter.setClipRect(QRectF(0, bar, area.width(), fixedHeight_ + 1));
    painter.translate(dx, bar);
    double y = 0;
    for (std::uint32_t row = 0; row < fixed; ++row) y += metrics_->DrawRow(painter, row, y, false);
    painter.restore();
}
