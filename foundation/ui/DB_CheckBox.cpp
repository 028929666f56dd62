#include "foundation/ui/DB_CheckBox.h"

#include "foundation/db/DB_Record.h"

DB_CheckBox::DB_CheckBox(QWidget* parent, int controlId, const char* column, DB_Record* record,
                         const char* checkedValue, const char* uncheckedValue)
    : CheckBox(parent, controlId), checked_(checkedValue ? checkedValue : ""),
      unchecked_(uncheckedValue ? uncheckedValue : "") {
    SetRecord(record);
    SetColumn(column);
}

bool DB_CheckBox::IsModified() const {
    if (GetCheck() == platform::Indeterminate) {
        return true;
    }
    return (FieldText() == checked_) != (GetCheck() == platform::Checked);
}

void DB_CheckBox::LoadField() {
    if (Bound()) {
        SetCheck(FieldText() == checked_ ? platform::Checked : platform::Unchecked);
    }
}

bool DB_CheckBox::StoreField() {
    const bool modified = IsModified();
    if (!Record()) {
        return modified;
    }
    if (modified && Bound()) {
        Record()->SetString(Position(), GetCheck() == platform::Checked ? checked_ : unchecked_);
    }
    Record()->MarkModified(modified);
    return modified;
}

void DB_CheckBox::EvClicked() {
    NotifyChange(ParentWindow(), IsModified());
}
