// A combo box of a layout (QComboBox, with or without an edit field): its text, its list and the notification of
// the user's selection.
#pragma once

#include "platform/window/Control.h"

#include <string>

class QComboBox;

namespace platform {

class ComboBox : public Control {
public:
    ComboBox(QWidget* parent, int controlId);

    // The edit field's text, or the selected entry's text for a list-only box.
    std::string Text() const;
    // Sets the edit field's text; a list-only box selects the entry with that text (none when it has none).
    void SetText(const std::string& text);
    void SetTextLimit(int limit);
    int AddString(const std::string& text);
    void ClearList();
    int Count() const;
    int SelIndex() const;
    void SetSelIndex(int index);

protected:
    // The user chose an entry of the list.
    virtual void EvSelChange() {}

    QComboBox* Box() const;
};

} // namespace platform
