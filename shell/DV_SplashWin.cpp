// The splash window.
#include "shell/DV_SplashWin.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "shell/DV_Pictures.h"

DV_SplashWin::DV_SplashWin(const QString& version)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), picture_(DV_Pictures::Splash(version))
{
    setObjectName("DV_SplashWin");
    setWindowTitle(QStringLiteral("TRAKVEL|Dervane"));
    setFixedSize(picture_.deviceIndependentSize().toSize());
}

void DV_SplashWin::ShowNow()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        move(desk.left() + (desk.width() - width()) / 2, desk.top() + (desk.height() - height()) / 2);
    }
    show();
    repaint();
}

void DV_SplashWin::paintEvent(QPaintEvent*)
{
    QPainter(this).drawPixmap(0, 0, picture_);
}
