// Modal interactions through one place: dialog runs, file dialogs and print dialogs. Tests script them with
// ScriptedModals, so nothing waits for a user; without a script the real Qt dialogs run.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QPrinter;
class QWidget;

namespace platform {

// Runs the dialog modally and returns its result. The dialog opens centred on the window it belongs to (its
// parent's window, else the main window), moved as far as needed to have its whole window, frame and title bar
// with it, inside that window's screen's free area. Under a script the dialog is shown without a loop of its own,
// the next scripted action plays on it, and a dialog still open afterwards ends with 2 (Cancel).
int RunModal(QDialog& dialog);

// The file chosen, or none when the user cancelled. `filter` is Qt's form: "Tax forms (*.tfm);;All files (*)".
std::optional<std::string> ChooseOpenFile(QWidget* parent, const std::string& title, const std::string& folder,
                                          const std::string& filter);
std::optional<std::string> ChooseSaveFile(QWidget* parent, const std::string& title, const std::string& path,
                                          const std::string& filter);

// The print dialog over `printer`; true when the user chose to print.
bool ChoosePrinter(QWidget* parent, QPrinter& printer);
// The page set-up dialog over `printer` (printer, paper, orientation); true when the user accepted its changes.
bool ChoosePageSetup(QWidget* parent, QPrinter& printer);

// For tests: while alive, answers every modal interaction from queues and records what was asked. Nests like
// platform::ScriptedBoxes: the innermost script answers.
class ScriptedModals {
public:
    using DialogAction = std::function<void(QDialog&)>;
    using PrintAction = std::function<bool(QPrinter&)>;

    ScriptedModals();
    ~ScriptedModals();
    ScriptedModals(const ScriptedModals&) = delete;
    ScriptedModals& operator=(const ScriptedModals&) = delete;

    // The next dialog run plays this action (it clicks, types, and usually ends the dialog).
    void OnDialog(DialogAction action) { dialogs_.push_back(std::move(action)); }
    // The next file dialog answers this path (none: cancelled). Without answers, file dialogs are cancelled.
    void AnswerFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
    // The next print dialog answers print (true) or cancel. Without answers, it is cancelled.
    void AnswerPrint(bool print) {
        prints_.push_back([print](QPrinter&) { return print; });
    }
    // The next print dialog plays this action on its printer (choosing paper, orientation, ...) and answers what
    // the action returns.
    void OnPrint(PrintAction choose) { prints_.push_back(std::move(choose)); }
    // The next page set-up dialog plays this action on its printer (printer, paper, orientation) and is accepted
    // when the action returns true. Without actions, it is cancelled.
    void OnPageSetup(PrintAction choose) { pageSetups_.push_back(std::move(choose)); }

    // What ran, in order: "dialog <object name or title>", "open <title>", "save <title>", "print", "page setup".
    const std::vector<std::string>& Asked() const { return asked_; }

private:
    friend int RunModal(QDialog&);
    friend std::optional<std::string> ChooseOpenFile(QWidget*, const std::string&, const std::string&,
                                                     const std::string&);
    friend std::optional<std::string> ChooseSaveFile(QWidget*, const std::string&, const std::string&,
                                                     const std::string&);
    friend bool ChoosePrinter(QWidget*, QPrinter&);
    friend bool ChoosePageSetup(QWidget*, QPrinter&);

    std::deque<DialogAction> dialogs_;
    std::deque<std::optional<std::string>> files_;
    std::deque<PrintAction> prints_;
    std::deque<PrintAction> pageSetups_;
    std::vector<std::string> asked_;
    ScriptedModals* outer_;
};

} // namespace platform
