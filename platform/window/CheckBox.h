// A check box of a layout (QCheckBox): its state, 0 unchecked, 1 checked, 2 indeterminate, and the user's click.
#pragma once

#include "platform/window/Control.h"

class QCheckBox;

namespace platform {

enum CheckState { Unchecked = 0, Checked = 1, Indeterminate = 2 };

class CheckBox : public Control {
public:
    CheckBox(QWidget* parent, int controlId);

    int GetCheck() const;
    void SetCheck(int state);

protected:
    virtual void EvClicked() {}

private:
    QCheckBox* Box() const;
};

} // namespace platform
