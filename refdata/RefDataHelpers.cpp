/*
 * These helpers read and write dialog controls by id, and keep list boxes whose lines are
 * tab-separated text with a key in the first cell. The full line, tabs included, stays the item's
 * text: searching, ordering and key extraction work on that text, and only the delegate splits it
 * into columns when painting. AddLine and SortLines share one per-list mark that says the list is
 * kept in byte order, so inserting can rely on the order already there. The list functions accept
 * a null list and then do nothing or return -1, "" or no stops.
 */
#include "refdata/RefDataHelpers.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/os/MessageBox.h"
#include "platform/window/Dialog.h"
#include "platform/window/DialogScale.h"
#include "resources/StringTable.h"
#include "platform/os/Utf8Text.h"

namespace refdata {

namespace {

// Draws a line's tab-separated cells at fixed stops, as a list box with tab stops does.
class TabStopDelegate : public QStyledItemDelegate {
public:
    TabStopDelegate(QObject* parent, std::vector<int> stops) : QStyledItemDelegate(parent), stops_(std::move(stops)) {}

    // Paints in two passes: the style first draws the item with its text cleared, which gives the
    // background and selection, then the cells go on top. Left in place, the text would show a
    // second time under the columns.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem blank = option;
        initStyleOption(&blank, index);
        const QStringList cells = blank.text.split('\t');
        blank.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style) {
            style->drawControl(QStyle::CE_ItemViewItem, &blank, painter, widget);
        }
        painter->save();
        painter->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                                : option.palette.text().color());
        const QRect area = option.rect.adjusted(4, 0, -2, 0);
        for (int i = 0; i < cells.size(); ++i) {
            // A cell runs from the stop before it to 4 pixels short of the next, and the last cell
            // takes the rest of the width. With stops 50 and 120 in a 200 pixel area, three cells
            // cover 0 to 46, 50 to 116 and 120 to 200.
            const int left = i == 0 ? 0 : (i - 1 < static_cast<int>(stops_.size()) ? stops_[i - 1] : 0);
            const int right = i < static_cast<int>(stops_.size()) ? stops_[i] - 4 : area.width();
            QRect cell(area.left() + left, area.top(), std::max(0, (i == cells.size() - 1 ? area.width() : right) - left),
                       area.height());
            painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft,
                              option.fontMetrics.elidedText(cells[i], Qt::ElideRight, cell.width()));
        }
        painter->restore();
    }

    const std::vector<int>& Stops() const { return stops_; }

private:
    std::vector<int> stops_;
};

} // namespace

std::string Text(int id) {
    const auto text = resources::LoadStringText(id);
    return text ? std::string(*text) : std::string();
}

void ErrorBox(const std::string& text) {
    platform::ShowMessageBox({"Error", text, platform::BoxButtons::Ok, platform::BoxIcon::Warning});
}

bool AskYesNo(const std::string& text, const std::string& caption) {
    return platform::ShowMessageBox({caption, text, platform::BoxButtons::YesNo, platform::BoxIcon::Question}) ==
           platform::BoxAnswer::Yes;
}

void SetStaticText(platform::Dialog& dialog, int controlId, const std::string& text) {
    QWidget* control = dialog.Control(controlId);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(QString::fromStdString(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(QString::fromStdString(text));
    } else if (control) {
        // Other widgets differ in which property they show, so both are set. Qt keeps an
        // undeclared one as a dynamic property, so StaticText can read "text" back even from a
        // widget that has only a title.
        control->setProperty("title", QString::fromStdString(text));
        control->setProperty("text", QString::fromStdString(text));
    }
}

std::string StaticText(platform::Dialog& dialog, int controlId) {
    QWidget* control = dialog.Control(controlId);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text().toStdString();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        return edit->text().toStdString();
    }
    return control ? control->property("text").toString().toStdString() : std::string();
}

void ShowControl(platform::Dialog& dialog, int controlId, bool show) {
    if (QWidget* control = dialog.Control(controlId)) {
        control->setVisible(show);
    }
}

int FindLine(QListWidget* list, const std::string& text) {
    if (!list) {
        return -1;
    }
    const QString wanted = QString::fromStdString(text);
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == wanted) {
            return i;
        }
    }
    return -1;
}

int FindKeyLine(QListWidget* list, const std::string& key) {
    if (!list) {
        return -1;
    }
    for (int i = 0; i < list->count(); ++i) {
        if (KeyOfLine(list->item(i)->text().toStdString()) == key) {
            return i;
        }
    }
    return -1;
}

namespace {

// A list its layout asks to keep sorted is sorted here instead, by bytes (SortLines); the property remembers it.
constexpr const char* kByteSorted = "dervaneByteSorted";

// Qt's sorting has to be off before a line is inserted, or the list would move it to its own
// place. Later calls find sorting off and answer from the property, which is false for a list that
// never sorted.
bool TakeOverSorting(QListWidget* list) {
    if (list->isSortingEnabled()) {
        list->setSortingEnabled(false);
        list->setProperty(kByteSorted, true);
    }
    return list->property(kByteSorted).toBool();
}

} // namespace

int AddLine(QListWidget* list, const std::string& text) {
    if (!list) {
        return -1;
    }
    int row = list->count();
    if (TakeOverSorting(list)) {
        // After the last line that does not sort after it.
        int low = 0;
        // Binary search, which needs the lines to be in byte order already. Adding B to A, B, B, C
        // narrows 0..4 to 3..4 and then to 3, so a duplicate goes after its equals.
        while (low < row) {
            const int middle = low + (row - low) / 2;
            if (text < list->item(middle)->text().toStdString()) {
                row = middle;
            } else {
                low = middle + 1;
            }
        }
    }
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setData(Qt::UserRole, 0u);
    list->insertItem(row, item);
    return list->row(item);
}

void SortLines(QListWidget* list) {
    if (!list) {
        return;
    }
    // The answer is ignored because the lines are sorted either way. A list without the mark stays
    // unmarked, so AddLine still appends to it afterwards.
    TakeOverSorting(list);
    std::vector<std::pair<std::string, QListWidgetItem*>> lines;
    // takeItem hands over ownership and addItem gives it back, so the same items return with their
    // data. The selection does not survive this.
    while (list->count() > 0) {
        QListWidgetItem* item = list->takeItem(0);
        lines.emplace_back(item->text().toStdString(), item);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& line : lines) {
        list->addItem(line.second);
    }
}

std::string SelectedLine(QListWidget* list) {
    if (!list || list->currentRow() < 0 || !list->currentItem()) {
        return {};
    }
    return list->currentItem()->text().toStdString();
}

std::string KeyOfLine(const std::string& line) {
    return line.substr(0, line.find('\t'));
}

void SetTabStops(QListWidget* list, std::vector<int> stops) {
    if (!list) {
        return;
    }
    // The stops are drawn for the layout's font, as the list's headings are: they move with the headings where
    // the dialog's layout grew with a larger font.
    QWidget* holder = list->parentWidget();
    while (holder && !qobject_cast<QDialog*>(holder)) {
        holder = holder->parentWidget();
    }
    const double across = platform::LayoutScaleOf(qobject_cast<QDialog*>(holder)).x;
    for (int& stop : stops) {
        // Scaled once, at this call: 90 at a scale of 1.25 becomes 113. TabStops returns these
        // scaled values, so passing them back in would scale them twice.
        stop = static_cast<int>(std::lround(stop * across));
    }
    // A view does not own its delegate; the list as parent is what frees it.
    list->setItemDelegate(new TabStopDelegate(list, std::move(stops)));
}

std::vector<int> TabStops(const QListWidget* list) {
    const auto* delegate = list ? dynamic_cast<const TabStopDelegate*>(list->itemDelegate()) : nullptr;
    return delegate ? delegate->Stops() : std::vector<int>{};
}

std::string Left(const std::string& text, std::size_t count) {
    // Letters, not bytes: an accented letter is two bytes of the UTF-8 text and is kept or dropped whole.
    return std::string(platform::os::Utf8Prefix(text, count));
}

} // namespace refdata
