// The dialog base of the window layer: a Qt dialog built from the layout of its resource id, whose controls are
// addressed by id, whose push buttons send their ids as commands through its command table, and whose modal run
// goes through the layer so that tests can script it.
#pragma once

#include "platform/window/CommandTable.h"

#include <QDialog>

namespace platform {

// Dialog results as the program knows them: 1 for OK, 2 for Cancel (and for Close of the data-entry dialogs).
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

enum class Transfer { Get, Set };

class Dialog : public QDialog, public CommandTarget {
public:
    // Builds the controls of the layout `resourceId` (none when no layout has that id).
    Dialog(QWidget* parent, int resourceId);
    ~Dialog() override;

    int ResourceId() const { return resourceId_; }

    // Runs the dialog modally (or through the test script) and returns the value it was closed with.
    virtual int Execute();

    // Makes the window ready without showing it: runs SetupWindow once. Execute and the first show call it.
    void Create();
    bool IsCreated() const { return created_; }

    // Ends the dialog with that value (a modal run returns it).
    virtual void CloseWindow(int result);
    virtual void CmOk() { CloseWindow(IDOK); }
    virtual void CmCancel() { CloseWindow(IDCANCEL); }

    // Delivers a command as a push button of this dialog does; returns whether a handler ran.
    bool Dispatch(int commandId);

    // Own table (the derived class's, filled with Commands().Add) first, then the dialog's own OK and Cancel.
    const CommandEntry* FindCommand(int id) override;

    QWidget* Control(int controlId) const;
    template <class T> T* ControlAs(int controlId) const { return qobject_cast<T*>(Control(controlId)); }
    void EnableControl(int controlId, bool enable);

    // The data transfer between controls and the dialog's data; nothing in the base.
    virtual void TransferData(Transfer) {}

protected:
    // Called once when the window is created, before it is first shown.
    virtual void SetupWindow() {}
    // The close box; the base sends Cancel as the dialog manager does.
    virtual void EvClose() { Dispatch(IDCANCEL); }

    void reject() override { Dispatch(IDCANCEL); }
    // Enter on a push button that has the focus presses that button; elsewhere the default button (QDialog's).
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    CommandTable& DialogTable() { return dialogTable_; }

private:
    void ConnectButtons();

    int resourceId_;
    bool created_ = false;
    CommandTable dialogTable_;
};

} // namespace platform
