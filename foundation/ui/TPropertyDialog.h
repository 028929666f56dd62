// The property sheet: one modal dialog holding a self-drawn tab strip and a set of pages, with OK (validate and
// take every page's data) and Cancel, page switching, and the keyboard handling that moves between the sheet's
// own controls and the visible page's (Tab, Shift+Tab, Ctrl+PgUp, Ctrl+PgDn, Alt+mnemonic).
#pragma once

#include "foundation/ui/TPropertyTab.h"
#include "platform/window/Dialog.h"

#include <QPointer>
#include <functional>
#include <string>
class TQuorvPropertyPage;

class TPropertyDialog : public platform::Dialog {
public:
    TPropertyDialog(QWidget* parent, int resourceId, unsigned tabStyle);
    ~TPropertyDialog() override;

    // Adds a page (built by the caller with new; the sheet owns it from here on), in tab order.
    void AddPage(const std::string& caption, TQuorvPropertyPage* page, bool enabled = true);
    void SetTabColor(const QColor& colour);
    // Calls `function` with each page in order; the last call's result, or 0 without pages.
    int ForEachPage(const std::function<int(TQuorvPropertyPage&, void*)>& function, void* argument);

    int PageCount() const;
    // The page at index (-1: the current page), or none.
    TQuorvPropertyPage* Page(int index) const;
    unsigned TabStyle() const { return tabStyle_; }
    TPropertyTab* TabStrip() const { return tab_.data(); }
    void SetReferenceControl(int controlId) { referenceId_ = controlId; }

    virtual void SelectPage(int index);
    virtual void NextPage();
    virtual void PrevPage();
    // Called after each change of the current page, just before the page's own SetActive.
    virtual void PageChanged(int index) {}

    // Validates every page (the first that refuses becomes current and the sheet stays open), takes every page's
    // data, then closes with OK.
    void CmOk() override;
    void CmCancel() override;
    virtual void CloseDialog(int id);
    void CloseWindow(int result) override;

    // The current page's table first, then the sheet's.
    const platform::CommandEntry* FindCommand(int id) override;

    // The rectangle of the tab strip inside `area`, cut at the reference control.
    virtual QRect GetTabStripRect(QRect area) const;

    // For tests: whether the sheets' keyboard hook is installed, and how many strips are registered.
    static bool HookInstalled();
    static int RegisteredStrips();

protected:
    void SetupWindow() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutTabStrip();
    void Unregister();

    QPointer<TPropertyTab> tab_;
    unsigned tabStyle_;
    int referenceId_ = 1;
    bool hadStrip_ = false;
};
