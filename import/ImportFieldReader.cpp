/*
 * Takes one field's bytes out of a line and turns them into UTF-8. GetField asks the format where
 * the field lies, views those bytes by column or through FindDelimitedField, trims spaces and
 * passes the rest to AssignImportText, which copies plain ASCII itself and leaves other values to
 * ImportText. Until that last step the text is only a view into the caller's line. Each GetField
 * call replaces the text of the one before, so use Text() before asking for the next field.
 */
#include "import/ImportFieldReader.h"

#include "import/ImportFormat.h"

#include <QByteArrayView>
#include <QString>

ImportFieldReader::ImportFieldReader(std::string_view line, const ImportFormat& format)
    : line_(line), format_(format) {}

bool ImportFieldReader::GetField(int position) {
    field_.clear();
    std::string_view text;
    const ImpField* field = format_.Field(position);
    if (!field) {
        return false;
    }
    if (format_.CommaSeparated) {
        if (field->ColumnNumber <= 0) {
            return false;
        }
        int start = 0;
        int end = -1;
        // An empty first value ends at -1; a later empty one ends just before its start, as value
        // 2 of ",," (start 1, end 0), and leaves text empty.
        if (!FindDelimitedField(line_, field->ColumnNumber, start, end) || end == -1) {
            return false;
        }
        if (end >= start) {
            text = line_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start + 1));
        }
    } else {
        // Columns count from 1. A start beyond the line is refused here because substr could throw
        // for it; a field that only runs past the end is cut short: column 5, length 3 of "ABCDEF"
        // gives "EF".
        if (field->StartColumn <= 0 || field->FieldLength <= 0 ||
            static_cast<size_t>(field->StartColumn) > line_.size()) {
            return false;
        }
        text = line_.substr(static_cast<size_t>(field->StartColumn - 1), static_cast<size_t>(field->FieldLength));
    }
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return false;
    }
    AssignImportText(field_, text.substr(first, text.find_last_not_of(' ') - first + 1));
    // A value of NUL bytes alone is dropped whole: empty, as a value of blanks.
    return !field_.empty();
}

namespace {

// Windows-1252's characters for 0x80 to 0x9F (0: undefined there); the bytes above are Latin-1's.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

void AssignImportText(std::string& out, std::string_view bytes) {
    // Most fields are plain ASCII: taken as they stand, in the string's own room.
    bool plain = true;
    for (const char c : bytes) {
        if (c == '\0' || (static_cast<unsigned char>(c) & 0x80) != 0) {
            plain = false;
            break;
        }
    }
    if (plain) out.assign(bytes);
    else out = ImportText(bytes);
}

std::string ImportText(std::string_view bytes) {
    // A NUL byte, which no text the database stores may hold (a statement's text would end at it), is dropped.
    std::string kept;
    if (bytes.find('\0') != std::string_view::npos) {
        for (const char c : bytes) {
            if (c != '\0') kept += c;
        }
        // The view now points into kept, which is declared outside the block so that it lives as
        // long as the view.
        bytes = kept;
    }
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (view.isValidUtf8()) return std::string(bytes);
    QString text;
    text.reserve(view.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        char16_t code = byte;
        // 0x93 picks entry 19, U+201C; 0x81 picks entry 1, which is 0, so U+FFFD is used.
        if (byte >= 0x80 && byte <= 0x9F) code = kWindows1252[byte - 0x80] ? kWindows1252[byte - 0x80] : u'\uFFFD';
        text += QChar(code);
    }
    return text.toStdString();
}

bool FindDelimitedField(std::string_view line, int n, int& start, int& end) {
    if (n < 1) {
        return false;
    }
    const int length = static_cast<int>(line.size());
    int commas = 0;
    bool quoted = false;
    bool found = false;
    for (int i = 0; i < length; ++i) {
        const char c = line[static_cast<size_t>(i)];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            ++commas;
            // In "ab,cde,f" with n = 2, the comma at 2 moves start to 3 and the comma at 6 sets
            // end to 5.
            if (commas == n) {
                end = i - 1;
                found = true;
                break;
            }
            start = i + 1;
        }
        end = i + 1;
    }
    if (!found) {
        if (commas != n - 1) {
            return false;
        }
        end = length - 1;
    }
    // After a trailing comma start equals the length, so the bound is tested before the character
    // is read.
    if (start < length && end >= start && line[static_cast<size_t>(start)] == '"') {
        ++start;
        --end;
    }
    return true;
}
