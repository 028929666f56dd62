// A radio button of a layout (QRadioButton): checked or not, and the user's click.
#pragma once

#include "platform/window/Control.h"

class QRadioButton;

namespace platform {

class RadioButton : public Control {
public:
    RadioButton(QWidget* parent, int controlId);

    bool IsChecked() const;
    // Checks or clears the button; the other buttons of its group follow as the user would see them.
    void SetChecked(bool checked);

protected:
    virtual void EvClicked() {}

private:
    QRadioButton* Button() const;
};

} // namespace platform
