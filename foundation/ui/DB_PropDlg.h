// The data-entry property sheet: a property sheet whose Close, Undo and Help work as the data-entry dialog's, with
// the Undo button following the changes made on any of its pages.
#pragma once

#include "foundation/ui/DB_DialogCore.h"
#include "foundation/ui/TPropertyDialog.h"

class DB_PropDlg : public TPropertyDialog, public DB_DialogCore {
public:
    // The tab style is the sheet's (the program's sheets use 12, 1028, 1036 or 1572).
    DB_PropDlg(QWidget* parent, int resourceId, int helpContext, unsigned tabStyle);

    // The own table, then Close, Undo and Help, then the sheet's (current page first).
    const platform::CommandEntry* FindCommand(int id) override;
    platform::Dialog& DialogWindow() override { return *this; }

protected:
    void SetupWindow() override;
    void EvClose() override { CmClose(); }
};
