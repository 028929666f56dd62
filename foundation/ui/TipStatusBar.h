// The status bar of the main window: it shows the first part of every command hint (the text before the newline)
// as a full-line hint, passes the part after the newline to the balloon while a tool bar is under the pointer, and
// can show the keyboard's modes at its right ("CAPS", "NUM", "SCRL", "OVR": greyed while the mode is off).
#pragma once

#include <QStatusBar>
#include <array>
#include <optional>
#include <string>

class QLabel;
class QKeyEvent;

class TipStatusBar : public QStatusBar {
public:
    static constexpr int kHintBuffer = 128; // a hint is cut to 127 characters

    // The mode indicators a bar can show, or-ed together; shown at the right in this order.
    enum ModeIndicators { kNoModes = 0, kCapsLock = 1, kNumLock = 2, kScrollLock = 4, kOvertype = 8 };

    // A recessed bar in the 10-point regular gadget font, with the given mode indicators.
    explicit TipStatusBar(QWidget* parent = nullptr, int modes = kNoModes);
    ~TipStatusBar() override;

    // A hint "status part\nballoon part", or none when the pointer left.
    virtual void SetHintText(std::optional<std::string> hint);

    bool HintShown() const { return (hintFlags_ & 0x02) != 0; }
    std::string HintText() const { return currentMessage().toStdString(); }

    // The indicators this bar was made with.
    int Modes() const { return modes_; }
    // Whether the indicator of one mode shows it on (false for a mode the bar does not show).
    bool ModeOn(int mode) const;
    // The label of one mode's indicator, or null when the bar does not show it.
    QLabel* ModeLabel(int mode) const;

    // Overtype: the program's own mode, off (insert) at first; a press of Insert without Shift, Ctrl or Alt turns it
    // over while the bar shows the Overtype indicator.
    bool Overtype() const { return overtype_; }

    // Reads the lock keys again and shows them (done after each key and when the program becomes active).
    void RefreshModes();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void EvKey(const QKeyEvent* key);

    unsigned char hintFlags_ = 0x01; // bit 0: full-line hints; bit 1: a hint is shown
    int modes_;
    bool overtype_ = false;
    std::array<QLabel*, 4> modeLabels_{}; // caps, num, scroll, overtype
};
