// One page of a property sheet: a child dialog built from its own layout, shown inside the sheet's tab strip,
// that forwards OK and Cancel to its sheet and is asked to validate and give up its data when the sheet closes.
#pragma once

#include "platform/os/MessageBox.h"
#include "platform/window/Dialog.h"

#include <string>

class TPropertyDialog;

class TQuorvPropertyPage : public platform::Dialog {
public:
    TQuorvPropertyPage(TPropertyDialog* sheet, int resourceId);
    ~TQuorvPropertyPage() override;

    int Index() const { return index_; }
    TPropertyDialog* Sheet() const { return sheet_; }

    // Ask the tab strip around the page (index -1: this page).
    virtual void SelectPage(int index);
    virtual void NextPage();
    virtual void PrevPage();
    // Called when the page has become the current page.
    virtual void SetActive() {}
    // Asked by the sheet's OK before any page's data is taken.
    virtual bool ValidatePage() { return true; }
    virtual void Activate() { SelectPage(-1); }
    // Gives up the page's data (the data transfer in the get direction); false keeps the sheet open.
    virtual bool KillActive();

    // A message box for the page's questions and warnings.
    platform::BoxAnswer MessageBox(const std::string& text, const std::string& caption,
                                   platform::BoxButtons buttons = platform::BoxButtons::Ok,
                                   platform::BoxIcon icon = platform::BoxIcon::None);

    // The own table first, then OK and Cancel, which go on to the sheet.
    const platform::CommandEntry* FindCommand(int id) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TPropertyDialog;
    int index_ = -1;
    TPropertyDialog* sheet_;
    platform::CommandTable pageTable_;
};
