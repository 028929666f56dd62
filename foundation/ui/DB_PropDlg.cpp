#include "foundation/ui/DB_PropDlg.h"

DB_PropDlg::DB_PropDlg(QWidget* parent, int resourceId, int helpContext, unsigned tabStyle)
    : TPropertyDialog(parent, resourceId, tabStyle), DB_DialogCore(helpContext) {}

const platform::CommandEntry* DB_PropDlg::FindCommand(int id) {
    if (const platform::CommandEntry* own = CommandTarget::FindCommand(id)) {
        return own;
    }
    if (const platform::CommandEntry* data = DataTable().Find(id)) {
        return data;
    }
    return TPropertyDialog::FindCommand(id);
}

void DB_PropDlg::SetupWindow() {
    TPropertyDialog::SetupWindow();
    SetModified(false);
}
