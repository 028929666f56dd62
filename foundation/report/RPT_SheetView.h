// The read-only sheet on which a report window shows its report: title and heading rows stay at the top while
// the body scrolls, a blank column-heading bar above them, no grid lines, cells painted with their formats.
// Rows are painted as they come into view, so a report of any length shows at once.
#pragma once

#include "foundation/report/RPT_Layout.h"
#include "foundation/report/RPT_SheetMetrics.h"

#include <QAbstractScrollArea>

#include <functional>
#include <memory>
#include <vector>

class RPT_SheetView : public QAbstractScrollArea {
public:
    explicit RPT_SheetView(QWidget* parent = nullptr);
    ~RPT_SheetView() override;

    // Lays the report out (nullptr shows an empty sheet). progress(done, total) is called between chunks of
    // rows; returning false stops measuring early (the rest is measured when painted).
    void SetReport(const RPT_RptWFtrs* report, const std::function<bool(std::uint32_t, std::uint32_t)>& progress = {});

    // The size in pixels the used area needs: columns, the 3-character spare column, all rows and the heading
    // bar; each at most 30000.
    QSize Extent() const;
    // The sheet's background: the heading section's default shading, else the body's, else white.
    QColor Background() const { return background_; }
    // The sheet row at a point of the viewport, or -1.
    int RowAt(int y) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollBars();
    int HeaderBarHeight() const;
    double BodyTop(std::uint32_t sheetRow) const;

    std::unique_ptr<RPT_Layout> layout_;
    std::unique_ptr<RPT_SheetMetrics> metrics_;
    std::vector<double> bodyTop_; // top of each body row from the first body row; one more than the rows
    double fixedHeight_ = 0;
    double spareWidth_ = 0;
    QColor background_ = Qt::white;
};
