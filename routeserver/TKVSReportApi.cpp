// Trip reports of the C interface: whole reports, single lines, their sizes, HTML, segments and legs.
#include "routeserver/OutputString.h"
#include "routeserver/ServerErrorCode.h"
#include "routeserver/TKVSApi.h"
#include "routeserver/TripSupport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace tkvs;
using Values = std::vector<std::string>;

namespace {

std::string Int(std::int64_t value) {
    return ApiTraceLog::Int(value);
}

constexpr std::int32_t kTextReport = 0;
constexpr std::int32_t kHtmlReport = 1;
constexpr std::int32_t kDetailedReport = 0;
constexpr std::int32_t kMileageReport = 2;

// The report of that type; null stores 112 (no such report, or a type that names none).
IReport* FindReport(IRoute& route, std::int32_t type, std::int32_t kind) {
    IReport* report = route.GetReport(ReportTypeName(type), kind);
    if (!report)
        SetErrorCode(kNotReadyToCalculate);
    return report;
}

// The report's lines, each followed by a line feed.
std::string WholeReport(IReport& report) {
    std::string text;
    std::int32_t lines = report.NumLines();
    for (std::int32_t line = 0; line < lines; ++line) {
        const char* content = report.GetLine(line);
        if (content)
            text += content;
        text += '\n';
    }
    return text;
}

// Copies at most `size` characters up to a terminator and pads the rest of the field with zero bytes.
void CopyField(char* target, const char* source, std::size_t size) {
    std::size_t length = strnlen(source, size);
    std::memcpy(target, source, length);
    std::memset(target + length, 0, size - length);
}

std::string ShowSegment(const TKVSSegment& segment) {
    ApiTraceLog& trace = ApiTraceLog::Get();
    return "{ " + trace.Text(segment.stateAbbrev, 2) + ", " + Int(segment.toll) + ", " +
           ApiTraceLog::Char(segment.dir[0]) + ", " + trace.Text(segment.route, 32) + ", " + Int(segment.miles) + ", " +
           Int(segment.minutes) + ", " + trace.Text(segment.interchange, 32) + " }";
}

std::string ShowLeg(const TKVSLegInfo& leg) {
    return "{ " + ApiTraceLog::Double(leg.legMiles) + ", " + ApiTraceLog::Double(leg.totMiles) + ", " +
           ApiTraceLog::Double(leg.legCost) + ", " + ApiTraceLog::Double(leg.totCost) + ", " +
           ApiTraceLog::Double(leg.legHours) + ", " + ApiTraceLog::Double(leg.totHours) + " }";
}

} // namespace

TKVS_API std::int32_t TKVSGetRpt(std::int32_t tripId, std::int32_t type, char* buffer, std::int32_t length) {
    CallFrame frame("TKVSGetRpt", [&] {
        return Values{Int(tripId), Int(type), ApiTraceLog::Get().Text(buffer, std::max(length, 0)), Int(length)};
    });
    auto leave = [&](std::int32_t result) { return frame.ExitWithText(result, buffer, std::max(length, 0)); };
    return frame.Guard(-1, [&] {
        if (!buffer)
            return leave(frame.Fail(kInvalidPointer, -1));
        if (length <= 0)
            return leave(-1);
        IRoute* route = FindRoute(tripId);
        IReport* report = route ? FindReport(*route, type, kTextReport) : nullptr;
        if (!report)
            return leave(-1);
        return leave(CopyOutputString(WholeReport(*report), buffer, length));
    });
}

TKVS_API std::int32_t TKVSGetRptLine(std::int32_t tripId, std::int32_t type, std::int32_t line, char* buffer,
                                     std::int32_t length) {
    CallFrame frame("TKVSGetRptLine", [&] {
        return Values{Int(tripId), Int(type), Int(line), ApiTraceLog::Get().Text(buffer, std::max(length, 0)),
                      Int(length)};
    });
    auto leave = [&](std::int32_t result) { return frame.ExitWithText(result, buffer, std::max(length, 0)); };
    return frame.Guard(-1, [&] {
        if (!buffer)
            return leave(frame.Fail(kInvalidPointer, -1));
        if (length <= 0)
            return leave(-1);
        IRoute* route = FindRoute(tripId);
        IReport* report = route ? FindReport(*route, type, kTextReport) : nullptr;
        if (!report)
            return leave(-1);
        const char* content = report->GetLine(line);
        if (!content)
            return leave(0);
        return leave(CopyOutputString(content, buffer, length));
    });
}

TKVS_API std::int32_t TKVSNumRptLines(std::int32_t tripId, std::int32_t type) {
    CallFrame frame("TKVSNumRptLines", [&] { return Values{Int(tripId), Int(type)}; });
    return frame.Guard(-1, [&] {
        IRoute* route = FindRoute(tripId);
        if (!route)
            return frame.Exit(-1);
        // The mileage report is asked first: without it no report of the trip counts as ready.
        IReport* mileage = FindReport(*route, kMileageReport, kTextReport);
        if (!mileage)
            return frame.Exit(-1);
        mileage->NumLines();
        IReport* report = FindReport(*route, type, kTextReport);
        return frame.Exit(report ? report->NumLines() : -1);
    });
}

TKVS_API std::int32_t TKVSNumRptBytes(std::int32_t tripId, std::int32_t type) {
    CallFrame frame("TKVSNumRptBytes", [&] { return Values{Int(tripId), Int(type)}; });
    return frame.Guard(-1, [&] {
        IRoute* route = FindRoute(tripId);
        IReport* report = route ? FindReport(*route, type, kTextReport) : nullptr;
        if (!report)
            return frame.Exit(-1);
        std::int32_t bytes = 1;
        std::int32_t lines = report->NumLines();
        for (std::int32_t line = 0; line < lines; ++line)
            bytes += report->LineLength(line) + 1;
        return frame.Exit(bytes);
    });
}

TKVS_API std::int32_t TKVSGetHTMLRpt(std::int32_t tripId, std::int32_t type, char* buffer, std::int32_t length) {
    CallFrame frame("TKVSGetHTMLRpt", [&] {
        return Values{Int(tripId), Int(type), ApiTraceLog::Get().Text(buffer, std::max(length, 0)), Int(length)};
    });
    auto leave = [&](std::int32_t result) { return frame.ExitWithText(result, buffer, std::max(length, 0)); };
    return frame.Guard(-1, [&] {
        if (!buffer)
            return leave(frame.Fail(kInvalidPointer, -1));
        if (length <= 0)
            return leave(-1);
        IRoute* route = FindRoute(tripId);
        IReport* report = route ? FindReport(*route, type, kHtmlReport) : nullptr;
        if (!report)
            return leave(-1);
        const char* html = report->GetHTML();
        if (!html)
            return leave(-1);
        return leave(CopyOutputString(html, buffer, length));
    });
}

TKVS_API std::int32_t TKVSNumHTMLRptBytes(std::int32_t tripId, std::int32_t type) {
    CallFrame frame("TKVSNumHTMLRptBytes", [&] { return Values{Int(tripId), Int(type)}; });
    return frame.Guard(-1, [&] {
        IRoute* route = FindRoute(tripId);
        IReport* report = route ? FindReport(*route, type, kHtmlReport) : nullptr;
        if (!report)
            return frame.Exit(-1);
        const char* html = report->GetHTML();
        return frame.Exit(html ? static_cast<std::int32_t>(std::strlen(html)) + 1 : -1);
    });
}

TKVS_API std::int32_t TKVSGetNumSegments(std::int32_t tripId) {
    CallFrame frame("TKVSGetNumSegments", [&] { return Values{Int(tripId)}; });
    return frame.Guard(-1, [&] {
        IRoute* route = FindRoute(tripId);
        if (!route || !FindReport(*route, kDetailedReport, kTextReport))
            return frame.Exit(-1);
        return frame.Exit(route->NumSegments());
    });
}

TKVS_API std::int32_t TKVSGetSegment(std::int32_t tripId, std::int32_t segment, TKVSSegment* record) {
    CallFrame frame("TKVSGetSegment", [&] { return Values{Int(tripId), Int(segment), ApiTraceLog::Pointer(record)}; });
    return frame.Guard(-1, [&] {
        if (!record)
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        IRoute* route = FindRoute(tripId);
        if (!route || !FindReport(*route, kDetailedReport, kTextReport))
            return frame.Exit(-1);
        if (segment < 0 || segment >= route->NumSegments())
            return frame.Exit(0);
        char engine[kEngineSegmentSize] = {};
        route->GetSegment(segment, engine);
        CopyField(record->stateAbbrev, engine + 0, 2);
        std::memcpy(&record->toll, engine + 3, 4);
        CopyField(record->dir, engine + 7, 2);
        CopyField(record->route, engine + 10, 32);
        std::memcpy(&record->miles, engine + 43, 4);
        std::memcpy(&record->minutes, engine + 47, 4);
        CopyField(record->interchange, engine + 51, 32);
        return frame.ExitShowing(1, frame.Traced() ? ShowSegment(*record) : std::string());
    });
}

TKVS_API std::int32_t TKVSGetLegInfo(std::int32_t tripId, std::int32_t leg, TKVSLegInfo* record) {
    CallFrame frame("TKVSGetLegInfo", [&] { return Values{Int(tripId), Int(leg), ApiTraceLog::Pointer(record)}; });
    return frame.Guard(-1, [&] {
        if (!record)
            return frame.Exit(frame.Fail(kInvalidPointer, -1));
        IRoute* route = FindRoute(tripId);
        if (!route)
            return frame.Exit(-1);
        if (leg < 0 || leg >= route->NumStops() - 1)
            return frame.Exit(-1);
        std::int32_t result = route->GetLegInfo(leg, &record->legMiles);
        return frame.ExitShowing(result, frame.Traced() ? ShowLeg(*record) : std::string());
    });
}
