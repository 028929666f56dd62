// The splash window: the product's picture, without a caption, centred on the screen while the program starts.
#pragma once

#include <QPixmap>
#include <QWidget>

class DV_SplashWin : public QWidget {
public:
    explicit DV_SplashWin(const QString& version);

    // Shows the window, centred on the screen, and paints it at once.
    void ShowNow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};
