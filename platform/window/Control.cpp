#include "platform/window/Control.h"

#include "platform/window/DialogLayouts.h"

namespace platform {

Control::Control(QWidget* parent, int controlId)
    : parent_(parent), widget_(FindControl(parent, controlId)), id_(controlId) {
    setParent(widget_ ? widget_.data() : static_cast<QObject*>(parent));
}

void Control::Enable(bool enable) {
    if (widget_) {
        widget_->setEnabled(enable);
    }
}

bool Control::IsEnabled() const {
    return widget_ && widget_->isEnabled();
}

} // namespace platform
