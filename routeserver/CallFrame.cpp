// The call frame's entry and exit lines and the adapter look-ups.
#include "routeserver/CallFrame.h"

#include "routeserver/DynDll.h"
#include "routeserver/ErrorSlot.h"
#include "routeserver/ServerErrorCode.h"

#include <exception>

namespace tkvs {

CallFrame::CallFrame(std::string_view name) : trace_(ApiTraceLog::Get()), active_(trace_.Active()) {
    if (active_) trace_.Plain('+', name);
}

CallFrame::~CallFrame() {
    // A call left by an exception takes its name off the stack so that later calls are traced again.
    if (active_ && !exited_) trace_.Pop();
}

std::int32_t CallFrame::ExitWithText(std::int32_t result, const char* text, std::int64_t capacity) {
    if (active_) trace_.Exit({ApiTraceLog::Int(result), trace_.Text(text, capacity)});
    exited_ = true;
    return result;
}

void CallFrame::ExitPlain() {
    if (active_) trace_.Plain('-');
    exited_ = true;
}

void CallFrame::NoteException() noexcept {
    try {
        std::string what = "unknown";
        try {
            throw;
        } catch (const std::exception& error) {
            what = error.what();
        } catch (...) {
        }
        if (active_) trace_.Message("Exception '" + what + "'");
    } catch (...) {
    }
}

IRouteEngine* CallFrame::RouteEngine() {
    IRouteEngine* engine = RouteEngineLibrary().GetRouteEngine();
    if (!engine) SetErrorCode(kRouteEngineMissing);
    return engine;
}

IDataServer* CallFrame::DataServer() {
    IDataServer* server = DataServerLibrary().GetDataServer();
    if (!server) SetErrorCode(kDataServerMissing);
    return server;
}

} // namespace tkvs
