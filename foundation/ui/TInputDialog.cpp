#include "foundation/ui/TInputDialog.h"

#include <QLabel>
#include <QLineEdit>

#include "foundation/ui/DialogResources.h"

TInputDialog::TInputDialog(QWidget* parent, const std::string& caption, const std::string& prompt,
                           std::string& text, int maxLength)
    : platform::Dialog(parent, DialogResource(kResourceId)), text_(text), maxLength_(maxLength) {
    setWindowTitle(QString::fromStdString(caption));
    if (auto* label = ControlAs<QLabel>(kPrompt)) {
        label->setText(QString::fromStdString(prompt));
    }
}

void TInputDialog::SetupWindow() {
    TransferData(platform::Transfer::Set);
}

void TInputDialog::TransferData(platform::Transfer direction) {
    auto* edit = ControlAs<QLineEdit>(kEdit);
    if (!edit) {
        return;
    }
    if (direction == platform::Transfer::Set) {
        if (maxLength_ > 0) {
            edit->setMaxLength(maxLength_);
        }
        edit->setText(QString::fromStdString(text_));
        edit->selectAll();
        edit->setFocus();
    } else {
        text_ = edit->text().toStdString();
    }
}

void TInputDialog::CmOk() {
    TransferData(platform::Transfer::Get);
    CloseWindow(platform::IDOK);
}
