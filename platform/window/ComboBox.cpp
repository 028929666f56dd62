#include "platform/window/ComboBox.h"

#include "platform/window/OneLineEntry.h"

#include <QComboBox>
#include <QLineEdit>

namespace platform {

ComboBox::ComboBox(QWidget* parent, int controlId) : Control(parent, controlId) {
    if (QComboBox* box = Box()) {
        connect(box, &QComboBox::activated, this, [this] { EvSelChange(); });
        if (box->lineEdit())
            TakeOneLine(*box->lineEdit());
    }
}

QComboBox* ComboBox::Box() const {
    return qobject_cast<QComboBox*>(Widget());
}

std::string ComboBox::Text() const {
    return Box() ? Box()->currentText().toStdString() : std::string();
}

void ComboBox::SetText(const std::string& text) {
    QComboBox* box = Box();
    if (!box) {
        return;
    }
    const QString value = QString::fromStdString(text);
    if (box->isEditable()) {
        box->setEditText(value);
    } else {
        box->setCurrentIndex(box->findText(value, Qt::MatchExactly));
    }
}

void ComboBox::SetTextLimit(int limit) {
    if (Box() && Box()->lineEdit()) {
        Box()->lineEdit()->setMaxLength(limit > 0 ? limit : 32767);
    }
}

int ComboBox::AddString(const std::string& text) {
    if (!Box()) {
        return -1;
    }
    Box()->addItem(QString::fromStdString(text));
    return Box()->count() - 1;
}

void ComboBox::ClearList() {
    if (Box()) {
        Box()->clear();
    }
}

int ComboBox::Count() const {
    return Box() ? Box()->count() : 0;
}
int ComboBox::SelIndex() const {
    return Box() ? Box()->currentIndex() : -1;
}

void ComboBox::SetSelIndex(int index) {
    if (Box()) {
        Box()->setCurrentIndex(index);
    }
}

} // namespace platform
