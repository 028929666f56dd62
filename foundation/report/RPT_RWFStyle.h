// A report style with alignment, borders, font, shading and text colours and a number format: what the report
// window turns into sheet formats and what the spreadsheet export writes.
#pragma once

#include "foundation/report/RPT_Style.h"

#include <cstdint>
#include <optional>
#include <string>

// The font record of a style, laid out as the classic 60-byte logical-font record. The style uses only the
// height (which holds the point size), the weight (700 bold, 400 normal, 0 not set), italic, underline and the
// face name (at most 31 characters and a terminator).
struct RPT_LogFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    char faceName[32] = {};

    bool operator==(const RPT_LogFont&) const = default;
};
static_assert(sizeof(RPT_LogFont) == 60);

// Colours are Windows colour values, 0x00BBGGRR.
using RPT_Color = std::uint32_t;

// Alignment-word bits.
enum RPT_Align : std::uint32_t {
    RPT_AlignCenter = 0x0001,
    RPT_AlignLeft = 0x0004,
    RPT_AlignRight = 0x0008,
    RPT_AlignTop = 0x0010,
    RPT_AlignBottom = 0x0020,
    RPT_KeepMiddleColumn = 0x0040,
    RPT_KeepFirstColumn = 0x0100, // also aligns left
    RPT_KeepLastColumn = 0x0200,
    RPT_FooterPage = 0x2000,
    RPT_FooterDate = 0x4000,
    RPT_FooterTime = 0x8000,
};

// Border-word bits: a line kind (the first set in this order wins) and the sides it goes on.
enum RPT_Border : std::uint32_t {
    RPT_BorderThin = 0x02,
    RPT_BorderDouble = 0x04,
    RPT_BorderThick = 0x08,
    RPT_BorderDotted = 0x10,
    RPT_BorderTop = 0x20,
    RPT_BorderBottom = 0x40,
    RPT_BorderLeft = 0x80,
    RPT_BorderRight = 0x100,
    RPT_BorderOutline = 0x200,
};

// Font-style bits of SetFontStyle and GetFontStyle.
enum RPT_FontStyle : int { RPT_Bold = 1, RPT_Italic = 2, RPT_Underline = 4 };

// Setters return 1; no setter validates bit combinations (unknown bits are kept and ignored by the readers).
class RPT_RWFStyle : public RPT_Style {
public:
    // A style with exactly these attributes and no colours; the font record and number format are copied. Both
    // constructors throw quorvx_memory ("Report style", bytes asked, 0) when the number format cannot be copied.
    RPT_RWFStyle(RPT_Text name, const RPT_LogFont* font = nullptr, std::uint32_t alignment = 0,
                 std::uint32_t border = 0, RPT_Text numberFormat = std::nullopt, std::uint32_t flags = 0);
    // A copy of every attribute of the source under a new name; a missing source gives an empty style.
    RPT_RWFStyle(const RPT_RWFStyle* source, RPT_Text name);

    int SetAlignment(std::uint32_t alignment);
    int SetBorder(std::uint32_t border);
    // Weight 700 for RPT_Bold, else 400; italic and underline from their bits. Creates the font record.
    int SetFontStyle(int styleBits);
    // 0 without a font record; else RPT_Bold when the weight is exactly 700, RPT_Italic, RPT_Underline.
    int GetFontStyle() const;
    // 0 for a missing face name; else sets face, style bits and point size.
    int SetFont(RPT_Text faceName, int styleBits, int pointSize);
    int SetFontName(std::string_view faceName);
    int SetFontSize(int pointSize);
    int SetPatternColor(RPT_Color color);
    int SetTextColor(RPT_Color color);
    // A missing text removes the format.
    int SetNumberFormat(RPT_Text format);

    std::uint32_t GetAlignment() const { return alignment_; }
    std::uint32_t GetBorder() const { return border_; }
    const RPT_LogFont* GetFont() const { return font_ ? &*font_ : nullptr; }
    // nullptr without a font record.
    const char* GetFontName() const { return font_ ? font_->faceName : nullptr; }
    // 0 without a font record.
    int GetFontSize() const { return font_ ? font_->height : 0; }
    std::optional<RPT_Color> GetPatternColor() const { return pattern_; }
    std::optional<RPT_Color> GetTextColor() const { return text_; }
    const std::string* GetNumberFormat() const { return numberFormat_ ? &*numberFormat_ : nullptr; }

private:
    RPT_LogFont& Font();
    void CopyFormat(RPT_Text format);

    std::uint32_t alignment_ = 0;
    std::uint32_t border_ = 0;
    std::optional<RPT_LogFont> font_;
    std::optional<RPT_Color> pattern_;
    std::optional<RPT_Color> text_;
    std::optional<std::string> numberFormat_;
};
