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
        if (!active_) return;
        std::vector<std::string> values;
        try {
            values = format();
        } catch (...) {
            values.clear();  // the call goes on; only its arguments are not shown
        }
        trace_.Enter(name, values);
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
    // Exit line with the result and one more shown value (a filled record).
    std::int32_t ExitShowing(std::int32_t result, const std::string& shown) {
        if (active_) trace_.Exit({FormatResult(result), shown});
        exited_ = true;
        return result;
    }
    // Exit line of a function without a result: "-name".
    void ExitPlain();

    // Runs `body` and answers its result; an exception from below (the adapter, an allocation) never reaches the
    // host: it is written to the trace and the call answers `failure` with its exit line.
    template <typename T, typename Body>
    T Guard(T failure, Body&& body) noexcept;
    // The same for a function without a result.
    template <typename Body>
    void GuardPlain(Body&& body) noexcept;

    // Stores `code` and answers `failure`.
    template <typename T>
    T Fail(std::int32_t code, T failure);

    // The adapter's route engine; null stores code 127.
    IRouteEngine* RouteEngine();
    // The adapter's data server; null stores code 128.
    IDataServer* DataServer();

private:
    // Writes "#Exception '<what>'" for the exception being handled.
    void NoteException() noexcept;
    static std::string FormatResult(std::int64_t value) { return ApiTraceLog::Int(value); }
    ApiTraceLog& trace_;
    bool active_;
    bool exited_ = false;
};

void SetErrorCode(std::int32_t code);

template <typename T, typename Body>
T CallFrame::Guard(T failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        NoteException();
    }
    try {
        return Exit(failure);
    } catch (...) {
        return failure;
    }
}

template <typename Body>
void CallFrame::GuardPlain(Body&& body) noexcept {
    try {
        body();
        return;
    } catch (...) {
        NoteException();
    }
    try {
        ExitPlain();
    } catch (...) {
    }
}

template <typename T>
T CallFrame::Fail(std::int32_t code, T failure) {
    SetErrorCode(code);
    return failure;
}

} // namespace tkvs
