#include "platform/window/Dialog.h"

#include "platform/window/DialogLayouts.h"
#include "platform/window/ModalScript.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace platform {

Dialog::Dialog(QWidget* parent, int resourceId) : QDialog(parent), resourceId_(resourceId) {
    ApplyDialogLayout(resourceId, this);
    ConnectButtons();
    dialogTable_.Add(IDOK, [this] { CmOk(); });
    dialogTable_.Add(IDCANCEL, [this] { CmCancel(); });
}

Dialog::~Dialog() = default;

void Dialog::ConnectButtons() {
    for (QPushButton* button : findChildren<QPushButton*>()) {
        const int id = ControlIdOf(button);
        if (id < 0 || FindControl(this, id) != button) {
            continue; // not ours: a button of a nested page belongs to the page
        }
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, id] { Dispatch(id); });
    }
}

void Dialog::Create() {
    if (created_) {
        return;
    }
    created_ = true;
    SetupWindow();
}

int Dialog::Execute() {
    Create();
    return RunModal(*this);
}

void Dialog::CloseWindow(int result) {
    done(result);
}

bool Dialog::Dispatch(int commandId) {
    const CommandEntry* entry = FindCommand(commandId);
    if (!entry || !entry->handler) {
        return false;
    }
    auto handler = entry->handler;
    handler();
    return true;
}

const CommandEntry* Dialog::FindCommand(int id) {
    if (const CommandEntry* own = CommandTarget::FindCommand(id)) {
        return own;
    }
    return dialogTable_.Find(id);
}

QWidget* Dialog::Control(int controlId) const {
    return FindControl(this, controlId);
}

void Dialog::EnableControl(int controlId, bool enable) {
    if (QWidget* control = Control(controlId)) {
        control->setEnabled(enable);
    }
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    // The buttons take no part in Qt's moving default (they are not auto-default), so Enter reaches the dialog
    // from a focused button too. A clerk who tabs to Cancel and presses Enter means Cancel, not the default
    // button: the focused button is pressed, as the dialog manager always did. A page's button counts as well,
    // since a page passes Enter on to its sheet.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (button && isAncestorOf(button) && button->isVisible()) {
            if (button->isEnabled()) {
                button->click();
            }
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void Dialog::closeEvent(QCloseEvent* event) {
    // The handlers decide whether the dialog ends (they call CloseWindow).
    event->ignore();
    EvClose();
}

void Dialog::showEvent(QShowEvent* event) {
    Create();
    QDialog::showEvent(event);
}

} // namespace platform
