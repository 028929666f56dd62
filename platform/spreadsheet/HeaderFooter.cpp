#include "platform/spreadsheet/HeaderFooter.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace platform::ss {

std::string HeaderSections::Text(const std::vector<HeaderRun>& runs) {
    std::string out;
    for (const HeaderRun& r : runs) {
        if (r.newLine)
            out += '\n';
        out += r.text;
    }
    return out;
}

HeaderSections ResolveHeaderFooter(const std::string& codes, const HeaderContext& ctx) {
    HeaderSections out;
    std::vector<HeaderRun>* section = &out.center;
    HeaderRun style; // the look of the text being collected
    std::string text;
    bool newLine = false;
    auto flush = [&] {
        if (text.empty() && !newLine)
            return;
        HeaderRun run = style;
        run.text = text;
        run.newLine = newLine;
        section->push_back(run);
        text.clear();
        newLine = false;
    };
    for (size_t i = 0; i < codes.size(); ++i) {
        char c = codes[i];
        if (c == '\n') {
            flush();
            newLine = true;
            continue;
        }
        if (c != '&' || i + 1 >= codes.size()) {
            if (c != '\r')
                text += c;
            continue;
        }
        char code = codes[++i];
        switch (std::toupper(static_cast<unsigned char>(code))) {
        case '&': text += '&'; break;
        case 'L':
        case 'C':
        case 'R':
            flush();
            newLine = false;
            section = code == 'L' || code == 'l' ? &out.left : code == 'C' || code == 'c' ? &out.center : &out.right;
            break;
        case 'P': text += std::to_string(ctx.page); break;
        case 'N': text += std::to_string(ctx.pages); break;
        case 'D': text += ctx.date; break;
        case 'T': text += ctx.time; break;
        case 'F': text += ctx.file; break;
        case 'A': text += ctx.sheet; break;
        case 'B':
            flush();
            style.bold = !style.bold;
            break;
        case 'I':
            flush();
            style.italic = !style.italic;
            break;
        case 'U':
            flush();
            style.underline = !style.underline;
            break;
        case '"': {
            flush();
            size_t end = codes.find('"', i + 1);
            std::string face = codes.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            // "face,Bold" carries a style after the comma.
            size_t comma = face.find(',');
            if (comma != std::string::npos) {
                std::string st = face.substr(comma + 1);
                face = face.substr(0, comma);
                style.bold = st.find("Bold") != std::string::npos;
                style.italic = st.find("Italic") != std::string::npos;
            }
            style.face = face;
            i = end == std::string::npos ? codes.size() : end;
            break;
        }
        default:
            if (std::isdigit(static_cast<unsigned char>(code))) {
                flush();
                // At most two digits: "&09" may be followed directly by a date.
                int size = code - '0';
                if (i + 1 < codes.size() && std::isdigit(static_cast<unsigned char>(codes[i + 1])))
                    size = size * 10 + (codes[++i] - '0');
                style.sizePoints = size;
            }
            // Unknown codes are dropped.
            break;
        }
    }
    flush();
    return out;
}

HeaderContext NowContext(int page, int pages) {
    HeaderContext ctx;
    ctx.page = page;
    ctx.pages = pages;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d/%d/%d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    ctx.date = buf;
    int h = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    std::snprintf(buf, sizeof buf, "%d:%02d %s", h, tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM");
    ctx.time = buf;
    return ctx;
}

} // namespace platform::ss
