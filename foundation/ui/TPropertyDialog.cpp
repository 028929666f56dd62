#include "foundation/ui/TPropertyDialog.h"

#include "foundation/ui/DialogResources.h"
#include "foundation/ui/PropdlgKbdProc.h"
#include "foundation/ui/TPropertyTab.h"
#include "foundation/ui/TQuorvPropertyPage.h"
#include "platform/window/KeyboardHook.h"

#include <QResizeEvent>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The strips of the sheets that are set up with pages, and the one keyboard hook they share.
std::vector<TPropertyTab*>& Strips() {
    static std::vector<TPropertyTab*> strips;
    return strips;
}

std::unique_ptr<platform::KeyboardHook>& Hook() {
    static std::unique_ptr<platform::KeyboardHook> hook;
    return hook;
}

} // namespace

TPropertyDialog::TPropertyDialog(QWidget* parent, int resourceId, unsigned tabStyle)
    : Dialog(parent, DialogResource(resourceId)), tab_(new TPropertyTab(this, tabStyle)), tabStyle_(tabStyle) {}

TPropertyDialog::~TPropertyDialog() {
    Unregister();
    if (hadStrip_ && Strips().empty() && Hook()) {
        Hook().reset();
    }
}

void TPropertyDialog::AddPage(const std::string& caption, TQuorvPropertyPage* page, bool enabled) {
    if (!tab_) {
        return;
    }
    page->sheet_ = this;
    page->index_ = tab_->Count();
    tab_->AddEntry(caption, page, enabled);
}

void TPropertyDialog::SetTabColor(const QColor& colour) {
    if (tab_) {
        tab_->SetTabPen(colour);
    }
}

int TPropertyDialog::ForEachPage(const std::function<int(TQuorvPropertyPage&, void*)>& function, void* argument) {
    int result = 0;
    for (int i = 0; i < PageCount(); ++i) {
        if (TQuorvPropertyPage* page = Page(i)) {
            result = function(*page, argument);
        }
    }
    return result;
}

int TPropertyDialog::PageCount() const {
    return tab_ ? tab_->Count() : 0;
}

TQuorvPropertyPage* TPropertyDialog::Page(int index) const {
    return tab_ ? tab_->Page(index) : nullptr;
}

void TPropertyDialog::SelectPage(int index) {
    if (tab_) {
        tab_->SelectPage(index);
    }
}

void TPropertyDialog::NextPage() {
    if (tab_) {
        tab_->StepPage(+1);
    }
}

void TPropertyDialog::PrevPage() {
    if (tab_) {
        tab_->StepPage(-1);
    }
}

void TPropertyDialog::SetupWindow() {
    Dialog::SetupWindow();
    if (!tab_) {
        return;
    }
    if (tab_->Count() > 0) {
        if (Strips().empty() && !Hook()) {
            Hook() = std::make_unique<platform::KeyboardHook>(PropdlgKbdProc);
        }
        Strips().push_back(tab_.data());
        hadStrip_ = true;
        LayoutTabStrip();
        tab_->Setup();
        tab_->setFocus(Qt::OtherFocusReason);
    } else {
        delete tab_.data();
        tab_ = nullptr;
    }
}

void TPropertyDialog::LayoutTabStrip() {
    if (!tab_) {
        return;
    }
    tab_->setGeometry(GetTabStripRect(rect().adjusted(8, 8, -8, -8)));
    tab_->update();
}

QRect TPropertyDialog::GetTabStripRect(QRect area) const {
    QWidget* reference = Control(referenceId_);
    if (!reference) {
        return area;
    }
    const QRect control(reference->mapTo(this, QPoint(0, 0)), reference->size());
    if (tabStyle_ & TabStyle::ReferenceRight) {
        area.setRight(control.left() - 6 - 1);
    } else {
        area.setBottom(control.top() - 6 - 1);
    }
    return area;
}

void TPropertyDialog::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    if ((tabStyle_ & TabStyle::RelayoutOnSize) && !isMinimized() && IsCreated()) {
        LayoutTabStrip();
    }
}

void TPropertyDialog::CmOk() {
    if (tab_) {
        for (int i = 0; i < PageCount(); ++i) {
            TQuorvPropertyPage* page = Page(i);
            if (page && !page->ValidatePage()) {
                page->Activate();
                return;
            }
        }
        for (int i = 0; i < PageCount(); ++i) {
            TQuorvPropertyPage* page = Page(i);
            if (page && page->IsCreated() && !page->KillActive()) {
                return;
            }
        }
    }
    CloseDialog(platform::IDOK);
}

void TPropertyDialog::CmCancel() {
    CloseDialog(platform::IDCANCEL);
}

void TPropertyDialog::CloseDialog(int id) {
    if (id == platform::IDOK) {
        Dialog::CmOk();
    } else if (id == platform::IDCANCEL) {
        Dialog::CmCancel();
    } else {
        CloseWindow(id);
    }
}

void TPropertyDialog::CloseWindow(int result) {
    Unregister();
    Dialog::CloseWindow(result);
}

void TPropertyDialog::Unregister() {
    auto& strips = Strips();
    strips.erase(std::remove(strips.begin(), strips.end(), tab_.data()), strips.end());
}

const platform::CommandEntry* TPropertyDialog::FindCommand(int id) {
    if (tab_) {
        if (TQuorvPropertyPage* page = Page(-1)) {
            if (const platform::CommandEntry* entry = page->CommandTarget::FindCommand(id)) {
                return entry;
            }
        }
    }
    return Dialog::FindCommand(id);
}

bool TPropertyDialog::HookInstalled() {
    return static_cast<bool>(Hook());
}

int TPropertyDialog::RegisteredStrips() {
    return static_cast<int>(Strips().size());
}
