#include "foundation/ui/DB_RadioButton.h"

#include "foundation/db/DB_Record.h"

DB_RadioButton::DB_RadioButton(QWidget* parent, int controlId, const char* column, DB_Record* record, const char* value)
    : RadioButton(parent, controlId), value_(value ? value : "") {
    SetRecord(record);
    SetColumn(column);
}

bool DB_RadioButton::IsModified() const {
    return (FieldText() == value_) != IsChecked();
}

void DB_RadioButton::LoadField() {
    if (Bound()) {
        SetChecked(FieldText() == value_);
    }
}

bool DB_RadioButton::StoreField() {
    const bool modified = IsModified();
    if (!Record()) {
        return modified;
    }
    if (modified && IsChecked() && Bound()) {
        Record()->SetString(Position(), value_);
    }
    Record()->MarkModified(modified);
    return modified;
}

void DB_RadioButton::EvClicked() {
    NotifyChange(ParentWindow(), IsModified());
}
