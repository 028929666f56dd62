// The status bar of the main window: it shows the first part of every command hint (the text before the newline)
// as a full-line hint, and passes the part after the newline to the balloon while a tool bar is under the pointer.
#pragma once

#include <QStatusBar>
#include <optional>
#include <string>

class TipStatusBar : public QStatusBar {
public:
    static constexpr int kHintBuffer = 128; // a hint is cut to 127 characters

    explicit TipStatusBar(QWidget* parent = nullptr);
    ~TipStatusBar() override;

    // A hint "status part\nballoon part", or none when the pointer left.
    virtual void SetHintText(std::optional<std::string> hint);

    bool HintShown() const { return (hintFlags_ & 0x02) != 0; }
    std::string HintText() const { return currentMessage().toStdString(); }

private:
    unsigned char hintFlags_ = 0x01; // bit 0: full-line hints; bit 1: a hint is shown
};
