#include "foundation/ui/TPropertyTab.h"

#include "foundation/ui/TPropertyDialog.h"
#include "foundation/ui/TQuorvPropertyPage.h"
#include "platform/window/DialogLayouts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

TPropertyTab::TPropertyTab(TPropertyDialog* sheet, unsigned style)
    : QWidget(sheet), sheet_(sheet), model_(style), normalFont_(QApplication::font()), boldFont_(normalFont_) {
    setObjectName(QString::fromStdString(platform::ControlName(kControlId)));
    boldFont_.setWeight(QFont::Bold);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    const int textHeight = QFontMetrics(boldFont_).boundingRect(QRect(), Qt::AlignCenter, "(|&y#").height();
    model_.SetRowHeight(textHeight + 10);
    const int arrow = style ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    model_.SetArrowSize(arrow, arrow);
    setGeometry(0, 0, 1, 1);
}

TPropertyTab::~TPropertyTab() = default;

void TPropertyTab::AddEntry(const std::string& caption, TQuorvPropertyPage* page, bool enabled) {
    model_.AddEntry(caption, enabled);
    pages_.emplace_back(page);
}

TQuorvPropertyPage* TPropertyTab::Page(int index) const {
    if (index == -1) {
        index = model_.Current();
    }
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return pages_[index].data();
}

void TPropertyTab::MeasureTabs() {
    QFontMetrics metrics(boldFont_);
    std::vector<int> widths;
    for (int i = 0; i < Count(); ++i) {
        widths.push_back(
            metrics.boundingRect(QRect(), Qt::TextShowMnemonic, QString::fromStdString(model_.Caption(i))).width());
    }
    model_.SetCaptionWidths(widths);
}

void TPropertyTab::Setup() {
    if (setUp_) {
        return;
    }
    setUp_ = true;
    MeasureTabs();
    for (auto& page : pages_) {
        if (page) {
            page->setParent(this, Qt::Widget);
            page->Create();
            page->hide();
        }
    }
    for (int i = 0; i < Count(); ++i) {
        if (model_.Shown(i) && model_.Enabled(i)) {
            model_.SetCurrent(i);
            sheet_->PageChanged(i);
            if (TQuorvPropertyPage* page = Page(i)) {
                page->SetActive();
            }
            break;
        }
    }
    if (Count() > 0) {
        ShowCurrentPage();
    }
}

void TPropertyTab::ShowCurrentPage() {
    if (isVisible() && !hasFocus()) {
        setFocus(Qt::OtherFocusReason);
    }
    if (TQuorvPropertyPage* page = Page(-1)) {
        page->setGeometry(model_.PageRect());
        page->show();
    }
}

void TPropertyTab::PlacePages() {
    for (auto& page : pages_) {
        if (page) {
            page->setGeometry(model_.PageRect());
        }
    }
}

void TPropertyTab::SelectPage(int index) {
    if (index < 0 || index >= Count()) {
        return;
    }
    if (index == model_.Current()) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    if (model_.Current() < 0) {
        model_.SetCurrent(0);
    }
    const bool scrolled = model_.ScrollIntoView(index);
    TQuorvPropertyPage* old = Page(-1);
    if (old && old != Page(index)) {
        old->hide(); // no data is taken from the page it leaves
    }
    model_.MoveRowToFront(index);
    model_.SetCurrent(index);
    if (scrolled) {
        model_.UpdateScrollArrows();
    }
    update();
    ShowCurrentPage();
    sheet_->PageChanged(index);
    if (TQuorvPropertyPage* page = Page(index)) {
        page->SetActive();
    }
}

void TPropertyTab::StepPage(int step) {
    const int target = model_.StepTarget(step);
    if (target >= 0) {
        SelectPage(target);
        repaint();
    }
}

bool TPropertyTab::SelectByMnemonic(char upper) {
    const int index = model_.MnemonicIndex(upper);
    if (index < 0) {
        return false;
    }
    SelectPage(index);
    return true;
}

void TPropertyTab::SetTabPen(const QColor& colour) {
    tabPen_ = colour;
    update();
}

void TPropertyTab::resizeEvent(QResizeEvent*) {
    MeasureTabs();
    model_.Resize(width(), height());
    PlacePages();
    update();
}

void TPropertyTab::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const TabStripModel::Hit hit = model_.HitTest(event->position().toPoint());
    switch (hit.kind) {
    case TabStripModel::HitLeftArrow:
    case TabStripModel::HitRightArrow:
        if (model_.ScrollBy(hit.kind == TabStripModel::HitLeftArrow ? -1 : +1)) {
            repaint();
        }
        break;
    case TabStripModel::HitTab:
        SelectPage(hit.index);
        break;
    case TabStripModel::HitNothing:
        break;
    }
}

void TPropertyTab::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        return; // the sheet's keyboard hook handles Ctrl+PgUp and Ctrl+PgDn
    }
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up:
        StepPage(-1);
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down:
        StepPage(+1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TPropertyTab::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void TPropertyTab::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}
