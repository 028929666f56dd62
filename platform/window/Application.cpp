#include "platform/window/Application.h"

#include "platform/window/QtMessageBoxes.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <clocale>

namespace platform {
namespace {

QPointer<QWidget>& Main() {
    static QPointer<QWidget> window;
    return window;
}

} // namespace

QApplication& Application::Ensure(int argc, char** argv) {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    static int defaultArgc = 1;
    static char name[] = "dervapp32";
    static char* defaultArgv[] = {name, nullptr};
    static int savedArgc = 0;
    if (argc > 0 && argv) {
        savedArgc = argc;
    } else {
        argv = defaultArgv;
        savedArgc = defaultArgc;
    }
    // Kept for the whole run: Qt holds on to argc and argv.
    static QApplication* application = new QApplication(savedArgc, argv);
    // Qt takes the user's locale for the C library too; numbers are read and written by the C library throughout
    // (figures in files, stored texts, reports), always with a decimal point, whatever the desktop's language.
    std::setlocale(LC_NUMERIC, "C");
    InstallQtMessageBoxes();
    return *application;
}

void Application::SetMainWindow(QWidget* window) {
    Main() = window;
}

QWidget* Application::MainWindow() {
    return Main().data();
}

int Application::Run() {
    return QApplication::exec();
}

void Application::PumpMessages() {
    QApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace platform
