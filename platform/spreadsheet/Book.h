// The sheet handle the program's windows work through: one workbook with a current sheet, its selection, the
// switches of its notifications and the operations of the classic spreadsheet control (text, numbers and
// formulas of the selection or a cell, formats, defined names, insert and delete, copy and paste, page set-up).
// Results are 0 for success and a negative SSError otherwise.
#pragma once

#include "platform/spreadsheet/Workbook.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace platform::ss {

enum SSError {
    kSSOk = 0,
    kSSFailed = -1,
    kSSBadReference = -2,
    kSSBadFormula = -3,
    kSSNoSuchName = -4,
    kSSFileError = -5,
    kSSBadArgument = -6,
};

// Notification numbers, as the sheet windows know them.
enum SheetEvent {
    kEvent1025 = 1025,
    kEventStartEdit = 1026,
    kEventEndEdit = 1027,
    kEventStartRecalc = 1028,
    kEventEndRecalc = 1029,
    kEventClick = 1030,
    kEventDblClick = 1031,
    kEventFocus = 1035,
    kEventCancelEdit = 1040,
    kEvent1044 = 1044,
    kEvent1045 = 1045,
    kEvent1046 = 1046,
    kEventRClick = 1047,
    kEventRDblClick = 1048,
};

// One notification: the cell for clicks and edits, the edited text for end-edit; a handler sets `cancel` to
// refuse a start or end of an edit.
struct SheetNotification {
    int event = 0;
    int row = 0, col = 0;
    std::string text;
    bool cancel = false;
};

// File types of Read and Write: 1 the workbook text format, 2 the xlsx export.
enum FileType { kFileWorkbook = 1, kFileXlsx = 2 };

// How InsertRange and DeleteRange move the rest of the sheet.
enum InsertMode { kShiftRight = 1, kShiftDown = 2, kShiftRows = 3, kShiftCols = 4 };

class Book {
public:
    Book();
    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    Workbook& GetWorkbook() { return *book_; }
    const Workbook& GetWorkbook() const { return *book_; }
    int CurrentSheet() const { return sheet_; }
    void SetCurrentSheet(int sheet);
    Sheet& Current() { return book_->GetSheet(sheet_); }
    const Sheet& Current() const { return book_->GetSheet(sheet_); }

    // ---- notifications ----
    void SetNotify(std::function<void(SheetNotification&)> handler) { notify_ = std::move(handler); }
    // Told of every change that shows: contents, formats, rows, selection, scrolling (the view repaints).
    void SetChangedHook(std::function<void()> hook) { changed_ = std::move(hook); }
    // Switches one notification on or off; all are on for a new sheet.
    void SetFireEvent(int event, bool on);
    bool FireEventOn(int event) const { return !muted_.count(event); }
    // Sends a notification when it is switched on; returns whether the handler cancelled.
    bool Fire(SheetNotification& n);

    // ---- files ----
    int Read(const std::string& path);
    int ReadText(const std::string& text, std::string* error = nullptr);
    [[nodiscard]] int Write(const std::string& path, int fileType = kFileWorkbook);
    std::string WriteText() const;
    // Empties the sheet: contents, formats, names, sizes and settings back to those of a new sheet.
    int InitTable();
    // Deletes every cell (contents and formats) of the current sheet; settings stay.
    int DeleteTable();

    // ---- names and selection ----
    // The reference text of a defined name ("$B$3"); kSSNoSuchName when the workbook lacks it.
    int GetDefinedName(const std::string& name, std::string& ref) const;
    int SetDefinedName(const std::string& name, const std::string& ref);
    int SetSelectionRef(const std::string& ref);
    // Cells r1..r2 x c1..c2; -1 for both rows selects whole columns, -1 for both columns whole rows (bounded by
    // the sheet's size).
    int SetSelection(int r1, int c1, int r2, int c2);
    std::string GetSelection() const;
    const std::vector<RangeRef>& Selection() const { return Current().selection; }
    void GetActiveCell(int& row, int& col) const;
    int SetActiveCell(int row, int col);
    int ShowActiveCell();

    // ---- contents (the selection's active cell, or by row and column) ----
    std::string GetText() const;
    std::string GetTextRC(int row, int col) const;
    // The cells of a row from column 1 to the last used column, tab separated.
    std::string GetRowText(int row) const;
    int SetText(const std::string& text);
    int SetTextRC(int row, int col, const std::string& text);
    int SetRowText(int row, const std::string& tabbedText);
    // Writes tab-separated values from (row, col), lines separated by '\n'; reports the rows and columns written.
    int SetTabbedText(int row, int col, int& rows, int& cols, bool valuesOnly, const std::string& text);
    double GetNumber() const;
    double GetNumberRC(int row, int col) const;
    int SetNumber(double value);
    int SetNumberRC(int row, int col, double value);
    std::string GetFormula() const;
    std::string GetFormulaRC(int row, int col) const;
    int SetFormula(const std::string& formula);
    int SetFormulaRC(int row, int col, const std::string& formula);
    // What = 1 contents, 2 formats, 3 both.
    int ClearRange(int r1, int c1, int r2, int c2, int what = 3);

    // ---- formats of the selection ----
    int SetNumberFormat(const std::string& format);
    std::string GetNumberFormat() const;
    void GetAlignment(int& horizontal, bool& wrap, int& vertical, int& orientation) const;
    // 0 leaves a part as it is.
    int SetAlignment(int horizontal, bool wrap, int vertical, int orientation);
    void GetBorder(int& left, int& right, int& top, int& bottom, int& shade, Color& cLeft, Color& cRight,
                   Color& cTop, Color& cBottom) const;
    // Line styles, -1 leaves a side as it is; `outline` draws round the whole of each selected range.
    int SetBorder(int outline, int left, int right, int top, int bottom, int shade, Color cOutline, Color cLeft,
                  Color cRight, Color cTop, Color cBottom);
    // Size in twips.
    void GetFont(std::string& name, int& sizeTwips, bool& bold, bool& italic, bool& underline, bool& strikeout,
                 Color& color, bool& outline, bool& shadow) const;
    // Size in points, or negative for twips; an empty name keeps the face.
    int SetFont(const std::string& name, int size, bool bold, bool italic, bool underline, bool strikeout,
                Color color, bool outline, bool shadow);
    int SetPattern(int pattern, Color foreground, Color background);
    int SetProtection(bool locked, bool hidden);
    int SetEnableProtection(bool on);
    bool GetEnableProtection() const { return Current().protection; }
    int SetDefaultFont(const std::string& name, int sizePoints);

    // ---- sheet size and view ----
    int GetMaxRow() const { return Current().maxRow; }
    int GetMaxCol() const { return Current().maxCol; }
    int SetMaxRow(int rows);
    int SetMaxCol(int cols);
    int SetMinRow(int row);
    int GetLastRow() const { return book_->LastUsedRow(sheet_); }
    int GetLastCol() const { return book_->LastUsedCol(sheet_); }
    // Width in 1/256 of a character for columns c1..c2.
    int SetColWidth(int c1, int c2, int width, bool defaultWidth = false);
    int GetColWidth(int col) const { return Current().ColWidth(col); }
    int SetRowHeight(int r1, int r2, int twips);
    // Rows r1..r2 high enough for their texts in columns c1..c2.
    int SetRowHeightAuto(int r1, int c1, int r2, int c2, bool setDefaults = false);
    // Extent of a range in twips.
    int RangeToTwips(int r1, int c1, int r2, int c2, int& width, int& height) const;
    ViewSettings& View() { return Current().view; }
    void SetShowRowHeading(bool on) { View().showRowHeading = on; }
    void SetShowColHeading(bool on) { View().showColHeading = on; }
    void SetShowGridLines(bool on) { View().showGridLines = on; }
    void SetShowZeroValues(bool on) { View().showZeroValues = on; }
    void SetShowSelections(bool on) { View().showSelections = on; }
    void SetAllowDelete(bool on) { View().allowDelete = on; }
    void SetAllowResize(bool on) { View().allowResize = on; }
    void SetAllowEditHeaders(bool on) { View().allowEditHeaders = on; }
    void SetAllowInCellEditing(bool on) { View().allowInCellEditing = on; }
    void SetEnterMovesDown(bool on) { View().enterMovesDown = on; }
    void SetDoSetCursor(bool on) { View().doSetCursor = on; }
    void SetBackColor(Color c) { View().backColor = c; }
    void SetExtraColor(Color c) { View().extraColor = c; }
    // Row-heading width in 1/256 of a character; column-heading height in twips.
    void SetHdrWidth(int units) { View().hdrWidthUnits = units; }
    void SetHdrHeight(int twips) { View().hdrHeightTwips = twips; }
    int SetFixedRows(int first, int count);
    int SetFixedCols(int first, int count);
    int GetHdrHeight() const;
    int SetColText(int col, const std::string& text);
    // The heading of a row ("" shows the row number again).
    int SetRowHeadingText(int row, const std::string& text);
    std::string GetRowHeadingText(int row) const;
    void SetTitle(const std::string& title) { title_ = title; }
    const std::string& GetTitle() const { return title_; }
    void SetAppName(const std::string& name) { appName_ = name; }
    const std::string& GetAppName() const { return appName_; }

    // ---- structure ----
    int InsertRange(int r1, int c1, int r2, int c2, int mode);
    int DeleteRange(int r1, int c1, int r2, int c2, int mode);
    // Copies the selection (contents, formulas, formats, row heights of whole rows) to the clipboard, which all
    // sheets of the process share; its text (tab-separated, lines with "\r\n") also goes to the system clipboard
    // through the installed hook.
    int EditCopy();
    // Pastes at the selection: formulas move their relative references by the distance; a selection that is a
    // multiple of the copied block is filled with copies.
    int EditPaste();
    // The clipboard's text as EditCopy made it.
    static std::string ClipboardText();
    // Rows `first` to `last` become copies of row `source` as copying the whole row and pasting it over them
    // would leave them (contents, formulas with their relative references moved, formats, row height), without
    // going through the clipboard, which keeps what the user copied.
    int CopyRowTo(int source, int first, int last);
    static void SetClipboardTextHook(std::function<void(const std::string&)> hook);

    // ---- page set-up ----
    PrintSettings& Print() { return Current().print; }
    void SetPrintHeader(const std::string& codes) { Print().header = codes; }
    void SetPrintFooter(const std::string& codes) { Print().footer = codes; }
    void SetPrintLandscape(bool on) { Print().landscape = on; }
    bool GetPrintLandscape() const { return Current().print.landscape; }
    void SetPrintNoColor(bool on) { Print().noColor = on; }
    void SetPrintGridLines(bool on) { Print().gridLines = on; }
    void SetPrintColHeading(bool on) { Print().colHeadings = on; }
    void SetPrintRowHeading(bool on) { Print().rowHeadings = on; }
    void SetPrintHCenter(bool on) { Print().hCenter = on; }
    // Margins in inches.
    void SetPrintLeftMargin(double inches) { Print().leftMargin = inches; }
    void SetPrintRightMargin(double inches) { Print().rightMargin = inches; }
    int AddRowPageBreak(int row);
    int RemoveRowPageBreak(int row);
    // The first row page break after `row`, 0 when there is none.
    int NextRowPageBreak(int row) const;
    std::string GetPrintArea() const { return Current().print.area; }
    int SetPrintArea(const std::string& ref);
    int SetPrintTitles(const std::string& ref);
    void GetPrintScale(int& scale, bool& fitToPage, int& pagesDown, int& pagesAcross) const;
    int SetPrintScale(int scale, bool fitToPage, int pagesDown, int pagesAcross);
    // The cells that print: the print area, or A1 to the last used cell.
    RangeRef PrintRange() const;

    // The current sheet's cell at the selection's active cell.
    CellRef Active() const { return Current().active; }

private:
    template <typename Fn>
    void ForSelectedCells(Fn fn);
    RangeRef Bounded(const RangeRef& r) const;
    void Attach();

    std::unique_ptr<Workbook> book_;
    int sheet_ = 0;
    std::function<void(SheetNotification&)> notify_;
    std::function<void()> changed_;
    void Touch() const {
        if (changed_)
            changed_();
    }
    std::set<int> muted_;
    std::string title_, appName_;
};

} // namespace platform::ss
