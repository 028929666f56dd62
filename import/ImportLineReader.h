// The lines of an import file as every reader of the import takes them (the import itself, the dialog's line count,
// the state-mileage import's first-line measure, the Formats page's preview): a line ends at "\n", "\r\n" or a lone
// "\r" (the line end of files from old Macintosh programs, which read by "\n" alone made one line of the whole
// file, its first record stored and the others lost unreported), and only the first `limit` bytes of a line are
// kept, so that a file of one line of hundreds of megabytes is passed over in blocks rather than held whole.
// A file saved as "Unicode" text (UTF-16 with its mark first, as Windows editors and spreadsheets write it) is read
// as the same text in UTF-8: read byte by byte, its first value would carry the mark and every character a zero
// byte, a line of zero bytes would follow each line, and fixed columns would count twice.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <string>
#include <vector>

class ImportLineReader {
public:
    // Reads from the stream's current place (past a byte order mark, which the caller skips).
    ImportLineReader(std::istream& input, std::size_t limit);
    ~ImportLineReader();
    ImportLineReader(const ImportLineReader&) = delete;
    ImportLineReader& operator=(const ImportLineReader&) = delete;

    // The next line without its line end, at most `limit` bytes of it; false at the end of the file. An empty line
    // is a line.
    bool Next(std::string& line);
    // Whether the line Next gave last went on past the limit with more than blanks and tabs (its text was cut).
    bool Cut() const { return cut_; }

private:
    // The stream's next block; false at its end.
    bool Fill();
    // The next block of a UTF-16 file, as UTF-8; false at its end.
    bool FillWide();
    // Adds the bytes of the line to `line` up to the limit and notes whether those past it are more than blanks.
    void Take(std::string& line, const char* begin, const char* end);

    std::istream& input_;
    std::size_t limit_;
    std::vector<char> block_;
    std::size_t at_ = 0, end_ = 0;
    bool cut_ = false;
    bool afterReturn_ = false;  // the last line ended at a "\r": a "\n" right after it is part of that line end
    bool begun_ = false;        // the first block has been read (and the file's UTF-16 mark looked for)
    struct Wide;
    std::unique_ptr<Wide> wide_;  // the decoder of a UTF-16 file
};
