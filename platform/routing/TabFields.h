// Splitting the data files' tab-separated lines into fields, shared by the readers of the routing data.
#pragma once

#include <string_view>
#include <vector>

namespace routing {

// The fields of one line, separated by tabs; an empty line is one empty field.
inline std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return out;
        start = tab + 1;
    }
}

} // namespace routing
