// The message-box handler of the window layer: once installed, every platform::ShowMessageBox becomes a real
// QMessageBox (while a QApplication exists; before that the default handler's text on stderr stands).
#pragma once

#include "platform/os/MessageBox.h"

#include <QString>

#include <memory>

class QMessageBox;

namespace platform {

// Installs the handler unless another one is in place; Application::Ensure calls it. A ScriptedBoxes in a test
// takes over and gives it back.
void InstallQtMessageBoxes();

// The title a box shows: its own, or, when it has none, the main window's (the program's name), never the name of
// the program's file.
QString BoxTitle(const BoxRequest& request);

// The box a request makes, not yet shown: its text is plain text, never taken for markup (a composed message may
// carry a path or a title such as "<West>").
std::unique_ptr<QMessageBox> MakeQtMessageBox(const BoxRequest& request);

// The handler itself, for callers that chain it.
BoxAnswer ShowQtMessageBox(const BoxRequest& request);

} // namespace platform
