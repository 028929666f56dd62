// The property sheets' keyboard hook: Tab and Shift+Tab cross between a sheet's own controls and its visible page,
// Ctrl+PgUp and Ctrl+PgDn switch pages, Alt plus a tab's mnemonic selects that page.
#pragma once

class QKeyEvent;
class QObject;
class QWidget;

// The hook procedure; true when the key was used up.
bool PropdlgKbdProc(QKeyEvent& key, QObject* target);

// The tab-stop controls that belong to `owner` (a sheet or a page, not the controls of pages inside a sheet), in
// tab order.
#include <vector>
std::vector<QWidget*> TabStopControls(QWidget* owner);
