// The window that shows one framed report in a read-only sheet, and prints it, copies it to the clipboard and
// exports it as a spreadsheet file (.xlsx) or as tab-separated text. It borrows the report and never frees it.
#pragma once

#include "foundation/report/RPT_RptWFtrs.h"
#include "foundation/sheet/CSS.h"

#include <QWidget>

#include <string>
#include <vector>

namespace platform::ss {
class SheetView;
}

class RPT_Win : public QWidget {
public:
    enum ExportMode { kExportSheet = 0, kExportText = 1 };

    // Creates the sheet and fills it from the report (nullptr: an empty window whose operations all return 0).
    explicit RPT_Win(QWidget* parent, RPT_RptWFtrs* report, const QString& title = {});
    ~RPT_Win() override;

    // Rebuilds the sheet from the report. A long report shows its progress and keeps the program responsive.
    void Fill();
    RPT_RptWFtrs* GetReport() const { return report_; }

    // Prints the report with its page header and footer, after the print dialog when asked (a cancelled dialog
    // prints nothing and is not a failure). Prints without colour when asked or when no style shades or dots.
    // Returns 1, or 0 without a report or sheet; a print that fails is reported to the user and returns 0.
    virtual int Print(bool showDialog, bool noColor);
    // Puts the report's text on the clipboard: title, heading and body rows, or the body only, with its figures as
    // the sheet shows them (their number formats applied). 1, or 0 as above.
    virtual int CopyToClipboard(bool withTitleAndHeadings);
    // Writes the report straight to the file (the clipboard is left alone): kExportSheet as .xlsx, kExportText
    // as the tab-separated text that CopyToClipboard gives (made a file by RPT_TextExport::FileText), appended
    // without title and heading rows when append is 1, else replacing the file with them. Another mode does
    // nothing and returns 1. A spreadsheet file cannot be appended to: continuation parts go into one with
    // ExportParts. Failures are reported to the user and return 0.
    virtual int Export(const std::string& path, int mode, int append);
    // Writes the windows' reports, the continuation parts of one report in order, into one file: the first part
    // with its title and headings, the others' bodies after it. 1, or 0 after telling the user why.
    static int ExportParts(const std::vector<RPT_Win*>& parts, const std::string& path, int mode);

    // The print set-up dialog. 1, or 0 as above.
    int PrintSetup();
    // Prints at 100 percent instead of fitting the report to one page wide.
    void ResetPrintScale();
    // Orientation of the next print of every report window; the print dialog updates it.
    static void SetLandscape(int landscape);
    static int GetLandscape();
    // Prints of every report window go into this PDF file instead of the printer; empty: the printer.
    static void SetPrintFile(const std::string& pdfPath);

    // The size in pixels the report's used area needs (0 until filled), for sizing the frame around it.
    int ExtentWidth() const { return extentWidth_; }
    int ExtentHeight() const { return extentHeight_; }
    // Set when a style of the report shades cells or draws dotted lines.
    bool ColorFlag() const { return colorFlag_; }
    CSS& Sheet() { return sheet_; }
    platform::ss::SheetView* View() const { return view_; }

protected:
    // Ctrl+C (the system's copy key) in the report puts the whole report, title and headings included, on the
    // clipboard, whichever cell is active.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool Ready() const { return report_ && sheet_.Valid(); }
    void Fail(const std::string& title, const std::string& message) const;
    // The text of the title, heading and body rows, or of the body rows only, figures as the sheet shows them.
    std::string ShownText(bool withTitleAndHeadings) const;
    int WriteParts(const std::vector<const RPT_Win*>& parts, const std::string& path, int mode, bool append) const;

    RPT_RptWFtrs* report_;
    CSS sheet_;
    platform::ss::SheetView* view_ = nullptr;
    int extentWidth_ = 0;
    int extentHeight_ = 0;
    bool colorFlag_ = false;
};
