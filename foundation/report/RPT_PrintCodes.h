// The printed page header and footer of a framed report as header/footer code texts ("&L", "&B", "&P of &N", ...),
// which the sheet's printing resolves on every page.
#pragma once

#include "foundation/report/RPT_RptWFtrs.h"

#include <string>

namespace RPT_PrintCodes {

// "&L", the font codes of the page-header section's default style (underline, bold, face, size), then the
// page-header rows separated by line feeds, each row's "&" doubled so that it prints as itself.
std::string Header(const RPT_RptWFtrs& report);

// "&L", the font codes of the page-footer section's default style (face, two-digit size, underline, bold), then
// the page-footer rows (each "&" doubled) separated by line feeds; after the first row, as that style's alignment
// asks, the right part: "&R&\"Arial\"&09" and the date (month/day/year), "&T" and "  Page &P of &N". A footer
// without rows has no right part. The date is the one passed, as month, day and four-digit year.
std::string Footer(const RPT_RptWFtrs& report, int month, int day, int year);

} // namespace RPT_PrintCodes
