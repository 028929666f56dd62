// A check box bound to one column of a record: checked exactly when the field holds the checked value; storing
// writes the checked or the unchecked value.
#pragma once

#include "foundation/ui/DB_BoundColumn.h"
#include "platform/window/CheckBox.h"

class DB_CheckBox : public platform::CheckBox, public DB_BoundColumn {
public:
    DB_CheckBox(QWidget* parent, int controlId, const char* column, DB_Record* record, const char* checkedValue,
                const char* uncheckedValue);

    // The box's state against the field; an indeterminate box always counts as changed.
    bool IsModified() const;
    void LoadField();
    bool StoreField();

protected:
    void EvClicked() override;

private:
    std::string checked_;
    std::string unchecked_;
};
