// The registry of dialog layouts: each Qt Designer layout is registered under its dialog resource id, and a dialog
// built with that id gets its controls from it. A control's id is its object name ("id" and the number).
#pragma once

#include <functional>
#include <string>

class QDialog;
class QWidget;

namespace platform {

using LayoutSetup = std::function<void(QDialog*)>;

// Registers the layout of a resource id; a later registration of the same id replaces the earlier one.
void RegisterDialogLayout(int resourceId, LayoutSetup setup);

// Builds the controls of the layout into the dialog, its labels showing plain text, scaled to the dialog's font
// within its screen (DialogScale.h); false when no layout has that id.
bool ApplyDialogLayout(int resourceId, QDialog* dialog);

bool HasDialogLayout(int resourceId);

// The object name of the control with that id ("id1001"), and back (-1 for a name not of that form).
std::string ControlName(int controlId);
int ControlIdOf(const QWidget* control);

// The child of `parent` with that control id, or none.
QWidget* FindControl(const QWidget* parent, int controlId);

} // namespace platform
