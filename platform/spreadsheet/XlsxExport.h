// "Save as spreadsheet": one sheet of a workbook written as an .xlsx file through libxlsxwriter, with formulas and
// their computed values, defined names, formats, column widths and row heights, protection, print settings and
// header and footer.
#pragma once

#include "platform/spreadsheet/Workbook.h"

#include <string>

namespace platform::ss {

// Writes sheet `sheet` of the workbook to `path`; false with the reason in `error`.
bool ExportXlsx(const Workbook& book, int sheet, const std::string& path, std::string& error);

// Whether the first sheet packed in the .xlsx file at `path` holds its rows through the last one its dimension
// names. libxlsxwriter keeps the rows in a working file whose writes it does not check: where the disk filled under
// it, the sheet is packed without the rows past that point (or with a row cut short) and the close still reports
// success. Check every written file with this before it replaces the target.
bool PackedSheetIsWhole(const std::string& path);

} // namespace platform::ss
