#include "platform/window/DialogScale.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QRect>
#include <QScreen>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

// The font the layouts were drawn for (9-point sans-serif at 96 dots per inch): the mean width of a letter of the
// alphabet and the height of a line, in pixels.
constexpr double kDrawnLetter = 7.4;
constexpr double kDrawnLine = 14.0;
// A font this little larger than the drawn one keeps the layouts as drawn (their texts have that much room).
constexpr double kSameFont = 1.02;
// Room kept around a dialog for its window frame and title bar.
constexpr int kFrameAcross = 16;
constexpr int kFrameDown = 40;

// Properties a scaled dialog and its controls keep: the place and size the layout drew, and the scale given.
constexpr const char* kDrawnRect = "dervaneDrawnRect";
constexpr const char* kDrawnSize = "dervaneDrawnSize";
constexpr const char* kScaleX = "dervaneScaleX";
constexpr const char* kScaleY = "dervaneScaleY";
constexpr const char* kScaleFont = "dervaneScaleFont";

// A widget of the layout that holds controls of the layout in its turn.
bool HoldsControls(const QWidget* widget) {
    const char* kind = widget->metaObject()->className();
    return qobject_cast<const QGroupBox*>(widget) || std::strcmp(kind, "QWidget") == 0 ||
           std::strcmp(kind, "QFrame") == 0;
}

// Notes the drawn place of every control the layout built (a control's own inner widgets are left to it, and
// controls that a Qt layout places to that layout).
void NoteDrawn(QWidget* parent) {
    if (parent->layout()) {
        return;
    }
    for (QObject* child : parent->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control || control->isWindow() || qobject_cast<QDialog*>(control) || control->objectName().isEmpty() ||
            control->objectName().startsWith(QLatin1String("qt_"))) {
            continue;
        }
        control->setProperty(kDrawnRect, control->geometry());
        if (HoldsControls(control)) {
            NoteDrawn(control);
        }
    }
}

// Both edges scaled and rounded, so that controls that touched or lined up as drawn still do.
QRect Scaled(const QRect& drawn, const LayoutScale& scale) {
    const int left = static_cast<int>(std::lround(drawn.left() * scale.x));
    const int top = static_cast<int>(std::lround(drawn.top() * scale.y));
    const int right = static_cast<int>(std::lround((drawn.left() + drawn.width()) * scale.x));
    const int bottom = static_cast<int>(std::lround((drawn.top() + drawn.height()) * scale.y));
    return QRect(left, top, right - left, bottom - top);
}

void PlaceScaled(QWidget* parent, const LayoutScale& scale) {
    for (QObject* child : parent->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control || qobject_cast<QDialog*>(control)) {
            continue;
        }
        const QVariant drawn = control->property(kDrawnRect);
        if (!drawn.isValid()) {
            continue;
        }
        control->setGeometry(Scaled(drawn.toRect(), scale));
        PlaceScaled(control, scale);
    }
}

// The size the layout drew the dialog at; none for a dialog that a Qt layout sizes or that its layout gave no size
// (it keeps its own).
QSize DrawnSize(const QDialog* dialog) {
    const QVariant noted = dialog->property(kDrawnSize);
    if (noted.isValid()) {
        return noted.toSize();
    }
    return dialog->layout() || !dialog->testAttribute(Qt::WA_Resized) ? QSize() : dialog->size();
}

QFont Smaller(QFont font, double part) {
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * part);
    } else {
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * part))));
    }
    return font;
}

} // namespace

LayoutScale FontScale(const QFont& font) {
    const QFontMetricsF metrics(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const double across = metrics.horizontalAdvance(alphabet) / alphabet.size() / kDrawnLetter;
    const double down = metrics.height() / kDrawnLine;
    const auto scale = [](double ratio) { return ratio <= kSameFont ? 1.0 : ratio; };
    return {scale(across), scale(down), 1};
}

LayoutScale FitScale(const QSize& drawn, const LayoutScale& wanted, const QRect& area) {
    if (drawn.isEmpty() || area.isEmpty()) {
        return wanted;
    }
    const double part = std::min({1.0, area.width() / (drawn.width() * wanted.x),
                                  area.height() / (drawn.height() * wanted.y)});
    if (part >= 1) {
        return wanted;
    }
    // As far as the area allows, never under the drawn size; the font by as much as the layout fell short.
    LayoutScale fitted{std::max(1.0, wanted.x * part), std::max(1.0, wanted.y * part), 1};
    fitted.font = std::min(fitted.x / wanted.x, fitted.y / wanted.y);
    return fitted;
}

void ScaleDialogLayout(QDialog* dialog) {
    if (!dialog) {
        return;
    }
    QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const LayoutScale wanted = FontScale(dialog->font());
    if (!screen) {
        ScaleDialogLayout(dialog, wanted);
        return;
    }
    const QRect area = screen->availableGeometry().adjusted(0, 0, -kFrameAcross, -kFrameDown);
    LayoutScale scale = FitScale(DrawnSize(dialog), wanted, area);
    // Text does not shrink quite in proportion with its font: the font is made smaller still, a step at a time,
    // until its text is no larger than the layout's scale.
    const QFont given = QApplication::font(dialog);
    for (int step = 0; scale.font < 1 && step < 20; ++step) {
        const LayoutScale text = FontScale(Smaller(given, scale.font));
        if (text.x <= scale.x && text.y <= scale.y) {
            break;
        }
        scale.font *= 0.98;
    }
    ScaleDialogLayout(dialog, scale);
}

void ScaleDialogLayout(QDialog* dialog, const LayoutScale& scale) {
    if (!dialog) {
        return;
    }
    if (!dialog->property(kDrawnSize).isValid()) {
        dialog->setProperty(kDrawnSize, DrawnSize(dialog));
        NoteDrawn(dialog);
    }
    const QSize drawn = dialog->property(kDrawnSize).toSize();
    if (scale.font < 1) {
        dialog->setFont(Smaller(QApplication::font(dialog), scale.font));
    } else if (dialog->testAttribute(Qt::WA_SetFont) && LayoutScaleOf(dialog).font < 1) {
        dialog->setFont(QFont()); // back to the font it inherits
    }
    if (drawn.isValid()) {
        dialog->resize(Scaled(QRect(QPoint(0, 0), drawn), scale).size());
    }
    PlaceScaled(dialog, scale);
    dialog->setProperty(kScaleX, scale.x);
    dialog->setProperty(kScaleY, scale.y);
    dialog->setProperty(kScaleFont, scale.font);
}

LayoutScale LayoutScaleOf(const QDialog* dialog) {
    if (!dialog || !dialog->property(kScaleX).isValid()) {
        return {};
    }
    return {dialog->property(kScaleX).toDouble(), dialog->property(kScaleY).toDouble(),
            dialog->property(kScaleFont).toDouble()};
}

} // namespace platform
