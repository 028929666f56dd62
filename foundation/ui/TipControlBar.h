// The tool bar of the main window and of the child windows: its buttons deliver command ids along the command
// route, and the hint of the button under the pointer goes to the status bar and, after the newline, to the balloon.
#pragma once

#include <QPointer>
#include <QToolBar>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QToolButton;
#include "foundation/ui/TipStatusBar.h"

class TipControlBar : public QToolBar {
public:
    explicit TipControlBar(QWidget* parent = nullptr);
    ~TipControlBar() override;

    // Balloons are shown for this bar's buttons ("&Balloon Help" switches it).
    bool balloonEnabled = true;

    // Adds a button for the command; its hint comes from the hint source (or the text given here).
    QAction* AddButton(int command, const QIcon& icon, const std::string& text, const std::string& hint = {});
    // Where the hints of command ids come from (the string table entry of the command id).
    void SetHintSource(std::function<std::optional<std::string>(int command)> source);
    // The status bar that shows the hints; by default the one of this bar's window, else the main window's.
    void SetStatusBar(TipStatusBar* bar) { statusBar_ = bar; }

    // The pointer moved onto a button (none: onto no button, or off the bar).
    void EvPointerOn(QToolButton* button);
    // A click on a button (none: off the buttons).
    void EvPointerClick(QToolButton* button);

    // True only while a tool bar hands a hint to the status bar (then equal to that bar's balloonEnabled), and
    // while the pointer slid from one button directly onto another.
    static bool ToolBarFlag();
    static bool ShowAtOnce();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TipStatusBar* StatusBar() const;
    std::optional<std::string> HintOf(QToolButton* button) const;

    std::function<std::optional<std::string>(int)> hintSource_;
    QPointer<TipStatusBar> statusBar_;
    QPointer<QToolButton> lastButton_;
};
