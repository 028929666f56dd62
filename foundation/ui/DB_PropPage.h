// A data-entry page of a property sheet: its bound controls mark its records changed, and the change reaches the
// sheet's Undo button when the sheet is a data-entry sheet.
#pragma once

#include "foundation/ui/DB_DialogCore.h"
#include "foundation/ui/TQuorvPropertyPage.h"

class DB_PropPage : public TQuorvPropertyPage, public DB_DialogCore {
public:
    DB_PropPage(TPropertyDialog* sheet, int resourceId, int helpContext);

    // Passed on to the sheet when it is a data-entry sheet; nothing otherwise.
    void SetModified(bool modified) override;
    // The own table, then the page's (OK and Cancel to the sheet), then Close, Undo and Help.
    const platform::CommandEntry* FindCommand(int id) override;
    platform::Dialog& DialogWindow() override { return *this; }

protected:
    void SetupWindow() override;
};
