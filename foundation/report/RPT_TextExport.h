// The report as tab-separated text, written straight to a file (replacing it or appended to it), and the
// continuation parts of one report written into one file without repeating their titles and headings.
#pragma once

#include "foundation/report/RPT_RptWFtrs.h"

#include <span>
#include <string>
#include <string_view>

namespace platform::ss {
class Book;
}

namespace RPT_TextExport {

// The text of the sheet rows: title and heading rows when asked, then the body rows. Each line holds exactly as
// many cells as the body has columns (cells beyond are cut, missing ones left empty), separated by tabs and ended
// by a line feed.
std::string Text(const RPT_RptWFtrs& report, bool withTitleAndHeadings);

// The same lines with the figures as the report's sheet (filled by RPT_SheetFill) shows them: a cell holding a plain
// decimal number (RPT_XlsxExport::IsPlainNumber) gives the sheet's text of it, its number format applied
// (1234.560000 under "#,##0.0" is 1,234.6, 0 under "#,##0.0;-#,##0.0;." is "."), as a copy of the cells does. Every
// other cell keeps the report's own text, so a trip number such as 10-12 never comes out as the date the sheet
// reads in it.
std::string ShownText(const RPT_RptWFtrs& report, const platform::ss::Book& sheet, bool withTitleAndHeadings);

// The lines as a text file for the programs a clerk opens it with (a spreadsheet program, a Windows editor): each
// line ended by a carriage return and a line feed, and a new file opened by the UTF-8 byte-order mark, without which
// such programs read the file in their own code page and garble accented names (Montréal, Québec). Lines appended to
// a file already begun get no mark.
std::string FileText(std::string_view lines, bool newFile);

// Writes the text to the file as given: appended at its end (the file is made when missing) or replacing it. A replaced
// file is written beside it first and renamed over it, so a failed write leaves the old file as it was.
// Returns 1, or 0 with a message for the user in error.
int WriteFile(const std::string& path, std::string_view text, bool append, std::string& error);

// Writes the parts of one report into one file (as FileText makes it): the first part with its title and headings
// (unless appending to the file), every further part with its body only. Returns 1, or 0 with a message in error.
int Export(const std::string& path, std::span<const RPT_RptWFtrs* const> parts, bool append, std::string& error);

} // namespace RPT_TextExport
