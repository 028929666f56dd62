// The application object of the window layer: the one QApplication, the main window, the main loop and the
// pumping of messages during long work.
#pragma once

class QApplication;
class QWidget;

namespace platform {

class Application {
public:
    // The QApplication, made now when there is none (with the program's name as its only argument), with the
    // layer's message boxes installed.
    static QApplication& Ensure(int argc = 0, char** argv = nullptr);

    // The window that receives the program's registered messages (help requests) and owns its top dialogs.
    static void SetMainWindow(QWidget* window);
    static QWidget* MainWindow();

    // The main loop; returns the code the program ends with.
    static int Run();

    // Handles the pending window messages (paints, input) and returns, so that long work keeps the windows live.
    static void PumpMessages();
};

} // namespace platform
