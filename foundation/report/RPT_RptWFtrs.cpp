#include "foundation/report/RPT_RptWFtrs.h"

#include "foundation/report/RPT_RWFStyle.h"

#include <optional>

RPT_RptWFtrs::RPT_RptWFtrs(RPT_StyleList* styles, RPT_Text defaultStyle)
    : RPT_Report(styles, defaultStyle), pageHeader_(styles, defaultStyle), title_(styles, defaultStyle),
      columnHeadings_(styles, defaultStyle), pageFooter_(styles, defaultStyle) {}

RPT_RptWFtrs::~RPT_RptWFtrs() = default;

int RPT_RptWFtrs::AddRow(RPT_Text text, RPT_Text style) {
    std::optional<std::uint32_t> guarded;
    if (const auto* found = dynamic_cast<const RPT_RWFStyle*>(FindStyle(style))) {
        const std::uint32_t alignment = found->GetAlignment();
        const std::uint32_t columns = GetColumnCount();
        if (alignment & RPT_KeepFirstColumn)
            guarded = 0;
        else if (alignment & RPT_KeepLastColumn) {
            if (columns > 0) guarded = columns - 1;
        } else if (alignment & RPT_KeepMiddleColumn)
            guarded = columns / 2;
    }
    const std::uint32_t width = guarded ? GetColumnWidth(*guarded) : 0;
    const int result = RPT_Report::AddRow(text, style);
    if (guarded) SetColumnWidth(*guarded, width);
    return result;
}
