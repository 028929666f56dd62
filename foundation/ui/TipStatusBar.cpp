#include "foundation/ui/TipStatusBar.h"

#include "foundation/ui/BalloonWindow.h"
#include "foundation/ui/TipControlBar.h"
#include "platform/window/KeyboardLocks.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSizeGrip>
#include <qdrawutil.h>

namespace {

struct ModeIndicator {
    int mode;
    const char* text;
};
constexpr std::array<ModeIndicator, 4> kIndicators{{
    {TipStatusBar::kCapsLock, "CAPS"},
    {TipStatusBar::kNumLock, "NUM"},
    {TipStatusBar::kScrollLock, "SCRL"},
    {TipStatusBar::kOvertype, "OVR"},
}};

int IndexOf(int mode) {
    for (size_t i = 0; i < kIndicators.size(); ++i) {
        if (kIndicators[i].mode == mode) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

TipStatusBar::TipStatusBar(QWidget* parent, int modes) : QStatusBar(parent), modes_(modes) {
    BalloonWindow::Acquire();
    QFont gadgetFont = font();
    gadgetFont.setPointSize(10);
    gadgetFont.setWeight(QFont::Normal);
    gadgetFont.setItalic(false);
    setFont(gadgetFont);
    for (size_t i = 0; i < kIndicators.size(); ++i) {
        if ((modes & kIndicators[i].mode) == 0) {
            continue;
        }
        auto* label = new QLabel(QString::fromLatin1(kIndicators[i].text), this);
        label->setObjectName(QString::fromLatin1(kIndicators[i].text));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        label->setContentsMargins(2, 0, 2, 0);
        label->setEnabled(false);
        addPermanentWidget(label);
        modeLabels_[i] = label;
    }
    if (modes & (kCapsLock | kNumLock | kScrollLock | kOvertype)) {
        platform::KeyboardLocks::Listen(this, [this](const QKeyEvent* key) { EvKey(key); });
        RefreshModes();
    }
}

TipStatusBar::~TipStatusBar() {
    platform::KeyboardLocks::Forget(this);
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

bool TipStatusBar::ModeOn(int mode) const {
    QLabel* label = ModeLabel(mode);
    return label && label->isEnabled();
}

QLabel* TipStatusBar::ModeLabel(int mode) const {
    const int index = IndexOf(mode);
    return index < 0 ? nullptr : modeLabels_[index];
}

void TipStatusBar::RefreshModes() {
    using platform::KeyboardLocks;
    using platform::LockKey;
    const std::array<std::pair<int, LockKey>, 3> locks{{
        {kCapsLock, LockKey::kCapsLock}, {kNumLock, LockKey::kNumLock}, {kScrollLock, LockKey::kScrollLock}}};
    for (const auto& [mode, key] : locks) {
        if (QLabel* label = ModeLabel(mode)) {
            label->setEnabled(KeyboardLocks::IsOn(key));
        }
    }
    if (QLabel* label = ModeLabel(kOvertype)) {
        label->setEnabled(overtype_);
    }
}

void TipStatusBar::EvKey(const QKeyEvent* key) {
    constexpr Qt::KeyboardModifiers kChords = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (key && key->type() == QEvent::KeyPress && key->key() == Qt::Key_Insert && !key->isAutoRepeat() &&
        (key->modifiers() & kChords) == 0 && (modes_ & kOvertype)) {
        overtype_ = !overtype_;
    }
    RefreshModes();
}

void TipStatusBar::paintEvent(QPaintEvent* event) {
    // The hint area is recessed like the indicators: a sunken panel from the left edge to the first permanent
    // widget (or the size grip).
    QRect area = rect().adjusted(2, 2, -2, -2);
    for (QLabel* label : modeLabels_) {
        if (label && label->isVisible()) {
            area.setRight(std::min(area.right(), label->geometry().left() - 4));
        }
    }
    if (auto* grip = findChild<QSizeGrip*>(); grip && grip->isVisible()) {
        area.setRight(std::min(area.right(), grip->geometry().left() - 2));
    }
    {
        QPainter painter(this);
        qDrawShadePanel(&painter, area, palette(), true, 1);
    }
    QStatusBar::paintEvent(event);
}
