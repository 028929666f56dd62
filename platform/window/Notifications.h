// Registered window messages as named notifications: a window listens for a name ("dbdlg_HelpMSG") and others send
// it to that window with two parameters, as the program's dialogs ask the main window for help.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QObject;

namespace platform {

using MessageHandler = std::function<std::intptr_t(std::intptr_t wParam, void* lParam)>;

// The number of a registered message: the same name gives the same number for the whole run (from 0xC000 on).
unsigned RegisterWindowMessage(const std::string& name);

// `window` answers the message `name` with the handler until it is destroyed (or listens again).
void ListenRegistered(QObject* window, const std::string& name, MessageHandler handler);

// Sends the message to `window`; the handler's answer, or 0 when the window does not answer it (or is none).
std::intptr_t SendRegistered(QObject* window, const std::string& name, std::intptr_t wParam, void* lParam);

} // namespace platform
