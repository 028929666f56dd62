#include "foundation/ui/DB_Dialog.h"

#include "foundation/ui/DialogResources.h"

DB_Dialog::DB_Dialog(QWidget* parent, int resourceId, int helpContext)
    : Dialog(parent, DialogResource(resourceId)), DB_DialogCore(helpContext) {}

const platform::CommandEntry* DB_Dialog::FindCommand(int id) {
    if (const platform::CommandEntry* own = CommandTarget::FindCommand(id)) {
        return own;
    }
    if (const platform::CommandEntry* data = DataTable().Find(id)) {
        return data;
    }
    return Dialog::FindCommand(id);
}

void DB_Dialog::SetupWindow() {
    Dialog::SetupWindow();
    SetModified(false);
}
