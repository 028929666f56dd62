#include "foundation/ui/TQuorvPropertyPage.h"

#include "foundation/ui/DialogResources.h"
#include "foundation/ui/TPropertyDialog.h"
#include "foundation/ui/TPropertyTab.h"
#include "platform/window/DialogScale.h"

#include <QKeyEvent>

TQuorvPropertyPage::TQuorvPropertyPage(TPropertyDialog* sheet, int resourceId)
    : Dialog(sheet, DialogResource(resourceId)), sheet_(sheet) {
    setWindowFlags(Qt::Widget);
    hide();
    // The page fills the room its sheet keeps for it: it takes the sheet's scale, not one of its own.
    platform::ScaleDialogLayout(this, platform::LayoutScaleOf(sheet));
    pageTable_.Add(platform::IDOK, [this] { sheet_->Dispatch(platform::IDOK); });
    pageTable_.Add(platform::IDCANCEL, [this] { sheet_->Dispatch(platform::IDCANCEL); });
}

TQuorvPropertyPage::~TQuorvPropertyPage() = default;

void TQuorvPropertyPage::SelectPage(int index) {
    if (auto* strip = dynamic_cast<TPropertyTab*>(parentWidget())) {
        strip->SelectPage(index == -1 ? index_ : index);
    }
}

void TQuorvPropertyPage::NextPage() {
    if (auto* strip = dynamic_cast<TPropertyTab*>(parentWidget())) {
        strip->StepPage(+1);
    }
}

void TQuorvPropertyPage::PrevPage() {
    if (auto* strip = dynamic_cast<TPropertyTab*>(parentWidget())) {
        strip->StepPage(-1);
    }
}

void TQuorvPropertyPage::keyPressEvent(QKeyEvent* event) {
    // Enter on a page's control goes on to the sheet, as from the sheet's own controls: the sheet presses the
    // page's push button that has the focus, else its default button. The page, a dialog of its own, would
    // otherwise take the key and do nothing with it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    Dialog::keyPressEvent(event);
}

bool TQuorvPropertyPage::KillActive() {
    TransferData(platform::Transfer::Get);
    return true;
}

platform::BoxAnswer TQuorvPropertyPage::MessageBox(const std::string& text, const std::string& caption,
                                                   platform::BoxButtons buttons, platform::BoxIcon icon) {
    return platform::ShowMessageBox({caption, text, buttons, icon});
}

const platform::CommandEntry* TQuorvPropertyPage::FindCommand(int id) {
    if (const platform::CommandEntry* own = CommandTarget::FindCommand(id)) {
        return own;
    }
    if (const platform::CommandEntry* page = pageTable_.Find(id)) {
        return page;
    }
    return Dialog::FindCommand(id);
}
