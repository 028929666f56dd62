// Prints the current sheet of a sheet handle on a printer or into a PDF file, with its print area, title rows,
// page breaks, scale or fit-to-page, orientation, margins, no-colour setting and header and footer.
#pragma once

#include "platform/spreadsheet/Book.h"

#include <functional>
#include <string>

class QPainter;
class QPrinter;
class QWidget;

namespace platform::ss {

struct PrintJob {
    bool showDialog = false;
    std::string pdfPath;   // print into this PDF file instead of the printer
    std::string fileName;  // what &F shows
};

// The print dialog: shown before printing when the job asks for it. Returns false when the user cancels. Tests
// install their own to script the answer (choosing a PDF file, landscape ...); without one the window layer's
// print dialog runs (platform::ChoosePrinter, which tests script with platform::ScriptedModals).
using PrintDialogHook = std::function<bool(QPrinter&)>;
PrintDialogHook SetPrintDialogHook(PrintDialogHook hook);

// The print set-up dialog of a sheet (orientation, margins); scripted through the same hook.
int PrintSetupDialog(Book& book);

// Prints; 0 on success, kSSFailed when cancelled or when the printer cannot be used. The orientation chosen in
// the dialog is kept in the sheet's print settings.
int PrintBook(Book& book, const PrintJob& job);

// PrintBook with its print dialog over `parent`; `cancelled` tells a print the user cancelled in the dialog (which
// is the user's choice and says nothing) from one that could not be made.
int PrintBookAsking(Book& book, const PrintJob& job, QWidget* parent, bool& cancelled);

// Ends a print job begun on the painter. False when the job printed into a file (a PDF, chosen in the program or in
// the print dialog) and the file did not reach the disk whole, as on a full disk: ending the painter alone does not
// tell that.
bool EndPrintJob(QPainter& painter, QPrinter& printer);

// How a sheet breaks into pages: the first row and column of each page, for tests and previews.
struct PageLayout {
    std::vector<std::pair<int, int>> rowBands; // first and last row of each band of pages
    std::vector<std::pair<int, int>> colBands;
    double scale = 1.0;
    int Pages() const { return static_cast<int>(rowBands.size() * colBands.size()); }
};
PageLayout LayoutPages(const Book& book, double pageWidthTwips, double pageHeightTwips);

} // namespace platform::ss
