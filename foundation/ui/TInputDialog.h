// The framework's input box: a caption, a prompt and one line of text with a length limit, OK and Cancel.
#pragma once

#include <string>

#include "platform/window/Dialog.h"

class TInputDialog : public platform::Dialog {
public:
    static constexpr int kResourceId = 32514;
    static constexpr int kPrompt = 4096;
    static constexpr int kEdit = 4097;

    // `text` is shown first and, after OK, holds the answer (at most maxLength characters; 0: no limit).
    TInputDialog(QWidget* parent, const std::string& caption, const std::string& prompt, std::string& text,
                 int maxLength);

    void TransferData(platform::Transfer direction) override;
    void CmOk() override;

protected:
    void SetupWindow() override;

private:
    std::string& text_;
    int maxLength_;
};
