// Library globals and the framework's globals object.
#include "routeserver/LibraryGlobals.h"

#include "routeserver/EngineMonitor.h"
#include "routeserver/TVersionRsrc.h"

#include <cctype>

namespace tkvs {

LibraryGlobals& Globals() {
    static LibraryGlobals globals;  // a plain static of this library: unloaded with it
    return globals;
}

const char* SettingsFileName(bool variant) { return variant ? "tkvwsrv.ini" : "tkvserve.ini"; }
const char* SettingsVariable(bool variant) { return variant ? "TKVWSRV" : "TKVSERVE"; }

std::string ParseVersion(const std::string& text, std::int16_t& major, std::int16_t& minor, std::int16_t& build) {
    std::int16_t* parts[] = {&major, &minor, &build};
    for (auto* part : parts) *part = -1;
    std::size_t at = 0;
    for (int index = 0; index < 3; ++index) {
        if (index > 0) {
            if (at >= text.size() || text[at] != '.') break;
            if (at + 1 >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at + 1]))) break;
            ++at;
        }
        if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) break;
        int value = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            value = std::min(value * 10 + (text[at++] - '0'), 32767);
        *parts[index] = static_cast<std::int16_t>(value);
    }
    return text.substr(at);
}

int TTKVSGlobals::Version(std::int16_t* major, std::int16_t* minor, std::int16_t* build) const {
    if (!major || !minor || !build) return -1;
    TVersionRsrc resource;
    resource.Load(Globals().versionPath);
    ParseVersion(resource.GetString("ProductVersion").value_or(""), *major, *minor, *build);
    return 0;
}

TTKVSGlobals& TTKVSGlobals::Instance() {
    static TTKVSGlobals instance;
    return instance;
}

} // namespace tkvs
