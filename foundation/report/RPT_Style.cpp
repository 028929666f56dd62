#include "foundation/report/RPT_Style.h"

RPT_Style::RPT_Style(RPT_Text name, std::uint32_t flags)
    : name_(name ? name->substr(0, kMaxNameLength) : std::string_view{}), flags_(flags) {}
