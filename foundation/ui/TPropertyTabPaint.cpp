// Drawing of the tab strip: the page frame, the scroll arrows and the tabs, in the 3-D colours of the system.
#include "foundation/ui/TPropertyTab.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

struct Colours {
    QColor highlight, face, shadow, frame, text, grey;
};

} // namespace

void TPropertyTab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const Colours c{pal.color(QPalette::Light),      pal.color(QPalette::Button),
                    pal.color(QPalette::Dark),       pal.color(QPalette::Shadow),
                    pal.color(QPalette::WindowText), pal.color(QPalette::Disabled, QPalette::WindowText)};
    const int w = width();
    const int h = height();
    const int bandBottom = model_.RowCount() * model_.RowHeight();

    // The band behind the tabs and the page frame under them.
    p.fillRect(0, 0, w, bandBottom, c.face);
    p.fillRect(QRect(1, bandBottom + 1, w - 3, h - bandBottom - 3), c.face);
    p.setPen(c.highlight);
    p.drawLine(0, bandBottom, w - 1, bandBottom);
    p.drawLine(0, bandBottom, 0, h - 1);
    p.setPen(c.frame);
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.drawLine(w - 1, bandBottom, w - 1, h - 1);
    p.setPen(c.shadow);
    p.drawLine(1, h - 2, w - 2, h - 2);
    p.drawLine(w - 2, bandBottom + 1, w - 2, h - 2);

    int clipRight = w;
    if (!model_.MultiRow() && model_.ArrowsShown()) {
        for (bool left : {true, false}) {
            QStyleOption option;
            option.initFrom(this);
            option.rect = left ? model_.LeftArrowRect() : model_.RightArrowRect();
            const bool active = left ? model_.CanScrollLeft() : model_.CanScrollRight();
            if (!active) {
                option.state &= ~QStyle::State_Enabled;
                option.palette.setCurrentColorGroup(QPalette::Disabled);
            }
            style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &p, this);
            style()->drawPrimitive(left ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowRight, &option, &p,
                                   this);
        }
        clipRight = model_.LeftArrowRect().left() - 4;
    }

    p.save();
    p.setClipRect(QRect(0, 0, clipRight, h));
    // The rows behind first, so that the raised current tab of the front row is not drawn over.
    if (model_.MultiRow()) {
        for (int position = model_.RowCount() - 1; position >= 0; --position) {
            const auto [first, last] = model_.Row(model_.RowAtPosition(position));
            for (int i = first; i <= last; ++i) {
                if (auto rect = model_.TabRect(i)) {
                    PaintTab(p, i, *rect, position == 0);
                }
            }
        }
    } else {
        for (int i = model_.FirstVisible(); i < Count(); ++i) {
            auto rect = model_.TabRect(i);
            if (rect && rect->left() <= model_.RightLimit()) {
                PaintTab(p, i, *rect, true);
            }
        }
    }
    p.restore();
}

void TPropertyTab::PaintTab(QPainter& p, int index, const QRect& rect, bool front) {
    const QPalette& pal = palette();
    const bool current = front && index == model_.Current();
    const bool pen = current && (model_.Style() & TabStyle::CurrentTabPen);
    // Lower tabs stand 2 pixels below the current one, which merges with the page area under it.
    QRect r = rect;
    if (!current) {
        r.setTop(r.top() + 2);
    } else {
        r.setBottom(r.bottom() + 1);
    }
    const int l = r.left();
    const int t = r.top();
    const int rt = r.right();
    const int b = r.bottom();
    p.fillRect(QRect(QPoint(l + 1, t + 1), QPoint(rt - 1, b)), pal.color(QPalette::Button));

    p.setPen(pen ? tabPen_ : pal.color(QPalette::Light));
    p.drawLine(l, b, l, t + 2);
    p.drawLine(l, t + 2, l + 2, t);
    p.drawLine(l + 2, t, rt - 2, t);
    p.setPen(pen ? tabPen_ : pal.color(QPalette::Dark));
    p.drawLine(rt - 1, t + 1, rt - 1, b);
    p.setPen(pal.color(QPalette::Shadow));
    p.drawLine(rt - 2, t, rt, t + 2);
    p.drawLine(rt, t + 2, rt, b);

    p.setFont(current ? boldFont_ : normalFont_);
    p.setPen(model_.Enabled(index) ? pal.color(QPalette::WindowText)
                                   : pal.color(QPalette::Disabled, QPalette::WindowText));
    const QRect textRect = QRect(QPoint(l + 1, t + 1), QPoint(rt - 1, rect.bottom() - 1));
    p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
               QString::fromStdString(model_.Caption(index)));

    if (current && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = textRect.adjusted(3, 2, -3, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}
