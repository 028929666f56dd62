// Workbook files (".vts": sheet templates, saved tax forms) as the program opens them. Checks, besides the
// sanitizers: a workbook read is written out as text that reads again, and that text, once written, stays the same
// (what is read is what would be saved).
#include "platform/spreadsheet/WorkbookFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto book = platform::ss::ReadWorkbookText(text, error);
    if (!book) return 0;
    // The first writing may drop what shows nowhere (the colour of a border of no line, which then no longer
    // tells two styles apart); from then on the text stays the same.
    const std::string first = platform::ss::WriteWorkbookText(*book);
    std::string again;
    const auto reread = platform::ss::ReadWorkbookText(first, again);
    if (!reread) std::fprintf(stderr, "%s\n", again.c_str());
    Require(reread != nullptr, "a workbook written reads again");
    const std::string written = platform::ss::WriteWorkbookText(*reread);
    const auto third = platform::ss::ReadWorkbookText(written, again);
    Require(third != nullptr, "a workbook written twice reads again");
    const std::string second = platform::ss::WriteWorkbookText(*third);
    if (second != written) {
        // The first line that differs, to tell what changed.
        std::size_t at = 0;
        while (at < written.size() && at < second.size() && written[at] == second[at]) ++at;
        const std::size_t from = written.rfind('\n', at) == std::string::npos ? 0 : written.rfind('\n', at) + 1;
        std::fprintf(stderr, "first written: %s\nthen: %s\n", written.substr(from, written.find('\n', at) - from).c_str(),
                     second.substr(from, second.find('\n', at) - from).c_str());
    }
    Require(second == written, "read and written again, the same text");
    return 0;
}
