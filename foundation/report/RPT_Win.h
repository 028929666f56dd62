// The window that shows one framed report read-only, and prints it, copies it to the clipboard and exports it as
// a spreadsheet file (.xlsx) or as tab-separated text. It borrows the report and never frees it.
#pragma once

#include "foundation/report/RPT_RptWFtrs.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QPrinter;
class RPT_SheetView;

class RPT_Win : public QWidget {
public:
    enum ExportMode { kExportSheet = 0, kExportText = 1 };

    // Shows the report (nullptr: an empty window whose operations all return 0).
    explicit RPT_Win(QWidget* parent, RPT_RptWFtrs* report, const QString& title = {});
    ~RPT_Win() override;

    // Rebuilds the sheet from the report. A long report shows its progress and keeps the program responsive.
    void Fill();
    RPT_RptWFtrs* GetReport() const { return report_; }

    // Prints the report with its page header and footer, after the print dialog when asked (a cancelled dialog
    // prints nothing and is not a failure). Prints without colour when asked or when no style shades or dots.
    // Returns 1, or 0 without a report; a print that fails is reported to the user and returns 0.
    virtual int Print(bool showDialog, bool noColor);
    // Puts the report's text on the clipboard: title, heading and body rows, or the body only. 1, or 0 without
    // a report.
    virtual int CopyToClipboard(bool withTitleAndHeadings);
    // Writes the report straight to the file (the clipboard is left alone): kExportSheet as .xlsx, kExportText
    // as tab-separated text, appended without title and heading rows when append is 1, else replacing the file
    // with them. Another mode does nothing and returns 1. A spreadsheet file cannot be appended to: continuation
    // parts go into one with ExportParts. Failures are reported to the user and return 0.
    virtual int Export(const std::string& path, int mode, int append);
    // Writes the windows' reports, the continuation parts of one report in order, into one file: the first part
    // with its title and headings, the others' bodies after it. 1, or 0 after telling the user why.
    static int ExportParts(const std::vector<RPT_Win*>& parts, const std::string& path, int mode);

    // The page set-up dialog of the class-wide printer. 1, or 0 without a report.
    int PrintSetup();
    // Prints at 100 percent instead of fitting the report to one page wide.
    void ResetPrintScale() { fitToWidth_ = false; }
    // Orientation of the next print of every report window; the print dialog updates it.
    static void SetLandscape(int landscape);
    static int GetLandscape();

    // The size in pixels the report's used area needs (0 until filled), for sizing the frame around it.
    int ExtentWidth() const { return extentWidth_; }
    int ExtentHeight() const { return extentHeight_; }
    // Set when a style of the report shades cells or draws dotted lines.
    bool ColorFlag() const { return colorFlag_; }
    RPT_SheetView* View() const { return view_; }

    // The printer all report windows print on; tests point it at a PDF file.
    static QPrinter& Printer();
    // The print and page set-up dialogs (by default the window layer's, which tests script); a test that must
    // change the printer as a user would replaces them. Each returns true when the user accepted; an empty
    // function restores the default.
    using PrinterDialog = std::function<bool(QWidget* parent, QPrinter& printer)>;
    static void SetPrintDialog(PrinterDialog dialog);
    static void SetPageSetupDialog(PrinterDialog dialog);

private:
    void Fail(const std::string& title, const std::string& message) const;
    int WriteParts(const std::vector<const RPT_RptWFtrs*>& reports, const std::string& path, int mode,
                   bool append) const;

    RPT_RptWFtrs* report_;
    RPT_SheetView* view_;
    int extentWidth_ = 0;
    int extentHeight_ = 0;
    bool colorFlag_ = false;
    bool fitToWidth_ = true;
};
