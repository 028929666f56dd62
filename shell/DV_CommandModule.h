// A part of the program above the shell (trip sheets, tax, reference data, reports, import) enters its main-window
// commands through a command module, so the shell names none of them. The program's main hands the modules to the
// application windows; each is called once the main window, its client area and the application's own commands
// exist, and may return an object that lives as long as that main window (null when it keeps nothing).
#pragma once

#include <functional>
#include <memory>

class DV_Application;
class DV_MainWindow;
class MainWinMDIClient;

using DV_CommandModule =
    std::function<std::shared_ptr<void>(DV_Application& app, DV_MainWindow& window, MainWinMDIClient& client)>;
