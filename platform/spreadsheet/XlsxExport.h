// "Save as spreadsheet": one sheet of a workbook written as an .xlsx file through libxlsxwriter, with formulas and
// their computed values, defined names, formats, column widths and row heights, protection, print settings and
// header and footer.
#pragma once

#include "platform/spreadsheet/Workbook.h"

#include <string>

namespace platform::ss {

// Writes sheet `sheet` of the workbook to `path`; false with the reason in `error`.
bool ExportXlsx(const Workbook& book, int sheet, const std::string& path, std::string& error);

} // namespace platform::ss
