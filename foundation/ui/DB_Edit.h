// An edit control bound to one column of a record: loads the field as text (numbers optionally with thousands
// separators), stores the text back into the field when the user changed it, and marks the record at each change.
#pragma once

#include "foundation/ui/DB_BoundColumn.h"
#include "platform/window/Edit.h"

class DB_Edit : public platform::Edit, public DB_BoundColumn {
public:
    // The record must have been read: the text limit and the column's position come from its row storage.
    DB_Edit(QWidget* parent, int controlId, const char* column, DB_Record* record);

    // Numbers shown with "," between groups of three digits (for example purchase prices); off at first.
    bool grouping = false;

    using platform::Edit::IsModified;
    // Field to window (the modify flag stays clear).
    virtual void LoadField();
    // Window to field when the user changed it; returns whether it did. A refused number (below) is not stored.
    bool StoreField();
    // The user changed a number field to a text with a comma elsewhere than between the thousands of its whole
    // part ("12,5" typed with a decimal comma), a blank inside it ("80 000") or a second point, or a whole-number
    // field to a number its column cannot hold (past 32 bits, or 16 for a small one), which would be stored as
    // another number: the dialog's save refuses it.
    bool NumberRefused() const;
    // Whether a typed number's text would be read as another number: a comma elsewhere than between thousands, a
    // blank inside it or a second point. Blanks around it are taken.
    static bool NotReadWhole(const std::string& text);
    // When the number is refused: a warning box titled `title` names the text and why, the edit takes the focus
    // with the text selected, and the answer is true.
    bool RefuseNumber(const std::string& title);
    // The warning of a number typed with a comma elsewhere than between thousands: the box titled `title` names
    // the text and shows `example` of a number as it is typed.
    static void TellNotANumber(const std::string& title, const std::string& text,
                               const std::string& example = "1,234.5");

    // "1234567.000000" -> "1,234,567.000000"; signs and decimals stay as they are.
    static std::string GroupThousands(const std::string& text);
    static std::string StripGrouping(const std::string& text);

protected:
    void EvChange() override;

private:
    // A whole-number field's typed number lies outside what its column holds.
    bool OutsideColumn() const;
};
