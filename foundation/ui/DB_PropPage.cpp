#include "foundation/ui/DB_PropPage.h"

#include "foundation/ui/TPropertyDialog.h"

DB_PropPage::DB_PropPage(TPropertyDialog* sheet, int resourceId, int helpContext)
    : TQuorvPropertyPage(sheet, resourceId), DB_DialogCore(helpContext) {}

void DB_PropPage::SetModified(bool modified) {
    if (auto* sheet = dynamic_cast<DB_DialogCore*>(Sheet())) {
        sheet->SetModified(modified);
    }
}

const platform::CommandEntry* DB_PropPage::FindCommand(int id) {
    if (const platform::CommandEntry* page = TQuorvPropertyPage::FindCommand(id)) {
        return page;
    }
    return DataTable().Find(id);
}

void DB_PropPage::SetupWindow() {
    TQuorvPropertyPage::SetupWindow();
    SetModified(false);
}
