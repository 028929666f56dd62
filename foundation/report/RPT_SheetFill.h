// Fills a report sheet from a framed report: texts row by row, column widths, the styles as cell formats (section
// default, then columns, rows and cells), page breaks, frozen headings, view and print settings, and the extent.
#pragma once

#include "foundation/report/RPT_RptWFtrs.h"

#include <cstdint>
#include <functional>

namespace platform::ss {
class Book;
}

namespace RPT_SheetFill {

struct Result {
    bool colorFlag = false; // a style shaded cells or drew a dotted line
    int extentWidth = 0;    // screen pixels, at most 30000
    int extentHeight = 0;
};

// Rebuilds the sheet from the report. progress(done, total) is called between chunks of body rows.
Result Fill(platform::ss::Book& sheet, const RPT_RptWFtrs& report,
            const std::function<void(std::uint32_t, std::uint32_t)>& progress = {});

// Lays a style over rows r1..r2, columns c1..c2 (counted from 1): alignment, shading, borders, number format
// and font, each only where the style sets it. Sets colorFlag for a shading or a dotted line. None does nothing.
void ApplyStyle(platform::ss::Book& sheet, const RPT_Style* style, int r1, int c1, int r2, int c2, bool& colorFlag);

// The page settings of a print (no headings, grid lines or centring; no colour unless allowed; the title and
// heading rows repeated; narrower side margins when the report breaks its own pages; header and footer codes
// with the date given) and the first row of the printed area.
void PreparePrint(platform::ss::Book& sheet, const RPT_RptWFtrs& report, bool useColor, int month, int day,
                  int year);

} // namespace RPT_SheetFill
