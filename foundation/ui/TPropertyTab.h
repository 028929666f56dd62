// The self-drawn tab strip of a property sheet: one tab per page in one scrolling row or several stacked rows, the
// 3-D frame of the page area, page switching on a click, an arrow key or a mnemonic; it parents and places the
// sheet's page windows.
#pragma once

#include "foundation/ui/TabStripModel.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

class TPropertyDialog;
class TQuorvPropertyPage;

class TPropertyTab : public QWidget {
public:
    static constexpr int kControlId = 29000;

    TPropertyTab(TPropertyDialog* sheet, unsigned style);
    ~TPropertyTab() override;

    void AddEntry(const std::string& caption, TQuorvPropertyPage* page, bool enabled);
    int Count() const { return model_.Count(); }
    TQuorvPropertyPage* Page(int index) const;
    int Current() const { return model_.Current(); }
    const TabStripModel& Model() const { return model_; }

    // Creates the page windows inside the strip and shows the first enabled page (the sheet's set-up calls it).
    void Setup();
    // Makes a page current; -1 does nothing.
    void SelectPage(int index);
    // The next (+1) or previous (-1) shown and enabled page, wrapping; nothing when none other is.
    void StepPage(int step);
    // Selects the first enabled page whose caption has that mnemonic (upper case); whether one was found.
    bool SelectByMnemonic(char upper);
    void SetTabPen(const QColor& colour);
    const QColor& TabPen() const { return tabPen_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void MeasureTabs();
    void ShowCurrentPage();
    void PlacePages();
    void PaintTab(class QPainter& p, int index, const QRect& rect, bool front);

    TPropertyDialog* sheet_;
    TabStripModel model_;
    std::vector<QPointer<TQuorvPropertyPage>> pages_;
    QFont normalFont_;
    QFont boldFont_;
    QColor tabPen_ = Qt::black;
    bool setUp_ = false;
};
