// The printed page header and footer of a framed report as header/footer code texts ("&L", "&B", "&P of &N", ...),
// and the resolution of such a text into the lines printed on one page.
#pragma once

#include "foundation/report/RPT_RptWFtrs.h"

#include <string>
#include <string_view>
#include <vector>

namespace RPT_PrintCodes {

// "&L", the font codes of the page-header section's default style (underline, bold, face, size), then the
// page-header rows separated by line feeds.
std::string Header(const RPT_RptWFtrs& report);

// "&L", the font codes of the page-footer section's default style (face, two-digit size, underline, bold), then
// the page-footer rows separated by line feeds; after the first row, as that style's alignment asks, the right
// part: "&R&\"Arial\"&09" and the date (month/day/year), "&T" and "  Page &P of &N". A footer without rows has
// no right part. The date is the one passed, as month, day and four-digit year.
std::string Footer(const RPT_RptWFtrs& report, int month, int day, int year);

// One printed part of a header or footer (left, centre or right) with the font its codes chose.
struct Part {
    std::string text; // lines separated by line feeds, page codes resolved
    std::string fontName;
    int fontSize = 0; // 0 when no size code was given
    bool bold = false, underline = false;
};

struct Resolved {
    Part left, center, right;
};

// Resolves a code text for one page: &L &C &R start the left, centre and right parts; &B and &U turn bold and
// underline on; &"face" and &nn (at most two digits) set the font; &P, &N, &T and &D give the page number, the
// page count, the time and the date passed; && is one ampersand. Unknown codes are dropped.
Resolved Resolve(std::string_view codes, int page, int pages, std::string_view time, std::string_view date);

} // namespace RPT_PrintCodes
