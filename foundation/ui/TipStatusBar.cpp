#include "foundation/ui/TipStatusBar.h"

#include "foundation/ui/BalloonWindow.h"
#include "foundation/ui/TipControlBar.h"

TipStatusBar::TipStatusBar(QWidget* parent) : QStatusBar(parent) {
    BalloonWindow::Acquire();
}

TipStatusBar::~TipStatusBar() {
    BalloonWindow::Release();
}

void TipStatusBar::SetHintText(std::optional<std::string> hint) {
    BalloonWindow* balloon = BalloonWindow::Shared();
    std::string status;
    if (hint) {
        std::string text = hint->substr(0, kHintBuffer - 1);
        std::optional<std::string> balloonPart;
        if (auto newline = text.find('\n'); newline != std::string::npos) {
            balloonPart = text.substr(newline + 1);
            text.resize(newline);
        }
        status = text;
        if (TipControlBar::ToolBarFlag() && balloon) {
            balloon->SetText(balloonPart);
        }
    } else if (balloon) {
        balloon->Hide();
    }
    if (hint) {
        showMessage(QString::fromStdString(status));
        hintFlags_ |= 0x02;
    } else {
        clearMessage();
        hintFlags_ &= ~0x02;
    }
}
