// The side that the three data-bound dialog bases share: the help context, the Undo button that is enabled exactly
// while the dialog's records hold unsaved changes, Close (take the controls' data, end with 2), Undo and Help
// ("dbdlg_HelpMSG" to the main window), and the discard of the cached tax computation. Bound controls look for it
// in their parent window.
#pragma once

#include "platform/window/CommandTable.h"

#include <functional>

namespace platform {
class Dialog;
}

class DB_Record;

class DB_DialogCore {
public:
    static constexpr int kClose = 1;
    static constexpr int kUndo = 2;
    static constexpr int kHelp = 9;

    explicit DB_DialogCore(int helpContext);
    virtual ~DB_DialogCore();

    int HelpContext() const { return helpContext_; }

    // Enables the Undo button (control 2) when true, disables it when false; nothing without one.
    virtual void SetModified(bool modified);
    // Whether any record or page of the dialog holds unsaved changes; derived dialogs answer it.
    virtual bool IsModified() { return false; }
    // Tells the application to discard its cached tax computation when IsModified answers true.
    void InvalidateTaxCalcs();

    // Close: the data transfer in the get direction (derived dialogs store, save and commit there), then the
    // dialog ends with 2, unless the commit failed: then it stays open with what was typed.
    virtual void CmClose();
    virtual void CmUndo() { SetModified(false); }
    // Sends "dbdlg_HelpMSG" to the main window with the help context and the dialog.
    virtual void CmHelp();

    // The window of the dialog.
    virtual platform::Dialog& DialogWindow() = 0;

    // Saves the record (when changed; none: nothing to save) and commits the dialog's work. On any failure the
    // work is rolled back (the layer told the user once), the record stays as typed and marked as changed (to be
    // inserted again when it was new), and Close keeps the dialog open. True when committed. A found row of
    // reference data keeps the changes other users committed since it was read to the columns not changed here
    // (DB_Record::SetKeepOthersChanges, TakeOthersChanges); a window's own selections and options are written as
    // the window holds them.
    // `then` runs between the save and the commit (rows that need the record stored first); its false fails the
    // work as a failed save does. A number field holding a text that would be stored as another number ("12,5")
    // fails it first, with a box naming the text, before anything is saved.
    bool SaveAndCommit(DB_Record* row, const std::function<bool()>& then = {});
    // The last SaveAndCommit failed: the controls hold what is not stored.
    bool CommitFailed() const { return commitFailed_; }

    // How the application discards its tax computation (the application sets it at start-up).
    static void SetTaxCalcsInvalidator(std::function<void()> invalidate);

protected:
    // Close, Undo and Help, searched after the derived dialog's own table.
    platform::CommandTable& DataTable() { return dataTable_; }
    // For Undo: after a save or commit that failed, the record holds what was typed, not what is stored; a stored
    // row is read again so that the controls load what the database holds (a row never stored keeps what it
    // holds). Nothing when the last save went through.
    void ReadStoredAfterFailedCommit(DB_Record& row);

private:
    // Shows the box for the first number edit of the dialog whose typed text is refused and gives it the focus;
    // true when there is one.
    bool RefuseTypedNumber();

    int helpContext_;
    platform::CommandTable dataTable_;
    bool commitFailed_ = false;
};
