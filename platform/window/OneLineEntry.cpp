#include "platform/window/OneLineEntry.h"

#include <QApplication>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>

namespace platform {
namespace {

bool IsBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

// The number of line breaks right before the cursor: those that end what was just put in.
int BreaksBefore(const QString& text, int cursor) {
    int end = std::clamp<int>(cursor, 0, static_cast<int>(text.size()));
    int start = end;
    while (start > 0 && IsBreak(text[start - 1]))
        --start;
    return end - start;
}

// Sees the box's whole text after each change, with the cursor just after what was put in: a tab or a line break
// anywhere but right before the cursor refuses the change, which the box then undoes. The text is left as it is
// (a validator's own change would clear the box's modify flag).
class OneLineValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        const int end = std::clamp<int>(pos, 0, static_cast<int>(input.size()));
        const int start = end - BreaksBefore(input, pos);
        for (int i = 0; i < static_cast<int>(input.size()); ++i)
            if ((i < start || i >= end) && (input[i] == u'\t' || IsBreak(input[i])))
                return Invalid;
        return Acceptable;
    }
};

} // namespace

void TakeOneLine(QLineEdit& edit) {
    edit.setValidator(new OneLineValidator(&edit));
    QObject::connect(&edit, &QLineEdit::inputRejected, &edit, [] { QApplication::beep(); });
    // The line breaks that end a pasted cell are taken out as the user's own deletions, so the box stays modified.
    QObject::connect(&edit, &QLineEdit::textEdited, &edit, [&edit] {
        // One backspace takes "\r\n" together (one character to the user) or one bare line break.
        while (BreaksBefore(edit.text(), edit.cursorPosition()) > 0) {
            const auto before = edit.text().size();
            edit.backspace();
            if (edit.text().size() == before)
                break;
        }
    });
}

} // namespace platform
