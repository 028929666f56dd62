// The report as tab-separated text, written straight to a file (replacing it or appended to it), and the
// continuation parts of one report written into one file without repeating their titles and headings.
#pragma once

#include "foundation/report/RPT_RptWFtrs.h"

#include <span>
#include <string>
#include <string_view>

namespace RPT_TextExport {

// The text of the sheet rows: title and heading rows when asked, then the body rows. Each line holds exactly as
// many cells as the body has columns (cells beyond are cut, missing ones left empty), separated by tabs and ended
// by a line feed.
std::string Text(const RPT_RptWFtrs& report, bool withTitleAndHeadings);

// Writes the text to the file: appended at its end (the file is made when missing) or replacing it. A replaced
// file is written beside it first and renamed over it, so a failed write leaves the old file as it was.
// Returns 1, or 0 with a message for the user in error.
int WriteFile(const std::string& path, std::string_view text, bool append, std::string& error);

// Writes the parts of one report into one file: the first part with its title and headings (unless appending to
// the file), every further part with its body only. Returns 1, or 0 with a message in error.
int Export(const std::string& path, std::span<const RPT_RptWFtrs* const> parts, bool append, std::string& error);

} // namespace RPT_TextExport
