#include "foundation/ui/BalloonWindow.h"

#include "foundation/ui/TipControlBar.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QScreen>

namespace {

BalloonWindow* shared = nullptr;
int users = 0;

constexpr QColor kBorder(0, 0, 0);
constexpr QColor kBackground(255, 255, 128);
constexpr QColor kText(0, 0, 0);

} // namespace

BalloonWindow::BalloonWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName("BalloonWindow");
    setAttribute(Qt::WA_ShowWithoutActivating);
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { EvTimer(); });
}

BalloonWindow::~BalloonWindow() {
    timer_.stop();
}

void BalloonWindow::SetText(std::optional<std::string> text) {
    text_ = text.value_or(std::string());
    waiting_ = false;
    if (text_.empty()) {
        timer_.stop();
        hide();
        return;
    }
    size_ = Measure();
    hide();
    if (TipControlBar::ShowAtOnce()) {
        ShowNow();
    } else {
        waiting_ = true;
        timer_.start();
    }
}

void BalloonWindow::EvTimer() {
    if (waiting_) {
        waiting_ = false;
        timer_.stop();
        ShowNow();
    }
}

QSize BalloonWindow::Measure() const {
    const QString text = QString::fromStdString(text_.substr(0, 150));
    QFontMetrics metrics(QApplication::font());
    int widest = 0;
    const QStringList lines = text.split('\n');
    for (const QString& line : lines) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return QSize(widest + 5, static_cast<int>(lines.size()) * metrics.height() + 4);
}

QPoint BalloonWindow::Placement(QPoint cursor, QSize balloon, QSize screen) {
    QPoint at(cursor.x() - 2, cursor.y() + 22);
    if (at.x() < 0) {
        at.setX(2);
    } else if (at.x() + balloon.width() > screen.width()) {
        at.setX(screen.width() - 2 - balloon.width());
    }
    if (at.y() + balloon.height() > screen.height()) {
        at.setY(at.y() - 42);
    }
    return at;
}

void BalloonWindow::ShowNow() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
    setGeometry(QRect(Placement(QCursor::pos(), size_, screenSize), size_));
    show();
    repaint();
}

void BalloonWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    p.setPen(kBorder);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(kText);
    p.setFont(QApplication::font());
    p.drawText(rect().translated(0, 2), Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(text_.substr(0, 150)));
}

BalloonWindow* BalloonWindow::Shared() {
    return shared;
}

void BalloonWindow::Acquire() {
    if (users++ == 0) {
        shared = new BalloonWindow();
    }
}

void BalloonWindow::Release() {
    if (--users == 0) {
        delete shared;
        shared = nullptr;
    }
}
