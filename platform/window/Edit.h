// An edit control (a one-line QLineEdit or a many-line QPlainTextEdit of the layout) with the text, modify flag,
// text limit and change notification that the program's edits use.
#pragma once

#include "platform/window/Control.h"

#include <string>

class QLineEdit;
class QPlainTextEdit;

namespace platform {

class Edit : public Control {
public:
    Edit(QWidget* parent, int controlId);

    std::string Text() const;
    // Sets the text as the program's own: the modify flag stays clear.
    void SetText(const std::string& text);
    // Whether the user changed the text since it was last set.
    bool IsModified() const;
    void ClearModify();
    // At most `limit` characters; 0 means no limit.
    void SetTextLimit(int limit);
    void SelectAll();

protected:
    // Every change of the text, the user's and the program's.
    virtual void EvChange() {}

    QLineEdit* LineEdit() const;

private:
    QPlainTextEdit* TextEdit() const;
    bool plainModified_ = false;
    bool settingText_ = false;
};

} // namespace platform
