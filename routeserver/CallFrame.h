// The frame of every exported function: the entry line, the exit line, the route engine and data server of the
// adapter, and failures stored in the calling thread's error slot. Arguments are formatted only while the trace
// is active.
#pragma once

#include "routeserver/AdapterInterfaces.h"
#include "routeserver/ApiTraceLog.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tkvs {

class CallFrame {
public:
    // Entry without shown arguments: a plain "+name" line at any depth.
    explicit CallFrame(std::string_view name);
    // Entry with arguments: `format` gives the shown values; the line is written for the outermost call only.
    template <typename Format>
    CallFrame(std::string_view name, Format&& format) : trace_(ApiTraceLog::Get()), active_(trace_.Active()) {
        if (active_) trace_.Enter(name, format());
    }
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;
    ~CallFrame();

    bool Traced() const { return active_; }
    ApiTraceLog& Trace() const { return trace_; }

    // Exit line with one value; answers `result`.
    template <typename T>
    T Exit(T result) {
        if (active_) trace_.Exit({FormatResult(result)});
        exited_ = true;
        return result;
    }
    // Exit line with the result and the filled text buffer (of `capacity` characters when known).
    std::int32_t ExitWithText(std::int32_t result, const char* text, std::int64_t capacity = -1);
    // Exit line of a function without a result: "-name".
    void ExitPlain();

    // Stores `code` and answers `failure`.
    template <typename T>
    T Fail(std::int32_t code, T failure);

    // The adapter's route engine; null stores code 127.
    IRouteEngine* RouteEngine();
    // The adapter's data server; null stores code 128.
    IDataServer* DataServer();

private:
    static std::string FormatResult(std::int64_t value) { return ApiTraceLog::Int(value); }
    ApiTraceLog& trace_;
    bool active_;
    bool exited_ = false;
};

void SetErrorCode(std::int32_t code);

template <typename T>
T CallFrame::Fail(std::int32_t code, T failure) {
    SetErrorCode(code);
    return failure;
}

} // namespace tkvs
