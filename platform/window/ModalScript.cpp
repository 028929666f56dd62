#include "platform/window/ModalScript.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPrintDialog>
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

} // namespace

ScriptedModals::ScriptedModals() : outer_(current) {
    current = this;
}

ScriptedModals::~ScriptedModals() {
    current = outer_;
}

int RunModal(QDialog& dialog) {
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
