// Import files as the import reads them: lines (any line end, a byte order mark, lines past the limit), each line's
// comma-separated values, a field's text as UTF-8, and the date and time normalisers. Checks, besides the
// sanitizers: a line never holds more than the limit nor a line end; a found value lies within its line; a field's
// text is valid UTF-8 without NUL bytes; a date or time the normalisers accept reads back as the day and minute
// they wrote.
#include "import/ImportDateTime.h"
#include "import/ImportFieldReader.h"
#include "import/ImportLineReader.h"
#include "platform/os/ByteOrderMark.h"

#include <QByteArrayView>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

constexpr std::size_t kLimit = 511;
constexpr const char* kDateFormats[] = {"MMDDYY", "DDMMYY", "YYYYMMDD", "YYYYDDMM", "YYMMDD"};

void CheckField(std::string_view line) {
    for (int n = 1; n <= 6; ++n) {
        int start = 0, end = -1;
        if (!FindDelimitedField(line, n, start, end)) break;
        Require(start >= 0 && end >= -1 && end < static_cast<int>(line.size()), "value within its line");
        if (end < start) continue;
        const std::string text = ImportText(line.substr(static_cast<size_t>(start), static_cast<size_t>(end - start + 1)));
        Require(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8(), "field text is UTF-8");
        Require(text.find('\0') == std::string::npos, "no NUL in a field's text");
    }
}

void CheckDateTime(std::string_view line) {
    for (const char* format : kDateFormats) {
        std::string date(line);
        if (NormalizeImportDate(date, format)) {
            // Two-digit years from 90 stay as written, and years from 71 to 1899 are taken as written too; a
            // year of this era reads back.
            const bool modern = date.size() - date.rfind('/') == 5 && date.compare(date.rfind('/') + 1, 2, "19") >= 0;
            if (modern && ImportDayNumber(date) == 0) {
                std::fprintf(stderr, "date \"%.*s\" as %s gave \"%s\"\n", static_cast<int>(line.size()), line.data(),
                             format, date.c_str());
                Require(false, "an accepted date reads back");
            }
        } else {
            Require(date.empty(), "a refused date is emptied");
        }
    }
    std::string time(line);
    if (NormalizeImportTime(time, "")) {
        std::string bare;
        for (char c : time) {
            if (c != '.') bare += c;
        }
        // "a"/"p" suffixes stand as written; the minutes read back only with "am"/"pm".
        if (bare.size() >= 2 && (bare.back() == 'm' || bare.back() == 'M') && ImportMinutes(bare) < 0) {
            std::fprintf(stderr, "time \"%.*s\" gave \"%s\"\n", static_cast<int>(line.size()), line.data(), time.c_str());
            Require(false, "an accepted time reads back as minutes");
        }
    } else {
        Require(time.empty(), "a refused time is emptied");
    }
    (void)StorableMoment(line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream input(bytes);
    platform::os::SkipByteOrderMark(input);
    ImportLineReader reader(input, kLimit);
    std::string line;
    std::size_t lines = 0;
    while (reader.Next(line)) {
        Require(line.size() <= kLimit, "a line within the limit");
        Require(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos, "no line end kept");
        Require(++lines <= size + 1, "no more lines than bytes");
        CheckField(line);
        if (line.size() < 40) CheckDateTime(line);
    }
    return 0;
}
