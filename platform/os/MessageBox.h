// The one way the program shows a message box: every box (database errors, ShowError, questions) goes through
// the handler installed here, so the window layer can show real boxes and tests can script the answers.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxAnswer { Ok, Cancel, Yes, No, Retry };

struct BoxRequest {
    std::string title;
    std::string text;
    BoxButtons buttons = BoxButtons::Ok;
    BoxIcon icon = BoxIcon::None;
    bool systemModal = false;
};

using BoxHandler = std::function<BoxAnswer(const BoxRequest&)>;

// Shows the box through the installed handler and returns the button the user chose. Without a handler the text
// goes to stderr and the answer is the box's first button (Ok or Yes, Retry for a retry box).
BoxAnswer ShowMessageBox(const BoxRequest& request);

// Installs a handler (an empty one restores the default) and returns the one it replaces.
BoxHandler SetMessageBoxHandler(BoxHandler handler);

// The first button of a box: what the default handler answers.
BoxAnswer DefaultAnswer(BoxButtons buttons);

// For tests: while alive, answers every box from a queue (the box's first button once the queue is empty) and
// records what was shown. Restores the previous handler when destroyed.
class ScriptedBoxes {
public:
    ScriptedBoxes();
    ~ScriptedBoxes();
    ScriptedBoxes(const ScriptedBoxes&) = delete;
    ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

    void Answer(BoxAnswer answer) { answers_.push_back(answer); }
    const std::vector<BoxRequest>& Shown() const { return shown_; }
    void Clear() { shown_.clear(); }

private:
    std::deque<BoxAnswer> answers_;
    std::vector<BoxRequest> shown_;
    BoxHandler previous_;
};

} // namespace platform
