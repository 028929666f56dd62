#include "foundation/report/RPT_TextExport.h"

#include "foundation/report/RPT_Layout.h"
#include "foundation/report/RPT_XlsxExport.h"
#include "platform/os/ReplacingFile.h"
#include "platform/spreadsheet/Book.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace RPT_TextExport {

namespace {

// With a sheet, plain numbers come as the sheet shows them (sheet rows and columns count from 1).
void AppendRows(std::string& out, const RPT_Layout& layout, std::uint32_t first, std::uint32_t last,
                const platform::ss::Book* sheet = nullptr) {
    const std::uint32_t c = layout.Columns();
    if (c == 0) return;
    for (std::uint32_t row = first; row < last; ++row) {
        std::uint32_t cells = 0;
        layout.RowAt(row)->ForEachCell([&](std::uint32_t i, std::string_view cell) {
            if (i >= c) return;
            if (i) out += '\t';
            if (sheet && RPT_XlsxExport::IsPlainNumber(cell))
                out += sheet->GetTextRC(static_cast<int>(row) + 1, static_cast<int>(i) + 1);
            else
                out += cell;
            cells = i + 1;
        });
        out.append(c - cells, '\t');
        out += '\n';
    }
}

std::string Describe(const std::string& path, int error) {
    return "The report could not be written to \"" + path + "\": " + std::strerror(error) + ".";
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

std::string Text(const RPT_RptWFtrs& report, bool withTitleAndHeadings) {
    const RPT_Layout layout(report);
    std::string out;
    const std::uint32_t bodyStart = layout.TitleRows() + layout.HeadingRows();
    AppendRows(out, layout, withTitleAndHeadings ? 0 : bodyStart, layout.SheetRows());
    return out;
}

std::string ShownText(const RPT_RptWFtrs& report, const platform::ss::Book& sheet, bool withTitleAndHeadings) {
    const RPT_Layout layout(report);
    std::string out;
    const std::uint32_t bodyStart = layout.TitleRows() + layout.HeadingRows();
    AppendRows(out, layout, withTitleAndHeadings ? 0 : bodyStart, layout.SheetRows(), &sheet);
    return out;
}

std::string FileText(std::string_view lines, bool newFile) {
    std::string out;
    out.reserve(lines.size() + lines.size() / 16 + 3);
    if (newFile) out += "\xEF\xBB\xBF";
    for (const char ch : lines) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

int WriteFile(const std::string& path, std::string_view text, bool append, std::string& error) {
    if (append) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) return error = Describe(path, errno), 0;
        const bool ok = WriteAll(fd, text);
        const int writeError = errno;
        if (::close(fd) != 0 && ok) return error = Describe(path, errno), 0;
        if (!ok) return error = Describe(path, writeError), 0;
        return 1;
    }
    platform::os::ReplacingFile file(path);
    if (!file.Ok() || !file.Write(text) || !file.Commit()) return error = Describe(path, file.Error()), 0;
    return 1;
}

int Export(const std::string& path, std::span<const RPT_RptWFtrs* const> parts, bool append, std::string& error) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i]) text += Text(*parts[i], i == 0 && !append);
    return WriteFile(path, FileText(text, !append), append, error);
}

} // namespace RPT_TextExport
