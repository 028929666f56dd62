// Cuts one input line into the fields of an import format: by fixed columns, or as the n-th comma-separated value,
// with the blanks at both ends removed. Columns count bytes, as in the files of single-byte code pages that the
// formats were made for; a field's text comes out as UTF-8 (see ImportText).
#pragma once

#include <string>
#include <string_view>

class ImportFormat;

class ImportFieldReader {
public:
    // The line must outlive the reader.
    ImportFieldReader(std::string_view line, const ImportFormat& format);

    // Puts field `position` of the line into Text(); true when that text is not empty. A field the format does
    // not place, a line shorter than the start column, or an empty value gives false.
    bool GetField(int position);
    const std::string& Text() const { return field_; }

private:
    std::string_view line_;
    std::string field_;
    const ImportFormat& format_;
};

// The text of a field as UTF-8: as it stands when it is valid UTF-8, else read as Windows-1252, the code page of
// the files that Windows programs write ("Caf\xE9" is "Café"); a byte that code page leaves undefined becomes U+FFFD.
// A field cut through a character of a UTF-8 file is thus stored, not refused by the database. NUL bytes are
// dropped.
std::string ImportText(std::string_view bytes);
// The same into `out`, reusing its room.
void AssignImportText(std::string& out, std::string_view bytes);

// Finds the n-th (from 1) comma-separated value of the line: start and end (both included) of its text. Double
// quotes switch between outside and inside, and commas inside do not separate; one pair of surrounding quotes is
// dropped. Called with start 0 and end -1; false when the line has fewer than n values.
bool FindDelimitedField(std::string_view line, int n, int& start, int& end);
