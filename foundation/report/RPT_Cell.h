// The style slot of one cell of a report row; created for a row only when one of its cells gets a style.
#pragma once

class RPT_Style;

struct RPT_Cell {
    const RPT_Style* style = nullptr; // borrowed from the report's style list
};
