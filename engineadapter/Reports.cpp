// The reports of a route: the trip library's reports line by line, the merged STATE report, and their HTML.
#include "engineadapter/Adapter.h"
#include "engineadapter/ReportHtml.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace adapter {
namespace {

std::string Read(bool header, int type, int trip, int index) {
    char buffer[1024] = {};
    if (header)
        Trip_RptGetHdrLine(type, trip, index, buffer, sizeof buffer);
    else
        Trip_RptGetLine(type, trip, index, buffer, sizeof buffer);
    return buffer;
}

// The hazardous-material address of route links, read once per process.
const std::string& HazardAddress() {
    static const std::string address = [] {
        char buffer[129] = {};
        Config_GetStrVal("Registration", "URLHazAddress", buffer, sizeof buffer);
        return std::string(buffer);
    }();
    return address;
}

std::string Html(int type, int trip) {
    // The address is read with the first detailed HTML, whether or not it has leg rows.
    const std::string address = type == 1 ? HazardAddress() : std::string();
    std::vector<std::string> header, lines;
    for (int i = 0; i < Trip_RptNumHdrLines(type, trip); ++i)
        header.push_back(Read(true, type, trip, i));
    for (int i = 0; i < Trip_RptNumLines(type, trip, 0); ++i)
        lines.push_back(Read(false, type, trip, i));
    return ReportHtml(type, header, lines, address);
}

} // namespace

std::int32_t ReportImpl::NumLines() {
    if (type_ != 2)
        return std::max(0, Trip_RptNumLines(type_, trip_, 0));
    return std::max(0, Trip_RptNumHdrLines(3, trip_)) + std::max(0, Trip_RptNumLines(3, trip_, 0)) + 2 +
           std::max(0, Trip_RptNumHdrLines(2, trip_)) + std::max(0, Trip_RptNumLines(2, trip_, 0));
}

const char* ReportImpl::GetLine(std::int32_t line) {
    line_[0] = 0;
    char buffer[256] = {};
    if (type_ != 2) {
        if (Trip_RptGetLine(type_, trip_, line, buffer, sizeof buffer) < 0)
            return line_;
        const std::size_t skip = type_ == 4 || type_ == 6 ? 0 : std::min<std::size_t>(2, std::strlen(buffer));
        std::snprintf(line_, sizeof line_, "%s", buffer + skip);
        return line_;
    }
    int at = line;
    const int h3 = std::max(0, Trip_RptNumHdrLines(3, trip_)), l3 = std::max(0, Trip_RptNumLines(3, trip_, 0));
    const int h2 = std::max(0, Trip_RptNumHdrLines(2, trip_)), l2 = std::max(0, Trip_RptNumLines(2, trip_, 0));
    if (at < 0)
        return line_;
    if (at < h3) {
        Trip_RptGetHdrLine(3, trip_, at, line_, sizeof line_);
        return line_;
    }
    at -= h3;
    if (at < l3) {
        Trip_RptGetLine(3, trip_, at, buffer, sizeof buffer);
        std::snprintf(line_, sizeof line_, "%s", buffer + std::min<std::size_t>(2, std::strlen(buffer)));
        return line_;
    }
    at -= l3;
    if (at < 2)
        return line_;
    at -= 2;
    if (at < h2) {
        line_[0] = '\t';
        Trip_RptGetHdrLine(2, trip_, at, line_ + 1, sizeof line_ - 1);
        return line_;
    }
    at -= h2;
    if (at < l2) {
        Trip_RptGetLine(2, trip_, at, buffer, sizeof buffer);
        const std::size_t skip = std::min<std::size_t>(buffer[0] == 'S' ? 2 : 1, std::strlen(buffer));
        std::snprintf(line_, sizeof line_, "%s", buffer + skip);
    }
    return line_;
}

std::int32_t ReportImpl::LineLength(std::int32_t line) {
    return static_cast<std::int32_t>(std::strlen(GetLine(line)));
}

std::int32_t ReportImpl::NumColumns() {
    std::int32_t most = 0;
    for (int i = 0; i < NumLines(); ++i) {
        const char* text = GetLine(i);
        std::int32_t fields = 1;
        for (const char* p = text; *p; ++p)
            fields += *p == '\t';
        most = std::max(most, fields);
    }
    return most;
}

std::int32_t ReportImpl::GetField(char* buffer, std::int32_t line, std::int32_t column) {
    if (!buffer)
        return 0;
    buffer[0] = 0;
    if (line < 0 || line >= NumLines() || column < 0)
        return 0;
    const auto fields = SplitFields(GetLine(line));
    if (column >= static_cast<std::int32_t>(fields.size()))
        return 0;
    std::snprintf(buffer, 256, "%s", fields[static_cast<size_t>(column)].c_str());
    return 1;
}

// Built from the trip as it stands at every call, as the lines are: a copy kept from an earlier run would outlive
// a change of the stops that no run followed (a calculation that failed, a trip cleared) and tell the old route.
// The text already handed out stays where it is while the report is the same.
const char* ReportImpl::GetHTML() {
    std::string html = Html(type_, trip_);
    if (html != html_)
        html_ = std::move(html);
    return html_.c_str();
}

void ReportImpl::Reset() {
    line_[0] = 0;
    html_.clear();
}

} // namespace adapter
