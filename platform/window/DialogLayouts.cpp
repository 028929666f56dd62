#include "platform/window/DialogLayouts.h"

#include "platform/window/DialogScale.h"

#include <QDialog>
#include <QLabel>
#include <QWidget>
#include <charconv>
#include <map>

namespace platform {
namespace {

std::map<int, LayoutSetup>& Layouts() {
    static std::map<int, LayoutSetup> layouts;
    return layouts;
}

} // namespace

void RegisterDialogLayout(int resourceId, LayoutSetup setup) {
    Layouts()[resourceId] = std::move(setup);
}

bool ApplyDialogLayout(int resourceId, QDialog* dialog) {
    auto it = Layouts().find(resourceId);
    if (it == Layouts().end()) {
        return false;
    }
    it->second(dialog);
    // The dialogs' labels show names the user typed and file names: such a text that begins with a tag is shown as
    // it stands, never taken for markup (the layouts hold no rich text of their own).
    for (QLabel* label : dialog->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    // Drawn for the 9-point font: a larger font grows the layout with it, within the screen.
    ScaleDialogLayout(dialog);
    return true;
}

bool HasDialogLayout(int resourceId) {
    return Layouts().count(resourceId) != 0;
}

std::string ControlName(int controlId) {
    return "id" + std::to_string(controlId);
}

int ControlIdOf(const QWidget* control) {
    if (!control) {
        return -1;
    }
    const std::string name = control->objectName().toStdString();
    if (name.size() < 3 || name.compare(0, 2, "id") != 0) {
        return -1;
    }
    int id = -1;
    auto [end, ec] = std::from_chars(name.data() + 2, name.data() + name.size(), id);
    if (ec != std::errc() || end != name.data() + name.size()) {
        return -1;
    }
    return id;
}

namespace {

// Depth-first through the children, not into nested dialogs (the pages of a sheet keep their own controls).
QWidget* FindIn(const QWidget* parent, const QString& name) {
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w) {
            continue;
        }
        if (w->objectName() == name) {
            return w;
        }
        if (qobject_cast<QDialog*>(w)) {
            continue;
        }
        if (QWidget* found = FindIn(w, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

QWidget* FindControl(const QWidget* parent, int controlId) {
    if (!parent) {
        return nullptr;
    }
    return FindIn(parent, QString::fromStdString(ControlName(controlId)));
}

} // namespace platform
