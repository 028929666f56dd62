#include "platform/window/ModalScript.h"

#include "platform/window/Application.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QScreen>
#include <QPrinter>

namespace platform {
namespace {

ScriptedModals* current = nullptr;

std::string Describe(const QDialog& dialog) {
    if (!dialog.windowTitle().isEmpty()) {
        return dialog.windowTitle().toStdString();
    }
    return dialog.objectName().toStdString();
}

// A dialog opens over (centred on) the window it belongs to: its parent's window, else the main window; kept on
// the owner's screen with its window frame, whose top left corner `move` places. The frame of a dialog not yet
// shown is not known: the owner's, drawn by the same window manager, stands in for it, so that a dialog grown to
// its screen's height (DialogScale.h) keeps its title bar and its buttons inside the free area.
void CentreOverOwner(QDialog& dialog) {
    QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : Application::MainWindow();
    if (!owner || !owner->isVisible() || owner == &dialog) {
        return;
    }
    const QSize size = dialog.testAttribute(Qt::WA_Resized) ? dialog.size() : dialog.sizeHint();
    const QRect ownerFrame = owner->frameGeometry(), ownerInside = owner->geometry();
    const QMargins frame(ownerInside.left() - ownerFrame.left(), ownerInside.top() - ownerFrame.top(),
                         ownerFrame.right() - ownerInside.right(), ownerFrame.bottom() - ownerInside.bottom());
    QRect place(QPoint(0, 0), size.grownBy(frame));
    place.moveCenter(ownerFrame.center());
    if (const QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        place.moveLeft(std::max(area.left(), std::min(place.left(), area.right() + 1 - place.width())));
        place.moveTop(std::max(area.top(), std::min(place.top(), area.bottom() + 1 - place.height())));
    }
    dialog.move(place.topLeft());
}

} // namespace

ScriptedModals::ScriptedModals() : outer_(current) {
    current = this;
}

ScriptedModals::~ScriptedModals() {
    current = outer_;
}

int RunModal(QDialog& dialog) {
    CentreOverOwner(dialog);
    ScriptedModals* script = current;
    if (!script) {
        return dialog.exec();
    }
    script->asked_.push_back("dialog " + Describe(dialog));
    ScriptedModals::DialogAction action;
    if (!script->dialogs_.empty()) {
        action = std::move(script->dialogs_.front());
        script->dialogs_.pop_front();
    }
    dialog.setResult(0);
    dialog.show();
    QApplication::processEvents();
    if (action) {
        action(dialog);
    }
    if (dialog.isVisible()) {
        dialog.done(2);
    }
    return dialog.result();
}

std::optional<std::string> ChooseOpenFile(QWidget* parent, const std::string& title, const std::string& folder,
                                          const std::string& filter) {
    if (ScriptedModals* script = current) {
        script->asked_.push_back("open " + title);
        if (script->files_.empty()) {
            return std::nullopt;
        }
        auto answer = script->files_.front();
        script->files_.pop_front();
        return answer;
    }
    const QString chosen = QFileDialog::getOpenFileName(parent, QString::fromStdString(title),
                                                        QString::fromStdString(folder), QString::fromStdString(filter));
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen.toStdString();
}

std::optional<std::string> ChooseSaveFile(QWidget* parent, const std::string& title, const std::string& path,
                                          const std::string& filter) {
    if (ScriptedModals* script = current) {
        script->asked_.push_back("save " + title);
        if (script->files_.empty()) {
            return std::nullopt;
        }
        auto answer = script->files_.front();
        script->files_.pop_front();
        return answer;
    }
    const QString chosen = QFileDialog::getSaveFileName(parent, QString::fromStdString(title),
                                                        QString::fromStdString(path), QString::fromStdString(filter));
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen.toStdString();
}

bool ChoosePageSetup(QWidget* parent, QPrinter& printer) {
    if (ScriptedModals* script = current) {
        script->asked_.push_back("page setup");
        if (script->pageSetups_.empty()) {
            return false;
        }
        ScriptedModals::PrintAction choose = std::move(script->pageSetups_.front());
        script->pageSetups_.pop_front();
        return choose(printer);
    }
    QPageSetupDialog dialog(&printer, parent ? parent : Application::MainWindow());
    return dialog.exec() == QDialog::Accepted;
}

bool ChoosePrinter(QWidget* parent, QPrinter& printer) {
    if (ScriptedModals* script = current) {
        script->asked_.push_back("print");
        if (script->prints_.empty()) {
            return false;
        }
        ScriptedModals::PrintAction choose = std::move(script->prints_.front());
        script->prints_.pop_front();
        return choose(printer);
    }
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace platform
