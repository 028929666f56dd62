// Prints a framed report on a printer or into a PDF file: title and heading rows repeated at the top of every
// page, the body split at its page breaks and where a page is full, fitted to one page wide, and the page header
// and footer with their codes (page, pages, date, time, fonts) resolved.
#pragma once

#include "foundation/report/RPT_RptWFtrs.h"

#include <QDateTime>

#include <functional>
#include <string>

class QPrinter;

struct RPT_PrintOptions {
    bool noColor = false;   // no shading, black text
    bool landscape = false;
    bool fitToWidth = true; // shrink to one page wide; else print at `scale` percent
    int scale = 100;
    QDateTime now = QDateTime::currentDateTime(); // the date and time the header and footer show
    // Called before each page with its number and the page count; false cancels the print.
    std::function<bool(int page, int pages)> progress;
};

namespace RPT_Printer {

// Prints the report. Returns 1, or 0 with a message for the user in error (printer or file could not be opened,
// print cancelled).
int Print(const RPT_RptWFtrs& report, QPrinter& printer, const RPT_PrintOptions& options, std::string& error);

} // namespace RPT_Printer
