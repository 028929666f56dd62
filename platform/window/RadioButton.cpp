#include "platform/window/RadioButton.h"

#include <QRadioButton>

namespace platform {

RadioButton::RadioButton(QWidget* parent, int controlId) : Control(parent, controlId) {
    if (QRadioButton* button = Button()) {
        connect(button, &QRadioButton::clicked, this, [this] { EvClicked(); });
    }
}

QRadioButton* RadioButton::Button() const {
    return qobject_cast<QRadioButton*>(Widget());
}

bool RadioButton::IsChecked() const {
    return Button() && Button()->isChecked();
}

void RadioButton::SetChecked(bool checked) {
    QRadioButton* button = Button();
    if (!button) {
        return;
    }
    if (!checked && button->autoExclusive() && button->isChecked()) {
        // An exclusive group does not let its checked button be cleared directly.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
        return;
    }
    button->setChecked(checked);
}

} // namespace platform
