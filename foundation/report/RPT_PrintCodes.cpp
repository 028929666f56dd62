#include "foundation/report/RPT_PrintCodes.h"

#include "foundation/report/RPT_RWFStyle.h"

#include <cstdio>

namespace RPT_PrintCodes {

namespace {

const RPT_RWFStyle* DefaultStyle(const RPT_Report& section) {
    return dynamic_cast<const RPT_RWFStyle*>(section.GetDefaultStyle());
}

std::string Quoted(const char* face) { return std::string("&\"") + face + "\""; }

// A row's text as header/footer codes: each '&' doubled, so that a company or fleet name such as "A&B Trucking"
// prints as typed instead of switching to bold or printing a page number.
std::string Literal(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&') out += '&';
        out += c;
    }
    return out;
}

} // namespace

std::string Header(const RPT_RptWFtrs& report) {
    const RPT_Report& section = report.PageHeader();
    std::string out = "&L";
    if (const RPT_RWFStyle* d = DefaultStyle(section)) {
        const int bits = d->GetFontStyle();
        if (bits & RPT_Underline) out += "&U";
        if (bits & RPT_Bold) out += "&B";
        if (d->GetFont()) out += Quoted(d->GetFontName());
        if (d->GetFontSize() != 0) out += "&" + std::to_string(static_cast<unsigned>(d->GetFontSize()));
    }
    for (std::uint32_t i = 0; i < section.GetRowCount(); ++i) {
        if (i) out += '\n';
        out += Literal(*section.GetRowText(i));
    }
    return out;
}

std::string Footer(const RPT_RptWFtrs& report, int month, int day, int year) {
    const RPT_Report& section = report.PageFooter();
    const RPT_RWFStyle* d = DefaultStyle(section);
    std::string out = "&L";
    if (d) {
        const int bits = d->GetFontStyle();
        if (d->GetFont()) out += Quoted(d->GetFontName());
        if (d->GetFontSize() != 0) {
            char size[16];
            std::snprintf(size, sizeof size, "&%02d", d->GetFontSize());
            out += size;
        }
        if (bits & RPT_Underline) out += "&U";
        if (bits & RPT_Bold) out += "&B";
    }
    for (std::uint32_t i = 0; i < section.GetRowCount(); ++i) {
        if (i) out += '\n';
        out += Literal(*section.GetRowText(i));
        if (i != 0 || !d) continue;
        const std::uint32_t a = d->GetAlignment();
        const int n = !!(a & RPT_FooterPage) + !!(a & RPT_FooterDate) + !!(a & RPT_FooterTime);
        if (n >= 1) out += "&R&\"Arial\"&09";
        if (a & RPT_FooterDate) {
            out += std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year);
            if (n > 1) out += "  ";
        }
        if (a & RPT_FooterTime) {
            out += "&T";
            if (n > 1) out += "  ";
        }
        if (a & RPT_FooterPage) out += "  Page &P of &N";
    }
    return out;
}

} // namespace RPT_PrintCodes
