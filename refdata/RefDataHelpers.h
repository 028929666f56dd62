// What the reference-data dialogs share: string-table texts, the "Error" box, static texts and visibility by
// control id, list lines found by their text or their key, and list boxes whose tab-separated lines show as
// columns.
#pragma once

#include <string>
#include <vector>

class QListWidget;
class QWidget;
namespace platform {
class Dialog;
}

namespace refdata {

// The string-table text of the id ("" for an unknown id).
std::string Text(int id);
// A box captioned "Error" with the exclamation icon.
void ErrorBox(const std::string& text);
// A Yes/No question with the question icon; true for Yes.
bool AskYesNo(const std::string& text, const std::string& caption);

void SetStaticText(platform::Dialog& dialog, int controlId, const std::string& text);
std::string StaticText(platform::Dialog& dialog, int controlId);
void ShowControl(platform::Dialog& dialog, int controlId, bool show);

// The row of the line whose text is exactly `text`, or -1.
int FindLine(QListWidget* list, const std::string& text);
// The row of the first line whose key (its text up to the first tab) is `key`, or -1.
int FindKeyLine(QListWidget* list, const std::string& key);
// Adds a line and returns its row; a list its layout keeps sorted takes it in the order of SortLines.
int AddLine(QListWidget* list, const std::string& text);
// Puts the lines in the order of their bytes, the order in which the database gives the keys they begin with, and
// keeps a list its layout sorts in that order. The list's own sort follows the language of the desk (German passes
// over marks and puts "O'Hare__ Côté" before "O'Hare_% D'Ami"), so the units would show in another order on
// another desk.
void SortLines(QListWidget* list);
// The selected line's text, or "" with none.
std::string SelectedLine(QListWidget* list);
// The text up to the first tab.
std::string KeyOfLine(const std::string& line);
// Shows each line's tab-separated cells at these x positions (pixels from the text's left edge, in the layout's
// drawn units: they grow as the dialog's layout grew with its font).
void SetTabStops(QListWidget* list, std::vector<int> stops);
// The stops the list shows its cells at, in pixels (none without stops).
std::vector<int> TabStops(const QListWidget* list);

// The first `count` characters (letters of the UTF-8 text, not bytes) of a value read from the database.
std::string Left(const std::string& text, std::size_t count);

} // namespace refdata
