// A combo box bound to one column of a record: the field's value as the box's text, stored back when it differs.
#pragma once

#include "foundation/ui/DB_BoundColumn.h"
#include "platform/window/ComboBox.h"

class DB_ComboBox : public platform::ComboBox, public DB_BoundColumn {
public:
    DB_ComboBox(QWidget* parent, int controlId, const char* column, DB_Record* record);

    // The box's text against the field (whole numbers for number columns, else the exact text).
    bool IsModified() const;
    void LoadField();
    bool StoreField();

protected:
    void EvSelChange() override;
};
