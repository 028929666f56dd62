#include "platform/window/ListBox.h"

#include <QListWidget>

namespace platform {

ListBox::ListBox(QWidget* parent, int controlId) : Control(parent, controlId) {}

QListWidget* ListBox::List() const {
    return qobject_cast<QListWidget*>(Widget());
}

int ListBox::AddString(const std::string& text) {
    if (!List()) {
        return -1;
    }
    auto* item = new QListWidgetItem(QString::fromStdString(text), List());
    item->setData(Qt::UserRole, 0u);
    return List()->count() - 1;
}

void ListBox::ClearList() {
    if (List()) {
        List()->clear();
    }
}

int ListBox::Count() const {
    return List() ? List()->count() : 0;
}

std::string ListBox::String(int index) const {
    QListWidgetItem* item = List() ? List()->item(index) : nullptr;
    return item ? item->text().toStdString() : std::string();
}

std::uint32_t ListBox::ItemData(int index) const {
    QListWidgetItem* item = List() ? List()->item(index) : nullptr;
    return item ? item->data(Qt::UserRole).toUInt() : 0;
}

void ListBox::SetItemData(int index, std::uint32_t data) {
    if (QListWidgetItem* item = List() ? List()->item(index) : nullptr) {
        item->setData(Qt::UserRole, data);
    }
}

int ListBox::SelIndex() const {
    return List() ? List()->currentRow() : -1;
}

void ListBox::SetSelIndex(int index) {
    if (List()) {
        List()->setCurrentRow(index);
    }
}

} // namespace platform
