#include "foundation/ui/PropdlgKbdProc.h"

#include "foundation/ui/TPropertyDialog.h"
#include "foundation/ui/TPropertyTab.h"
#include "foundation/ui/TQuorvPropertyPage.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace {

// The sheet or page that the focus window belongs to; none outside the sheets.
QWidget* FocusOwner(QWidget* focus) {
    for (QWidget* w = focus ? focus->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (dynamic_cast<TQuorvPropertyPage*>(w) || dynamic_cast<TPropertyDialog*>(w)) {
            return w;
        }
        if (w->isWindow()) {
            break;
        }
    }
    return nullptr;
}

// The dialog (sheet or page) a control belongs to.
QWidget* OwningDialog(QWidget* control) {
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<QDialog*>(w)) {
            return w;
        }
    }
    return nullptr;
}

void GiveFocus(QWidget* target, bool forward) {
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(target)) {
        edit->selectAll();
    }
}

// Tab on `focus` inside `owner`: within the owner as usual, across to the other side at its edge.
bool CrossOrMove(QWidget* owner, QWidget* focus, bool forward) {
    std::vector<QWidget*> stops = TabStopControls(owner);
    // The focus may sit inside a control (the edit field of a combo box).
    QWidget* control = focus;
    while (control && std::find(stops.begin(), stops.end(), control) == stops.end()) {
        control = control->parentWidget() == owner ? nullptr : control->parentWidget();
    }
    if (stops.empty() || !control) {
        return false;
    }
    const auto at = std::find(stops.begin(), stops.end(), control) - stops.begin();
    const bool onEdge = forward ? at == static_cast<long>(stops.size()) - 1 : at == 0;
    if (!onEdge) {
        GiveFocus(stops[forward ? at + 1 : at - 1], forward);
        return true;
    }
    QWidget* other = nullptr;
    if (auto* page = dynamic_cast<TQuorvPropertyPage*>(owner)) {
        other = page->Sheet();
    } else if (auto* sheet = dynamic_cast<TPropertyDialog*>(owner)) {
        other = sheet->Page(-1);
    }
    if (!other) {
        GiveFocus(stops[forward ? 0 : stops.size() - 1], forward);
        return true;
    }
    std::vector<QWidget*> targets = TabStopControls(other);
    if (targets.empty()) {
        return false;
    }
    GiveFocus(forward ? targets.front() : targets.back(), forward);
    return true;
}

TPropertyDialog* SheetOf(QWidget* owner) {
    if (auto* page = dynamic_cast<TQuorvPropertyPage*>(owner)) {
        return page->Sheet();
    }
    return dynamic_cast<TPropertyDialog*>(owner);
}

} // namespace

std::vector<QWidget*> TabStopControls(QWidget* owner) {
    std::vector<QWidget*> stops;
    if (!owner) {
        return stops;
    }
    // Walk the window's focus chain and keep what belongs to the owner itself.
    QWidget* start = owner;
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (!owner->isAncestorOf(w) || OwningDialog(w) != owner) {
            continue;
        }
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(owner)) {
            continue;
        }
        if (w->focusProxy()) {
            continue;
        }
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget())) {
            continue; // the edit field of a combo box: the combo box is the stop
        }
        stops.push_back(w);
    }
    return stops;
}

bool PropdlgKbdProc(QKeyEvent& key, QObject* target) {
    QWidget* focus = qobject_cast<QWidget*>(target);
    const Qt::KeyboardModifiers mods = key.modifiers();
    if ((key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) &&
        !(mods & (Qt::AltModifier | Qt::ControlModifier))) {
        const bool forward = key.key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
        QWidget* owner = FocusOwner(focus);
        return owner && CrossOrMove(owner, focus, forward);
    }
    if ((mods & Qt::ControlModifier) && (key.key() == Qt::Key_PageUp || key.key() == Qt::Key_PageDown)) {
        if (TPropertyDialog* sheet = SheetOf(FocusOwner(focus))) {
            if (key.key() == Qt::Key_PageDown) {
                sheet->NextPage();
            } else {
                sheet->PrevPage();
            }
            return true;
        }
        return false;
    }
    if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) &&
        ((key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) || (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9))) {
        TPropertyDialog* sheet = SheetOf(FocusOwner(focus));
        if (!sheet && dynamic_cast<TPropertyDialog*>(focus ? focus->window() : nullptr)) {
            sheet = static_cast<TPropertyDialog*>(focus->window());
        }
        if (sheet && sheet->TabStrip()) {
            return sheet->TabStrip()->SelectByMnemonic(static_cast<char>(key.key()));
        }
    }
    return false;
}
