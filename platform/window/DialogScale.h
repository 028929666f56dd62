// Dialog layouts in the units of their font. The layouts place their controls in pixels drawn for the 9-point
// sans-serif font at 96 dots per inch, as the dialog templates' units always followed the dialog's font: a dialog
// whose font is larger (a desktop font made larger, a screen of more dots per inch) has its controls, their places
// and its own size grown by as much as its text, so that no text is cut. A layout is never made smaller. A dialog
// that would then no longer fit its screen's free area grows only as far as the area allows, and its font is made
// smaller by the same proportion, so that its texts stay whole and its buttons within reach.
#pragma once

class QDialog;
class QFont;
class QRect;
class QSize;

namespace platform {

struct LayoutScale {
    double x = 1;
    double y = 1;
    double font = 1; // the dialog's font size as a part of the font it was given (1 unless it had to be made smaller)
    bool operator==(const LayoutScale&) const = default;
};

// How much text of this font is larger than that of the font the layouts were drawn for, across and down (never
// under 1; a font within 2% of the drawn one counts as the drawn one).
LayoutScale FontScale(const QFont& font);

// The scale a layout of the drawn size takes in a free screen area: `wanted`, or, where the dialog would not fit,
// the scale that fits it, with `font` telling how much smaller its font must be.
LayoutScale FitScale(const QSize& drawn, const LayoutScale& wanted, const QRect& area);

// Gives the dialog, freshly built from its layout, the scale its font and screen ask for: its screen is its
// parent's, else the primary screen.
void ScaleDialogLayout(QDialog* dialog);

// Gives the dialog's controls and size the scale given, from the places and size its layout drew (again and again
// exactly), and its font the scale's proportion of its parent's font. A page of a property sheet takes its sheet's
// scale so that it fills the room the sheet keeps for it.
void ScaleDialogLayout(QDialog* dialog, const LayoutScale& scale);

// The scale the dialog's layout was given (1 across and down for a dialog that has none).
LayoutScale LayoutScaleOf(const QDialog* dialog);

} // namespace platform
