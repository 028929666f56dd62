// The plain data-entry dialog over one or more records: Close (store, save, commit in the derived dialog's data
// transfer; the close box does the same), Undo enabled while the data is changed, and Help.
#pragma once

#include "foundation/ui/DB_DialogCore.h"
#include "platform/window/Dialog.h"

class DB_Dialog : public platform::Dialog, public DB_DialogCore {
public:
    DB_Dialog(QWidget* parent, int resourceId, int helpContext);

    // The own table, then Close, Undo and Help, then the dialog's OK and Cancel.
    const platform::CommandEntry* FindCommand(int id) override;
    platform::Dialog& DialogWindow() override { return *this; }

protected:
    // The dialog's set-up, then Undo disabled.
    void SetupWindow() override;
    void EvClose() override { CmClose(); }
};
