#include "platform/window/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/window/Application.h"

namespace platform {
namespace {

QMessageBox::StandardButtons ButtonsOf(BoxButtons buttons) {
    switch (buttons) {
    case BoxButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case BoxButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case BoxButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Error:
        return QMessageBox::Critical;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

BoxAnswer AnswerOf(int button, BoxButtons buttons) {
    switch (button) {
    case QMessageBox::Ok:
        return BoxAnswer::Ok;
    case QMessageBox::Cancel:
        return BoxAnswer::Cancel;
    case QMessageBox::Yes:
        return BoxAnswer::Yes;
    case QMessageBox::No:
        return BoxAnswer::No;
    case QMessageBox::Retry:
        return BoxAnswer::Retry;
    default:
        break;
    }
    // Escape on a box without Cancel: the box's own escape answer.
    return buttons == BoxButtons::YesNo ? BoxAnswer::No : DefaultAnswer(buttons);
}

// The window a box opens over: the active one, else the main window (the box is centred on its owner).
QWidget* Owner() {
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    return Application::MainWindow();
}

} // namespace

QString BoxTitle(const BoxRequest& request) {
    if (!request.title.empty()) {
        return QString::fromStdString(request.title);
    }
    if (QWidget* main = Application::MainWindow(); main && !main->windowTitle().isEmpty()) {
        return main->windowTitle();
    }
    return QApplication::applicationDisplayName();
}

BoxAnswer ShowQtMessageBox(const BoxRequest& request) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        SetMessageBoxHandler({});
        BoxAnswer answer = ShowMessageBox(request);
        SetMessageBoxHandler(ShowQtMessageBox);
        return answer;
    }
    return AnswerOf(MakeQtMessageBox(request)->exec(), request.buttons);
}

std::unique_ptr<QMessageBox> MakeQtMessageBox(const BoxRequest& request) {
    auto box = std::make_unique<QMessageBox>(IconOf(request.icon), BoxTitle(request), QString(),
                                             ButtonsOf(request.buttons), Owner());
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(request.text));
    if (request.systemModal) {
        // Above all other windows, as the system-modal error box is.
        box->setWindowModality(Qt::ApplicationModal);
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    return box;
}

void InstallQtMessageBoxes() {
    // A handler already in place (a test's script) stays.
    if (BoxHandler previous = SetMessageBoxHandler(ShowQtMessageBox)) {
        SetMessageBoxHandler(std::move(previous));
    }
}

} // namespace platform
