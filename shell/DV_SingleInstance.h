// One running program per user: a later start asks the running one to come forward and then ends.
#pragma once

#include <functional>
#include <memory>

#include <QString>

class QLocalServer;

// A local socket named after the main window's title, in the user's private runtime folder. The first instance
// listens on it; a later one connects, asks to activate, and learns from the connection that it must end.
class DV_SingleInstance {
public:
    // The socket of the program's main window title ("TRAKVEL|Dervane") in $XDG_RUNTIME_DIR, or in the
    // temporary folder with the user's id when there is no runtime folder of the user's own.
    static QString DefaultName();

    explicit DV_SingleInstance(QString name = DefaultName());
    ~DV_SingleInstance();
    DV_SingleInstance(const DV_SingleInstance&) = delete;
    DV_SingleInstance& operator=(const DV_SingleInstance&) = delete;

    // True when another instance is running: it has been asked to bring its main window forward. Only a socket of
    // this user's own counts; one that another user made under the name is passed by.
    bool ActivateRunning();

    // Starts answering later starts: onActivate runs on the user-interface thread for each one. A socket left
    // behind by an instance that ended abnormally is replaced. False when the socket cannot be set up (the
    // program then runs without the guard).
    bool Listen(std::function<void()> onActivate);

private:
    QString name_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> onActivate_;
};
