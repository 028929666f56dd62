// The balloon: one light-yellow window per process that shows the second part of a tool-bar hint next to the mouse
// pointer, 400 ms after the pointer came to rest on a button, or at once when it slid over from the next button.
#pragma once

#include <QPoint>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <string>

class BalloonWindow : public QWidget {
public:
    static constexpr int kDelayMs = 400;

    BalloonWindow();
    ~BalloonWindow() override;

    // A non-empty text hides the balloon and shows it again after the delay (at once while the show-at-once flag
    // of the tool bars is set); none or an empty text hides it.
    void SetText(std::optional<std::string> text);
    void Hide() { SetText(std::nullopt); }
    std::string Text() const { return text_; }
    bool Waiting() const { return waiting_; }
    QSize BalloonSize() const { return size_; }

    // The show timer's end: shows the balloon when it was waiting.
    void EvTimer();

    // The shared balloon of the bars, made by the first bar and deleted with the last.
    static BalloonWindow* Shared();
    static void Acquire();
    static void Release();

    // Where the balloon stands for a pointer at `cursor` on a screen of `screen` size.
    static QPoint Placement(QPoint cursor, QSize balloon, QSize screen);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowNow();
    QSize Measure() const;

    QTimer timer_;
    bool waiting_ = false;
    std::string text_;
    QSize size_;
};
