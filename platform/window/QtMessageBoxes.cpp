#include "platform/window/QtMessageBoxes.h"

#include "platform/window/Application.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>

namespace platform {
namespace {

QMessageBox::StandardButtons ButtonsOf(BoxButtons buttons) {
    switch (buttons) {
    case BoxButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case BoxButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case BoxButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Error:
        return QMessageBox::Critical;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

BoxAnswer AnswerOf(int button, BoxButtons buttons) {
    switch (button) {
    case QMessageBox::Ok:
        return BoxAnswer::Ok;
    case QMessageBox::Cancel:
        return BoxAnswer::Cancel;
    case QMessageBox::Yes:
        return BoxAnswer::Yes;
    case QMessageBox::No:
        return BoxAnswer::No;
    case QMessageBox::Retry:
        return BoxAnswer::Retry;
    default:
        break;
    }
    // Escape on a box without Cancel: the box's own escape answer.
    return buttons == BoxButtons::YesNo ? BoxAnswer::No : DefaultAnswer(buttons);
}

// The window a box opens over: the active one, else the main window (the box is centred on its owner).
QWidget* Owner() {
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    return Application::MainWindow();
}

// A message box that stays within its screen's free area: a text too tall for it (a long list of problems with a
// large desktop font) scrolls in the box, so that the buttons below it stay in reach. A box that fits is Qt's own.
class ScreenBoundBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // Qt sizes the box to its whole text as it is shown and whenever its layout changes.
    bool event(QEvent* event) override {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
            Fit();
        return handled;
    }

private:
    void Fit() {
        if (!isVisible() || !screen())
            return;
        const QRect area = screen()->availableGeometry();
        // Before the window system has framed the box its title bar is not yet counted: the style's height stands in.
        const int framed = frameGeometry() != geometry()
                               ? frameGeometry().height()
                               : height() + style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        const int excess = framed - area.height();
        auto* grid = qobject_cast<QGridLayout*>(layout());
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (excess > 0 && !scroll_ && grid && label) {
            // The text moves into a scrolling area as wide as it was and as much shorter as the box was too tall.
            scroll_ = new QScrollArea;
            scroll_->setObjectName(QStringLiteral("messageScroll"));
            scroll_->setFrameShape(QFrame::NoFrame);
            scroll_->setWidgetResizable(true);
            scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
            const QSize text = label->size();
            scroll_->setMinimumSize(text.width() + bar,
                                    std::max(text.height() - excess, 3 * label->fontMetrics().height()));
            delete grid->replaceWidget(label, scroll_);
            scroll_->setWidget(label);
            // The box is already shown: Qt sizes it again only on a later change of its layout.
            setFixedSize(width() + bar, height() - (text.height() - scroll_->minimumHeight()));
        }
        if (!area.contains(frameGeometry())) {
            // Moved back inside the free area, its top-left corner first.
            const QRect frame = frameGeometry();
            const int left =
                std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
            const int top =
                std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
            move(pos() + QPoint(left - frame.left(), top - frame.top()));
        }
    }

    QScrollArea* scroll_ = nullptr;
};

} // namespace

QString BoxTitle(const BoxRequest& request) {
    if (!request.title.empty()) {
        return QString::fromStdString(request.title);
    }
    if (QWidget* main = Application::MainWindow(); main && !main->windowTitle().isEmpty()) {
        return main->windowTitle();
    }
    return QApplication::applicationDisplayName();
}

BoxAnswer ShowQtMessageBox(const BoxRequest& request) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        SetMessageBoxHandler({});
        BoxAnswer answer = ShowMessageBox(request);
        SetMessageBoxHandler(ShowQtMessageBox);
        return answer;
    }
    return AnswerOf(MakeQtMessageBox(request)->exec(), request.buttons);
}

std::unique_ptr<QMessageBox> MakeQtMessageBox(const BoxRequest& request) {
    auto box = std::make_unique<ScreenBoundBox>(IconOf(request.icon), BoxTitle(request), QString(),
                                                ButtonsOf(request.buttons), Owner());
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(request.text));
    if (request.systemModal) {
        // Above all other windows, as the system-modal error box is.
        box->setWindowModality(Qt::ApplicationModal);
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    return box;
}

void InstallQtMessageBoxes() {
    // A handler already in place (a test's script) stays.
    if (BoxHandler previous = SetMessageBoxHandler(ShowQtMessageBox)) {
        SetMessageBoxHandler(std::move(previous));
    }
}

} // namespace platform
