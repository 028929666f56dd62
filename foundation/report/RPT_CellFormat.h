// The format a report cell ends up with once its styles are laid on in order (section default, column, row,
// cell): each style overrides only what it sets, as the report window applies them to its sheet.
#pragma once

#include "foundation/report/RPT_RWFStyle.h"

#include <cstdint>
#include <optional>
#include <string>

// Horizontal and vertical alignment, numbered as the sheet numbers them.
enum class RPT_HAlign : std::uint8_t { General = 1, Left = 2, Center = 3, Right = 4 };
enum class RPT_VAlign : std::uint8_t { Top = 1, Middle = 2, Bottom = 3 };
// Line styles of a cell side, numbered as the sheet numbers them.
enum class RPT_Line : std::int8_t { None = 0, Thin = 1, Dotted = 4, Thick = 5, Double = 6 };

// Which edges of the range a style is applied to a cell lies on; an outline border goes only on those.
enum RPT_Edge : std::uint8_t { RPT_EdgeTop = 1, RPT_EdgeBottom = 2, RPT_EdgeLeft = 4, RPT_EdgeRight = 8 };

struct RPT_CellFormat {
    RPT_HAlign hAlign = RPT_HAlign::General;
    RPT_VAlign vAlign = RPT_VAlign::Bottom;
    RPT_Line top = RPT_Line::None, bottom = RPT_Line::None, left = RPT_Line::None, right = RPT_Line::None;
    std::optional<RPT_Color> pattern;
    std::string numberFormat;
    std::string fontName;
    int fontSize = 0; // points; 0 keeps the sheet's default
    bool bold = false, italic = false, underline = false;
    std::optional<RPT_Color> textColor;
    // Set once a shading or a dotted line was used: only then does a print keep its colours.
    bool usesColor = false;

    // Lays the style over this format; edges names the sides of the style's range that this cell lies on.
    // A style that is not an RPT_RWFStyle (or none) changes nothing.
    void Apply(const RPT_Style* style, std::uint8_t edges);

    bool operator==(const RPT_CellFormat&) const = default;
};

// The line a border word draws: thin, else double, else thick, else dotted; std::nullopt without a kind bit.
std::optional<RPT_Line> RPT_BorderLine(std::uint32_t border);
