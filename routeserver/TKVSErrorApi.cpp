// The library-level functions of the C interface: error code and text, debug level, version text and the small
// text helpers.
#include "routeserver/TKVSApi.h"

#include "routeserver/Anglicize.h"
#include "routeserver/CallFrame.h"
#include "routeserver/EngineMonitor.h"
#include "routeserver/ErrorSlot.h"
#include "routeserver/LibraryGlobals.h"
#include "routeserver/OutputString.h"
#include "routeserver/ServerErrorCode.h"
#include "routeserver/TVersionRsrc.h"

#include <cstring>
#include <string>

using namespace tkvs;
using Values = std::vector<std::string>;

TKVS_API std::int32_t TKVSGetError() {
    CallFrame frame("TKVSGetError");
    return frame.Exit(LoadErrorCode());
}

TKVS_API std::int32_t TKVSGetErrorString(std::int32_t code, char* buffer, std::int32_t length) {
    CallFrame frame("TKVSGetErrorString", [&] {
        return Values{ApiTraceLog::Int(code), ApiTraceLog::Get().Text(buffer, length), ApiTraceLog::Int(length)};
    });
    if (!buffer || length <= 0) return frame.ExitWithText(0, buffer, 0);
    buffer[0] = '\0';
    return frame.Guard(0, [&] {
        CopyOutputString(ErrorText(code), buffer, length);
        return frame.ExitWithText(1, buffer, length);
    });
}

TKVS_API std::int32_t TKVSSetDebug(std::int32_t level) {
    CallFrame frame("TKVSSetDebug", [&] { return Values{ApiTraceLog::Int(level)}; });
    std::int32_t previous = Globals().debugLevel.exchange(level);
    return frame.Guard(previous, [&] {
        if (EngineMonitor::Connected())
            EngineMonitor::SendLine("Debug: New debug level set to " + std::to_string(level));
        return frame.Exit(previous);
    });
}

TKVS_API std::int32_t TKVSGetDebug() {
    CallFrame frame("TKVSGetDebug");
    return frame.Exit(Globals().debugLevel.load());
}

TKVS_API std::int32_t TKVSAbout(const char* name, char* buffer, std::int32_t length) {
    CallFrame frame("TKVSAbout", [&] {
        ApiTraceLog& trace = ApiTraceLog::Get();
        return Values{trace.Text(name), trace.Text(buffer, length), ApiTraceLog::Int(length)};
    });
    if (!name || !*name || !buffer || length <= 0) return frame.ExitWithText(-1, buffer, std::max(length, 0));
    return frame.Guard(-1, [&] {
        TVersionRsrc resource;
        resource.Load(Globals().versionPath);
        std::optional<std::string> value = resource.GetString(name);
        if (!value) return frame.ExitWithText(0, buffer, length);
        return frame.ExitWithText(CopyOutputString(*value, buffer, length), buffer, length);
    });
}

TKVS_API std::int32_t TKVSStrLen(const char* text) {
    CallFrame frame("TKVSStrLen", [&] { return Values{ApiTraceLog::Get().Text(text)}; });
    return frame.Exit(text ? static_cast<std::int32_t>(std::strlen(text)) : 0);
}

TKVS_API std::uint32_t TKVSAnglicize(char* target, const char* source) {
    CallFrame frame("TKVSAnglicize");
    if (!target || !source) {
        SetErrorCode(kInvalidPointer);
        return frame.Exit<std::uint32_t>(0);
    }
    return frame.Guard<std::uint32_t>(0, [&] {
        std::size_t sourceLength = std::strlen(source);
        std::string plain = AnglicizeText(std::string_view(source, sourceLength));
        std::size_t length = std::min(plain.size(), sourceLength);
        std::memcpy(target, plain.data(), length);
        target[length] = '\0';
        return frame.Exit(static_cast<std::uint32_t>(length));
    });
}

TKVS_API std::int32_t TKVSTrafficStatus() {
    CallFrame frame("TKVSTrafficStatus");
    return frame.Exit(-1);
}
