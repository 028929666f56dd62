#include "foundation/ui/TipControlBar.h"

#include "foundation/ui/BalloonWindow.h"
#include "foundation/ui/TipStatusBar.h"
#include "platform/window/Application.h"
#include "platform/window/CommandTable.h"

#include <QAction>
#include <QEvent>
#include <QMouseEvent>
#include <QToolButton>

namespace {

bool toolBarFlag = false;
bool showAtOnce = false;

} // namespace

TipControlBar::TipControlBar(QWidget* parent) : QToolBar(parent) {
    setMouseTracking(true);
    BalloonWindow::Acquire();
}

TipControlBar::~TipControlBar() {
    BalloonWindow::Release();
}

bool TipControlBar::ToolBarFlag() {
    return toolBarFlag;
}
bool TipControlBar::ShowAtOnce() {
    return showAtOnce;
}

QAction* TipControlBar::AddButton(int command, const QIcon& icon, const std::string& text, const std::string& hint) {
    QAction* action = addAction(icon, QString::fromStdString(text));
    action->setData(command);
    action->setStatusTip(QString::fromStdString(hint));
    connect(action, &QAction::triggered, this, [command] { platform::RouteCommand(command); });
    if (QWidget* button = widgetForAction(action)) {
        button->installEventFilter(this);
        button->setMouseTracking(true);
    }
    return action;
}

void TipControlBar::SetHintSource(std::function<std::optional<std::string>(int)> source) {
    hintSource_ = std::move(source);
}

TipStatusBar* TipControlBar::StatusBar() const {
    if (statusBar_) {
        return statusBar_;
    }
    if (auto* own = window()->findChild<TipStatusBar*>()) {
        return own;
    }
    QWidget* main = platform::Application::MainWindow();
    return main ? main->findChild<TipStatusBar*>() : nullptr;
}

std::optional<std::string> TipControlBar::HintOf(QToolButton* button) const {
    QAction* action = button ? button->defaultAction() : nullptr;
    if (!action) {
        return std::nullopt;
    }
    if (hintSource_) {
        if (auto hint = hintSource_(action->data().toInt())) {
            return hint;
        }
    }
    if (action->statusTip().isEmpty()) {
        return std::nullopt;
    }
    return action->statusTip().toStdString();
}

void TipControlBar::EvPointerOn(QToolButton* button) {
    BalloonWindow* balloon = BalloonWindow::Shared();
    if (!button) {
        if (balloon) {
            balloon->Hide();
        }
        if (lastButton_) {
            if (TipStatusBar* bar = StatusBar()) {
                bar->SetHintText(std::nullopt);
            }
        }
        lastButton_ = nullptr;
        return;
    }
    if (button == lastButton_) {
        return;
    }
    if (!balloonEnabled && balloon) {
        balloon->Hide(); // balloon help is off: no balloon, not even one left from before
    }
    toolBarFlag = balloonEnabled;
    showAtOnce = lastButton_ && lastButton_ != button;
    if (TipStatusBar* bar = StatusBar()) {
        bar->SetHintText(HintOf(button));
    }
    toolBarFlag = false;
    showAtOnce = false;
    lastButton_ = button;
}

void TipControlBar::EvPointerClick(QToolButton* button) {
    if (!button || button->isEnabled()) {
        if (BalloonWindow* balloon = BalloonWindow::Shared()) {
            balloon->Hide();
        }
    }
}

bool TipControlBar::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QToolButton*>(watched);
    if (button) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
            EvPointerOn(button);
            break;
        case QEvent::MouseButtonPress:
            EvPointerClick(button);
            break;
        case QEvent::ToolTip:
            return true; // the balloon is the buttons' one tip: Qt's own tool tip would stand over it
        case QEvent::StatusTip:
            return true; // the bar splits the hint itself: the frame would show the whole text, balloon part too
        default:
            break;
        }
    }
    return QToolBar::eventFilter(watched, event);
}

void TipControlBar::leaveEvent(QEvent* event) {
    EvPointerOn(nullptr);
    QToolBar::leaveEvent(event);
}

void TipControlBar::mouseMoveEvent(QMouseEvent* event) {
    // The bar gets the moves over its gaps, and those that an enabled button passes on to it: the pointer may
    // still be over a button then.
    EvPointerOn(qobject_cast<QToolButton*>(childAt(event->position().toPoint())));
    QToolBar::mouseMoveEvent(event);
}
