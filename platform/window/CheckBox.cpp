#include "platform/window/CheckBox.h"

#include <QCheckBox>

namespace platform {

CheckBox::CheckBox(QWidget* parent, int controlId) : Control(parent, controlId) {
    if (QCheckBox* box = Box()) {
        connect(box, &QCheckBox::clicked, this, [this] { EvClicked(); });
    }
}

QCheckBox* CheckBox::Box() const {
    return qobject_cast<QCheckBox*>(Widget());
}

int CheckBox::GetCheck() const {
    if (!Box()) {
        return Unchecked;
    }
    switch (Box()->checkState()) {
    case Qt::Checked:
        return Checked;
    case Qt::PartiallyChecked:
        return Indeterminate;
    default:
        return Unchecked;
    }
}

void CheckBox::SetCheck(int state) {
    if (!Box()) {
        return;
    }
    if (state == Indeterminate) {
        Box()->setTristate(true);
        Box()->setCheckState(Qt::PartiallyChecked);
    } else {
        Box()->setCheckState(state == Checked ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace platform
