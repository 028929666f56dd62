// The pictures of the splash window and the about box.
#include "shell/DV_Pictures.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

namespace {

// Road-sign green under white lettering, with a band of lane markings along the bottom.
// Painted at the screens' pixel ratio (two pixels a point at 200%), so that the picture stays sharp where the
// desktop is scaled; its size in the window's units stays `size`.
QPixmap Paint(QSize size, const QString& title, const QString& subtitle, const QString& version, int titlePoints)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap picture((QSizeF(size) * ratio).toSize());
    picture.setDevicePixelRatio(ratio);
    const QRect whole(QPoint(0, 0), size);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0.0, QColor(0x1d, 0x5c, 0x3a));
    sky.setColorAt(1.0, QColor(0x0e, 0x38, 0x22));
    p.fillRect(whole, sky);
    p.setPen(QPen(Qt::white, 3));
    p.drawRect(whole.adjusted(4, 4, -5, -5));

    const int band = size.height() / 6;
    p.fillRect(QRect(0, size.height() - band, size.width(), band), QColor(0x30, 0x30, 0x30));
    p.setPen(QPen(QColor(0xf2, 0xc1, 0x1d), 4, Qt::DashLine));
    p.drawLine(0, size.height() - band / 2, size.width(), size.height() - band / 2);

    p.setPen(Qt::white);
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPointSize(titlePoints);
    p.setFont(font);
    const QRect text(16, 12, size.width() - 32, size.height() - band - 24);
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop, title);
    font.setBold(false);
    font.setPointSize(std::max(8, titlePoints / 2));
    p.setFont(font);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, subtitle);
    p.drawText(text, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Version ") + version);
    return picture;
}

} // namespace

QPixmap DV_Pictures::Splash(const QString& version)
{
    return Paint(QSize(480, 280), QStringLiteral("TRAKVEL|Dervane"),
                 QStringLiteral("Trip records and fuel-tax returns"), version, 26);
}

QPixmap DV_Pictures::About(const QString& version)
{
    return Paint(QSize(390, 132), QStringLiteral("TRAKVEL|Dervane"), QStringLiteral("Fuel-tax returns"), version,
                 16);
}

QIcon DV_Pictures::ProgramIcon()
{
    // The splash's road sign in small: green, a white border, the lane band and a "D", at the sizes title bars
    // and task bars ask for.
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64}) {
        QPixmap picture(side, side);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF sign(0.5, 0.5, side - 1.0, side - 1.0);
        p.setPen(QPen(Qt::white, std::max(1.0, side / 16.0)));
        p.setBrush(QColor(0x1d, 0x5c, 0x3a));
        p.drawRoundedRect(sign, side / 8.0, side / 8.0);
        const int band = side / 4;
        p.fillRect(QRectF(side / 16.0 + 1, side - band - side / 16.0, side - side / 8.0 - 2, band), QColor(0x30, 0x30, 0x30));
        p.setPen(QPen(QColor(0xf2, 0xc1, 0x1d), std::max(1, side / 24), Qt::DashLine));
        p.drawLine(QPointF(2, side - band / 2.0 - side / 16.0), QPointF(side - 2, side - band / 2.0 - side / 16.0));
        p.setPen(Qt::white);
        QFont font("DejaVu Sans");
        font.setBold(true);
        font.setPixelSize(side * 5 / 8);
        p.setFont(font);
        p.drawText(QRectF(0, 0, side, side - band), Qt::AlignCenter, QStringLiteral("D"));
        p.end();
        icon.addPixmap(picture);
    }
    return icon;
}
