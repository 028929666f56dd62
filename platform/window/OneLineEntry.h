// One-line entry boxes (a dialog's text box, a sheet's cell editor) take text from the clipboard as one value: a
// cell copied from a sheet comes with a line break after it, which is dropped; a block of several cells (a tab or
// another line break in what is pasted) is refused with a beep and the box keeps its text, since a box can hold one
// value and a part of the block would go in without a word. What the user types can never hold these characters.
#pragma once

class QLineEdit;

namespace platform {

void TakeOneLine(QLineEdit& edit);

} // namespace platform
