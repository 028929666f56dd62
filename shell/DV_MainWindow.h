// The main window "TRAKVEL|Dervane": menu 15000, the tool bar, the status bar with hints and balloons, and the
// client area in which the child windows live.
#pragma once

#include <functional>

#include <QIcon>
#include <QMainWindow>

#include "platform/window/CommandTable.h"

class QMdiArea;
class QTimer;
class TipControlBar;
class TipStatusBar;

// The tool-bar icon of a command of the main tool bar (none for other commands).
QIcon DV_ToolBarIcon(int command);

class DV_MainWindow : public QMainWindow, public platform::CommandTarget {
public:
    // canClose is asked before the window closes; a false answer keeps it open.
    explicit DV_MainWindow(std::function<bool()> canClose = {});
    ~DV_MainWindow() override;

    void SetCanClose(std::function<bool()> canClose) { canClose_ = std::move(canClose); }
    // Called once the window has accepted to close (the message loop ends then).
    void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

    QMdiArea* MDIClient() const { return client_; }
    TipControlBar* ToolBar() const { return toolBar_; }
    TipStatusBar* StatusBar() const { return statusBar_; }

    // Brings the window forward (a later start of the program asks for it).
    void Activate();

    // Asks every tool-bar button's command whether it is enabled now, as the menus do before they open.
    void RefreshToolBar();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateToolBar();
    void CreateStatusBar();

    std::function<bool()> canClose_;
    std::function<void()> onClosed_;
    QMdiArea* client_;
    TipControlBar* toolBar_ = nullptr;
    TipStatusBar* statusBar_ = nullptr;
    QTimer* refresh_;
};
