// Menus and accelerator tables by resource id: a menu is registered once as data and built into menu bars and
// pop-up menus whose entries deliver their command ids along the command route and ask it for their state.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

namespace platform {

struct MenuItem {
    std::string text;            // with '&' before the mnemonic; empty: a separator
    int command = 0;             // 0 for a pop-up
    std::string shortcut;        // shown beside the entry, e.g. "Ctrl+S"
    std::vector<MenuItem> items; // the entries of a pop-up
};

void RegisterMenu(int resourceId, std::vector<MenuItem> items);
bool HasMenu(int resourceId);

// Fills the bar with the menu's pop-ups (the bar is cleared first); false for an unknown id.
bool BuildMenuBar(int resourceId, QMenuBar& bar);
// Fills a pop-up menu with the entries of the menu (or of its pop-up `popupIndex`, when given).
bool BuildPopupMenu(int resourceId, QMenu& menu, int popupIndex = -1);

// The command whose entry the pointer is on, for the frame's status-bar hint (0: the pointer left the menu).
void SetMenuHintHandler(std::function<void(int command)> handler);
// The status-bar text of a command's entry, given to the entries of menus built from now on. The window the
// menu belongs to shows it while the pointer is on the entry, and clears it on entries without one (pop-ups).
void SetMenuStatusTipSource(std::function<std::string(int command)> source);

struct Accelerator {
    std::string keys; // "Ctrl+N", "F1"
    int command = 0;
};

void RegisterAccelerators(int resourceId, std::vector<Accelerator> keys);
// Makes the table's keys work in `window` and its children; false for an unknown id. In a child window of a
// multiple-document area the keys act while the focus is inside it, before the frame's keys and its menu bar's
// mnemonics (F10 and the mouse still reach the menus); not while the focus is in a dialog or pop-up opened over it.
bool InstallAccelerators(int resourceId, QWidget* window);

} // namespace platform
