// One column of a report: its borrowed style and its width in characters (the widest text seen, unless set).
#pragma once

#include <cstdint>

class RPT_Style;

struct RPT_Column {
    const RPT_Style* style = nullptr;
    std::uint32_t width = 0;
};
