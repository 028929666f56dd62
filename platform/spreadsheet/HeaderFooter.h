// Page header and footer texts with their codes resolved: &L &C &R start the left, centre and right sections,
// &P is the page number, &N the page count, &D the date, &T the time, &F the file, &A the sheet, &B &I &U switch
// bold, italic and underline, &"face" chooses the font, &nn its size in points (at most two digits), && is one '&'.
#pragma once

#include <string>
#include <vector>

namespace platform::ss {

// A stretch of text in one look; `newLine` starts a new line before it.
struct HeaderRun {
    std::string text;
    bool bold = false, italic = false, underline = false;
    std::string face;  // empty: the default face
    int sizePoints = 0; // 0: the default size
    bool newLine = false;
};

struct HeaderSections {
    std::vector<HeaderRun> left, center, right;
    // All the text of a section (lines joined with '\n'), for tests and plain output.
    static std::string Text(const std::vector<HeaderRun>& runs);
};

struct HeaderContext {
    int page = 1, pages = 1;
    std::string date, time, file, sheet;
};

// Text without a section code goes to the centre, as in the common spreadsheets.
HeaderSections ResolveHeaderFooter(const std::string& codes, const HeaderContext& context);

// Today's date as m/d/yyyy and the time as h:mm AM/PM, for a context.
HeaderContext NowContext(int page, int pages);

} // namespace platform::ss
