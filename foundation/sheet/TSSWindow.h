// A window that owns one spreadsheet: it shows the sheet in a sheet view and turns the sheet's notifications
// into virtual handlers that derived windows override. Every handler is empty here.
#pragma once

#include "foundation/sheet/CSS.h"

#include <QWidget>

#include <string>

namespace platform::ss {
class SheetView;
struct SheetNotification;
} // namespace platform::ss

class TSSWindow : public QWidget {
    Q_OBJECT
public:
    explicit TSSWindow(QWidget* parent = nullptr, const std::string& title = {});
    ~TSSWindow() override;

    // Creates the sheet (unless a template was loaded into a windowless sheet first) and its view, switches the
    // notifications on and routes them to the handlers. Done when the window is first shown; false when the
    // sheet cannot be made.
    bool Create();
    bool IsCreated() const { return view_ != nullptr; }

    CSS& Sheet() { return sheet_; }
    platform::ss::Book* GetBook() const { return sheet_.Handle(); }
    platform::ss::SheetView* View() const { return view_; }

    // The handlers, one per notification.
    virtual void OnClick(int row, int col) {}
    virtual void OnDblClick(int row, int col) {}
    virtual void OnRClick(int row, int col) {}
    virtual void OnRDblClick(int row, int col) {}
    virtual void OnSheetEvent1045(void* data, int value) {}
    virtual void OnSheetEvent1046(void* data, int value) {}
    // The cell's current text; set *cancel nonzero to refuse the edit.
    virtual void OnStartEdit(const std::string& text, int* cancel) {}
    virtual void OnCancelEdit() {}
    // The typed text; set *cancel nonzero to reject it: the cell stays in edit mode.
    virtual void OnEndEdit(const std::string& text, int* cancel) {}
    virtual void OnStartRecalc() {}
    virtual void OnEndRecalc() {}
    virtual void OnSheetEvent1025() {}
    virtual void OnSheetEvent1044() {}

protected:
    void showEvent(QShowEvent* event) override;
    // Hands a notification to its handler (also used when a template is loaded into a created window).
    void Dispatch(platform::ss::SheetNotification& n);
    void AttachNotifications();

private:
    CSS sheet_;
    platform::ss::SheetView* view_ = nullptr;
};
