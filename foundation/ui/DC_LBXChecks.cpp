#include "foundation/ui/DC_LBXChecks.h"

#include "foundation/ui/DB_DialogCore.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Draws every entry through the list's DrawItem, with no selection or focus marking.
class ChecksDelegate : public QStyledItemDelegate {
public:
    ChecksDelegate(const DC_LBXChecks& list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        list_.DrawItem(*painter, option.rect, index.row());
    }

private:
    const DC_LBXChecks& list_;
};

// Passes the list's left-button presses to EvLButtonDown, which selects the entry as the list would.
class PressFilter : public QObject {
public:
    PressFilter(DC_LBXChecks& list, QObject* parent) : QObject(parent), list_(list) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton) {
                list_.EvLButtonDown(press->position().toPoint());
                return true;
            }
        }
        return false;
    }

private:
    DC_LBXChecks& list_;
};

} // namespace

DC_LBXChecks::DC_LBXChecks(QWidget* parent, int controlId) : ListBox(parent, controlId) {
    if (QListWidget* list = List()) {
        list->setItemDelegate(new ChecksDelegate(*this, list));
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->viewport()->installEventFilter(new PressFilter(*this, list));
    }
}

int DC_LBXChecks::SetCheckCount(int count) {
    offsets_.clear();
    if (count >= 1 && count <= kMaxChecks) {
        offsets_.assign(count, 0);
    }
    return CheckCount();
}

void DC_LBXChecks::SetCheckOffset(int index, int x) {
    if (index >= 0 && index < CheckCount()) {
        offsets_[index] = x;
    }
}

int DC_LBXChecks::GetCheckOffset(int index) const {
    return index >= 0 && index < CheckCount() ? offsets_[index] : 0;
}

void DC_LBXChecks::DrawItem(QPainter& painter, const QRect& rect, int index) const {
    const int left = rect.left();
    const int top = rect.top();
    const int bottom = rect.top() + rect.height();
    painter.save();
    painter.fillRect(rect, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(rect.adjusted(textOffset_, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(String(index)));
    const std::uint32_t mask = ItemData(index);
    for (int i = 0; i < CheckCount(); ++i) {
        const int x0 = left + offsets_[i];
        const int x1 = x0 + boxSize_;
        painter.drawRect(QRect(QPoint(x0, top + 2), QPoint(x1 - 1, bottom - 3)));
        if (mask & (1u << i)) {
            painter.drawLine(x0, top + 2, x1, bottom - 2);
            painter.drawLine(x0, bottom - 3, x1, top + 1);
        }
    }
    painter.restore();
}

void DC_LBXChecks::EvLButtonDown(QPoint point) {
    QListWidget* list = List();
    if (!list) {
        return;
    }
    // The list box's own handling: the entry under the pointer becomes the selection.
    if (QListWidgetItem* item = list->itemAt(point)) {
        list->setCurrentItem(item);
    }
    const int selected = SelIndex();
    if (selected < 0) {
        return;
    }
    for (int i = 0; i < CheckCount(); ++i) {
        if (offsets_[i] <= point.x() && point.x() <= offsets_[i] + boxSize_) {
            const std::uint32_t mask = (ItemData(selected) ^ (1u << i)) | kChangedBit;
            if (auto* dialog = dynamic_cast<DB_DialogCore*>(ParentWindow())) {
                dialog->SetModified(true);
            }
            SetItemData(selected, mask);
            list->viewport()->update(list->visualItemRect(list->item(selected)));
            break;
        }
    }
}
