// What the reference-data tests share: the fuel types the dialogs list (until the tax tables ship them), the
// program's main window with the reference-data commands, menu commands chosen by their texts, and scripted input
// boxes.
#pragma once

#include <string>

#include <QDialog>
#include <QLineEdit>

#include "platform/window/Dialog.h"
#include "platform/window/ModalScript.h"
#include "foundation/ui/TInputDialog.h"
#include "testsupport/TestDatabase.h"

class DV_MainWindow;

namespace refdata::test {

// Makes sure FuelTypes exists and lists the five fuel types.
void EnsureFuelTypes(testsupport::DbTest& test);

// Chooses the menu entry with this text under the menu bar entry with that text; false when there is none.
bool ChooseMenu(DV_MainWindow& window, const std::string& menu, const std::string& entry);

// Queues an input-box answer: the text typed over the proposal, then OK (or Cancel when `ok` is false). The
// proposal the box showed is written to `proposal` when given.
void AnswerInput(platform::ScriptedModals& modals, const std::string& text, bool ok = true,
                 std::string* proposal = nullptr);

// Sets a line edit of a dialog as the user would type it.
void Type(platform::Dialog& dialog, int id, const std::string& text);

// Where the tests write their pictures.
std::string GrabPath(const std::string& name);

} // namespace refdata::test
