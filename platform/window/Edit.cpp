#include "platform/window/Edit.h"

#include "platform/window/OneLineEntry.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace platform {

Edit::Edit(QWidget* parent, int controlId) : Control(parent, controlId) {
    if (QLineEdit* line = LineEdit()) {
        TakeOneLine(*line);
        connect(line, &QLineEdit::textChanged, this, [this] { EvChange(); });
    } else if (QPlainTextEdit* text = TextEdit()) {
        connect(text, &QPlainTextEdit::textChanged, this, [this] {
            if (!settingText_) {
                plainModified_ = true;
            }
            EvChange();
        });
    }
}

QLineEdit* Edit::LineEdit() const {
    return qobject_cast<QLineEdit*>(Widget());
}
QPlainTextEdit* Edit::TextEdit() const {
    return qobject_cast<QPlainTextEdit*>(Widget());
}

std::string Edit::Text() const {
    if (QLineEdit* line = LineEdit()) {
        return line->text().toStdString();
    }
    if (QPlainTextEdit* text = TextEdit()) {
        return text->toPlainText().toStdString();
    }
    return {};
}

void Edit::SetText(const std::string& text) {
    if (QLineEdit* line = LineEdit()) {
        line->setText(QString::fromStdString(text));
        line->setModified(false);
    } else if (QPlainTextEdit* plain = TextEdit()) {
        settingText_ = true;
        plain->setPlainText(QString::fromStdString(text));
        settingText_ = false;
        plainModified_ = false;
    }
}

bool Edit::IsModified() const {
    if (QLineEdit* line = LineEdit()) {
        return line->isModified();
    }
    return plainModified_;
}

void Edit::ClearModify() {
    if (QLineEdit* line = LineEdit()) {
        line->setModified(false);
    }
    plainModified_ = false;
}

void Edit::SetTextLimit(int limit) {
    if (QLineEdit* line = LineEdit()) {
        line->setMaxLength(limit > 0 ? limit : 32767);
    }
}

void Edit::SelectAll() {
    if (QLineEdit* line = LineEdit()) {
        line->selectAll();
    } else if (QPlainTextEdit* text = TextEdit()) {
        text->selectAll();
    }
}

} // namespace platform
