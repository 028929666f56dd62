// The report written straight from the model as a spreadsheet file (.xlsx), with its formats, column widths,
// frozen headings, print titles, page breaks and print header and footer; continuation parts go into one sheet.
#pragma once

#include "foundation/report/RPT_RptWFtrs.h"

#include <span>
#include <string>

namespace RPT_XlsxExport {

struct Options {
    bool landscape = false;
    int month = 1, day = 1, year = 1900; // the date printed by a footer that asks for it
};

// Writes the parts of one report as one worksheet: the first part with its title and heading rows and its body,
// every further part's body rows after it. Cells whose text is a plain decimal number are written as numbers so
// that their number formats apply, and so are the dates and times of cells whose number format shows dates or
// times (as the day numbers the window's sheet holds). The file is written beside the path and renamed over it, so a failure leaves
// any old file as it was. Returns 1, or 0 with a message for the user in error.
int Export(const std::string& path, std::span<const RPT_RptWFtrs* const> parts, const Options& options,
           std::string& error);

// True when the cell text is a plain decimal number: an optional minus sign, digits with at most one decimal
// point, no leading zero before another digit (so identifiers such as "007" stay text).
bool IsPlainNumber(std::string_view text);

} // namespace RPT_XlsxExport
