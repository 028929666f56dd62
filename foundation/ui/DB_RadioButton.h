// A radio button bound to one column of a record: it stands for one value of the column; of a group over one
// column, the newly checked button writes its value when the dialog stores.
#pragma once

#include "foundation/ui/DB_BoundColumn.h"
#include "platform/window/RadioButton.h"

class DB_RadioButton : public platform::RadioButton, public DB_BoundColumn {
public:
    DB_RadioButton(QWidget* parent, int controlId, const char* column, DB_Record* record, const char* value);

    bool IsModified() const;
    void LoadField();
    // Writes the value only when the button is checked and differs from the field; marks the record either way.
    bool StoreField();

protected:
    void EvClicked() override;

private:
    std::string value_;
};
