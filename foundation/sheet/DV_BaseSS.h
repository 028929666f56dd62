// The base of the trip-sheet panes and the trip list: a sheet window that addresses cells by the workbook's
// defined names, shows stored codes as texts through choice lists, marks invalid cells red, tidies typed dates,
// loads its workbook from a template archive, and keeps one program-wide edit state so that a rejected cell
// entry holds the user in the cell.
#pragma once

#include "foundation/sheet/DV_ScrollEntry.h"
#include "foundation/sheet/TSSWindow.h"

#include <string>
#include <utility>
#include <vector>

class DV_BaseSS : public TSSWindow {
    Q_OBJECT
public:
    explicit DV_BaseSS(QWidget* parent = nullptr, const std::string& title = {});

    // Set at start; cleared while a cell holds a rejected entry; set again when an entry is accepted or an edit
    // is cancelled. One value for every sheet window of the program.
    static inline bool EditAccepted = true;

    // Named-cell operations: each looks the defined name up (false and nothing changed when the workbook lacks
    // it), selects its cells moved by rows and columns, acts on the selection and returns true.
    bool SetNamedText(const std::string& name, const std::string& text, int rows = 0, int cols = 0,
                      const DV_ScrollEntry* list = nullptr);
    bool SetNamedNumber(const std::string& name, long value, int rows, int cols, const DV_ScrollEntry* list);
    bool SetNamedNumber(const std::string& name, long value, int rows = 0, int cols = 0);
    bool SetNamedNumber(const std::string& name, double value, int rows = 0, int cols = 0);
    bool GetNamedText(const std::string& name, std::string& text, int rows = 0, int cols = 0,
                      const DV_ScrollEntry* list = nullptr);
    bool GetNamedNumber(const std::string& name, double& value, int rows = 0, int cols = 0);
    // A stop's place: nothing at all when there is no entry (fullName null); else its full name as text, marked
    // red unless the place was found.
    bool SetNamedTextMarked(const std::string& name, const std::string* fullName, bool found, int rows = 0,
                            int cols = 0);
    // The date's day number (0 when it does not parse), red unless it lies from firstDay to lastDay.
    bool SetNamedDateChecked(const std::string& name, const std::string& date, int firstDay, int lastDay,
                             int rows = 0, int cols = 0);
    // The time as text; red only when the day range is a single day and the time lies outside the minutes.
    bool SetNamedTimeChecked(const std::string& name, const std::string& time, int firstDay, int lastDay,
                             int firstMinute, int lastMinute, int rows = 0, int cols = 0);

    // Font colour of the selection: black when valid, red when not.
    void MarkValid(bool valid);
    void MarkFound(bool found) { MarkValid(found); }
    void SetSelectionColor(unsigned long color);
    // Moves the first selected range by rows and columns (negative: up or left).
    void OffsetSelection(int rows, int cols);

    // Tidies a typed date in place and puts it into the current cell; when the cell reads it as a day after
    // 1 January 1980 and before 1 January 2070, the text becomes "mm/dd/yyyy" and the result is true.
    bool FormatDateEntry(std::string& text);
    static bool IsValidTime12(const std::string& text);
    // Digits, points and commas with blanks only around them, at most one point, and a comma only between the
    // thousands of the whole part ("1,234.5", never "12,5", "12 5" or "1.2.3"); an empty text counts.
    static bool IsNumericText(const std::string& text);

    // Grows the sheet to row `to` and copies the prototype row over rows from to `to`: its formulas, moved to
    // each row, and its formats. The sheet's protection is lifted meanwhile. The clipboard and the selection are
    // left as they were (growing the grid does not replace what the user copied).
    void CopyPrototypeRow(int prototype, int from, int to);

    // Reads the workbook out of a template archive (".sst"); false with the sheet unchanged when the archive is
    // missing, the password wrong, or the workbook missing or unreadable.
    bool LoadTemplate(const std::string& archivePath);

    // False while a cell holds a rejected entry (nothing is sent to the sheet); else ends a pending edit as
    // Enter does and answers true.
    virtual bool CanClose();
    // Ends a pending cell edit as if the user pressed Enter, so the end-edit check runs.
    virtual void CommitEdit();
    // Gives the window the keyboard focus when no rejected entry is pending.
    virtual void RestoreFocus();

    void OnClick(int row, int col) override {}
    void OnRClick(int row, int col) override {}
    void OnStartEdit(const std::string& text, int* cancel) override {}
    void OnCancelEdit() override;
    // Derived panes check the entry, set *cancel when it is wrong, and then call this.
    void OnEndEdit(std::string& text, int* cancel) override;

    int TimeCheckFirstDay() const { return timeCheckFirstDay_; }
    int TimeCheckLastDay() const { return timeCheckLastDay_; }

protected:
    // Unlocks the cells (row, column) of the protected sheet, each keeping its hidden flag, so that a key typed on
    // one reaches the pane instead of being refused with a beep; the active cell stays where it was.
    void UnlockCells(const std::vector<std::pair<int, int>>& cells);
    // Whether Delete on the cell is refused with a beep: a choice cell whose text stands for a code, which Delete
    // would blank while the record keeps the code. None by default.
    virtual bool KeepsCellOnDelete(int row, int col) const { return false; }
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool SelectNamed(const std::string& name, int rows, int cols);
    int timeCheckFirstDay_ = 0, timeCheckLastDay_ = 0;
};
