// The status pop-up: a small captionless window that tells the user what long work is doing, and can stay up for
// a minimum time so that a short message can be read. While it waits, the windows are still repainted.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QFrame;
class QLabel;

class StatusPopup {
public:
    // Shows the pop-up at (x + 20, y + 20), 400 by 70 pixels (larger where its text needs more room), over the main
    // window, with `text` on its second line.
    StatusPopup(int x, int y, std::optional<std::string> text = std::nullopt);
    ~StatusPopup();
    StatusPopup(const StatusPopup&) = delete;
    StatusPopup& operator=(const StatusPopup&) = delete;

    // A text stands on the second line of the centred window (after a line feed); none empties the window.
    void SetText(std::optional<std::string> text);
    // Notes the current time (whole seconds) as the start.
    void Start();
    // Returns once at least `seconds` whole seconds have passed since the start, with the seconds passed. Meanwhile
    // the windows are repainted, but the user's input waits. A clock set back during the wait starts the count
    // again from its new time.
    long WaitSeconds(long seconds);

    QFrame* Window() const { return frame_.get(); }
    std::string Text() const;

    // For tests: the clock that gives the time in seconds (none: the real clock).
    static void SetClock(std::function<std::time_t()> clock);

private:
    std::unique_ptr<QFrame> frame_;
    QLabel* label_;
    std::time_t start_ = 0;
};
