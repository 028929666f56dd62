#include "foundation/ui/StatusPopup.h"

#include "platform/window/Application.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

std::function<std::time_t()>& Clock() {
    static std::function<std::time_t()> clock;
    return clock;
}

std::time_t Now() {
    return Clock() ? Clock()() : std::time(nullptr);
}

} // namespace

StatusPopup::StatusPopup(int x, int y, std::optional<std::string> text)
    : frame_(std::make_unique<QFrame>(platform::Application::MainWindow(),
                                      Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)),
      label_(new QLabel(frame_.get())) {
    frame_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame_->setLineWidth(2);
    frame_->setAttribute(Qt::WA_ShowWithoutActivating);
    label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label_->setTextFormat(Qt::PlainText); // titles and file names are shown as they stand
    auto* layout = new QVBoxLayout(frame_.get());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(label_);
    frame_->setGeometry(x + 20, y + 20, 400, 70);
    frame_->show();
    Start();
    SetText(std::move(text));
}

StatusPopup::~StatusPopup() {
    frame_->close();
}

void StatusPopup::SetText(std::optional<std::string> text) {
    if (text) {
        label_->setText(QString::fromStdString("\n" + *text));
    } else {
        label_->clear();
    }
    // 400 by 70 pixels, wider or taller where the text needs it (a larger desktop font, a long file name), so that
    // the text is never cut.
    frame_->resize(QSize(400, 70).expandedTo(frame_->sizeHint()));
    label_->repaint();
}

std::string StatusPopup::Text() const {
    return label_->text().toStdString();
}

void StatusPopup::Start() {
    start_ = Now();
}

long StatusPopup::WaitSeconds(long seconds) {
    for (;;) {
        const std::time_t now = Now();
        // A clock set back (a time correction, the clock put right by hand) would keep the program waiting, deaf to
        // the user, for as long as it went back: the wait then counts from the clock's new time.
        if (now < start_) {
            start_ = now;
        }
        const long passed = static_cast<long>(now - start_);
        if (passed >= seconds) {
            return passed;
        }
        // Wait a little with the windows painted; input stays queued until the wait is over.
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

void StatusPopup::SetClock(std::function<std::time_t()> clock) {
    Clock() = std::move(clock);
}
