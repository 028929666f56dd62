#include "foundation/report/RPT_RWFStyle.h"

#include "foundation/util/QuorvExceptions.h"

#include <algorithm>
#include <new>

RPT_RWFStyle::RPT_RWFStyle(RPT_Text name, const RPT_LogFont* font, std::uint32_t alignment, std::uint32_t border,
                           RPT_Text numberFormat, std::uint32_t flags)
    : RPT_Style(name, flags), alignment_(alignment), border_(border) {
    if (font) font_ = *font;
    CopyFormat(numberFormat);
}

void RPT_RWFStyle::CopyFormat(RPT_Text format) {
    if (!format) return;
    try {
        numberFormat_ = std::string(*format);
    } catch (const std::bad_alloc&) {
        throw quorvx_memory("Report style", static_cast<int>(format->size() + 1), 0);
    }
}

RPT_RWFStyle::RPT_RWFStyle(const RPT_RWFStyle* source, RPT_Text name) : RPT_Style(name) {
    if (!source) return;
    SetFlags(GetFlags() | source->GetFlags());
    alignment_ = source->alignment_;
    border_ = source->border_;
    font_ = source->font_;
    pattern_ = source->pattern_;
    text_ = source->text_;
    if (source->numberFormat_) CopyFormat(std::string_view(*source->numberFormat_));
}

RPT_LogFont& RPT_RWFStyle::Font() {
    if (!font_) font_.emplace();
    return *font_;
}

int RPT_RWFStyle::SetAlignment(std::uint32_t alignment) {
    alignment_ = alignment;
    return 1;
}

int RPT_RWFStyle::SetBorder(std::uint32_t border) {
    border_ = border;
    return 1;
}

int RPT_RWFStyle::SetFontStyle(int styleBits) {
    RPT_LogFont& font = Font();
    font.weight = (styleBits & RPT_Bold) ? 700 : 400;
    font.italic = (styleBits & RPT_Italic) ? 1 : 0;
    font.underline = (styleBits & RPT_Underline) ? 1 : 0;
    return 1;
}

int RPT_RWFStyle::GetFontStyle() const {
    if (!font_) return 0;
    return (font_->weight == 700 ? RPT_Bold : 0) | (font_->italic ? RPT_Italic : 0) |
           (font_->underline ? RPT_Underline : 0);
}

int RPT_RWFStyle::SetFont(RPT_Text faceName, int styleBits, int pointSize) {
    if (!faceName) return 0;
    SetFontName(*faceName);
    SetFontStyle(styleBits);
    SetFontSize(pointSize);
    return 1;
}

int RPT_RWFStyle::SetFontName(std::string_view faceName) {
    RPT_LogFont& font = Font();
    const std::size_t n = std::min(faceName.size(), sizeof font.faceName - 1);
    std::fill(std::begin(font.faceName), std::end(font.faceName), '\0');
    std::copy_n(faceName.data(), n, font.faceName);
    return 1;
}

int RPT_RWFStyle::SetFontSize(int pointSize) {
    Font().height = pointSize;
    return 1;
}

int RPT_RWFStyle::SetPatternColor(RPT_Color color) {
    pattern_ = color;
    return 1;
}

int RPT_RWFStyle::SetTextColor(RPT_Color color) {
    text_ = color;
    return 1;
}

int RPT_RWFStyle::SetNumberFormat(RPT_Text format) {
    if (format)
        numberFormat_ = std::string(*format);
    else
        numberFormat_.reset();
    return 1;
}
