// The lines of an import file as every reader of the import takes them (the import itself, the dialog's line count,
// the state-mileage import's first-line measure, the Formats page's preview): a line ends at "\n", "\r\n" or a lone
// "\r" (the line end of files from old Macintosh programs, which read by "\n" alone made one line of the whole
// file, its first record stored and the others lost unreported), and only the first `limit` bytes of a line are
// kept, so that a file of one line of hundreds of megabytes is passed over in blocks rather than held whole.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

class ImportLineReader {
public:
    // Reads from the stream's current place (past a byte order mark, which the caller skips).
    ImportLineReader(std::istream& input, std::size_t limit);

    // The next line without its line end, at most `limit` bytes of it; false at the end of the file. An empty line
    // is a line.
    bool Next(std::string& line);
    // Whether the line Next gave last went on past the limit with more than blanks and tabs (its text was cut).
    bool Cut() const { return cut_; }

private:
    // The stream's next block; false at its end.
    bool Fill();
    // Adds the bytes of the line to `line` up to the limit and notes whether those past it are more than blanks.
    void Take(std::string& line, const char* begin, const char* end);

    std::istream& input_;
    std::size_t limit_;
    std::vector<char> block_;
    std::size_t at_ = 0, end_ = 0;
    bool cut_ = false;
    bool afterReturn_ = false;  // the last line ended at a "\r": a "\n" right after it is part of that line end
};
