// TKVSOpenServer, TKVSCloseServer, TKVSIsValid and the default region of the data server.
#include "routeserver/TKVSApi.h"

#include "routeserver/CallFrame.h"
#include "routeserver/DynDll.h"
#include "routeserver/EngineMonitor.h"
#include "routeserver/ErrorSlot.h"
#include "routeserver/LibraryGlobals.h"
#include "routeserver/LookupResultRegistry.h"
#include "routeserver/OutputString.h"
#include "routeserver/ServerConnections.h"
#include "routeserver/ServerErrorCode.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace tkvs;
using Values = std::vector<std::string>;

TKVS_API std::int16_t TKVSOpenServer(std::intptr_t first, std::intptr_t second) {
    CallFrame frame("TKVSOpenServer", [&] {
        return Values{ApiTraceLog::Hex8(static_cast<std::uintptr_t>(first)),
                      ApiTraceLog::Hex8(static_cast<std::uintptr_t>(second))};
    });
    if (!Globals().started) {
        // The library found no settings file at load; it stays loaded but opens nothing.
        AllocateErrorSlot();
        StoreErrorCode(kIniFileNotFound);
        return frame.Exit<std::int16_t>(0);
    }
    // Anything the adapter throws that the steps below do not name ends here: never through the C boundary.
    return frame.Guard<std::int16_t>(0, [&] {
        auto hold = LockServers();
        bool firstOpen = ConnectionCount() == 0;
        try {
            AllocateErrorSlot();
            if (!LoadAdapterLibrary()) {
                SetErrorCode(kNoError);
                return frame.Exit<std::int16_t>(0);
            }
            DataServerLibrary().InitDataServer(TTKVSGlobals::Instance().Text().c_str());
            if (firstOpen) StoreErrorCode(kNoError);
            RouteEngineLibrary().InitRouteEngine();
        } catch (int code) {
            SetErrorCode(code);
            return frame.Exit<std::int16_t>(0);
        } catch (...) {
            SetErrorCode(kNoError);
            return frame.Exit<std::int16_t>(0);
        }
        if (firstOpen && LoadDefaultRegion() == 0) return frame.Exit<std::int16_t>(0);
        AddConnection(kServerId);
        return frame.Exit(kServerId);
    });
}

TKVS_API std::int32_t TKVSCloseServer(std::int16_t serverId) {
    CallFrame frame("TKVSCloseServer", [&] { return Values{ApiTraceLog::Int(serverId)}; });
    try {
        auto hold = LockServers();
        const ServerConnection* node = FindServerNode(serverId);
        if (!node || node->process != getpid()) return frame.Exit(0);
        RemoveConnection(serverId);
        if (ConnectionCount() == 0) {
            if (Globals().debugLevel.load() != 0 && EngineMonitor::Connected())
                EngineMonitor::SendLine("Shutdown: Unloading TRAKVEL latlong database.");
            FreeErrorSlot();
            // The kept lookups are the adapter's objects: they go before the adapter may be unloaded.
            LookupResultRegistry::Get().Clear();
        }
        RtEngineDll& engine = RouteEngineLibrary();
        if (engine.IsLoaded()) {
            engine.CloseRouteEngine();
            if (!engine.GetRouteEngine()) engine.Unload();
        }
        DataServerDll& data = DataServerLibrary();
        if (data.IsLoaded()) {
            data.CloseDataServer();
            if (!data.GetDataServer()) data.Unload();
        }
    } catch (...) {
        SetErrorCode(kErrorClosingServer);
        return frame.Exit(0);
    }
    return frame.Exit(1);
}

TKVS_API std::int32_t TKVSIsValid(std::int16_t serverId) {
    CallFrame frame("TKVSIsValid", [&] { return Values{ApiTraceLog::Int(serverId)}; });
    return frame.Guard(0, [&] {
        auto hold = LockServers();
        return frame.Exit(FindServerNode(serverId) ? 1 : 0);
    });
}

TKVS_API std::int32_t TKVSSetDefaultRegion(const char* name) {
    CallFrame frame("TKVSSetDefaultRegion", [&] { return Values{ApiTraceLog::Get().Text(name)}; });
    return frame.Guard(-1, [&] {
        auto hold = LockServers();
        IDataServer* server = DataServerLibrary().GetDataServer();
        if (!name || !*name || !server) return frame.Exit(-1);
        const char* current = server->GetDefaultRegion();
        std::string previous = std::string(current ? current : "").substr(0, 31);
        server->SetDefaultRegion(name);
        if (!server->IsRegionReady()) {
            server->SetDefaultRegion(previous.c_str());
            return frame.Exit(-1);
        }
        return frame.Exit(0);
    });
}

TKVS_API std::int32_t TKVSGetDefaultRegion(std::int16_t length, char* buffer) {
    CallFrame frame("TKVSGetDefaultRegion", [&] {
        return Values{ApiTraceLog::Int(length), ApiTraceLog::Get().Text(buffer, std::max<std::int16_t>(length, 0))};
    });
    return frame.Guard(-1, [&] {
        auto hold = LockServers();
        IDataServer* server = DataServerLibrary().GetDataServer();
        if (!buffer || length <= 0 || !server) return frame.ExitWithText(-1, buffer, std::max<std::int16_t>(length, 0));
        const char* region = server->GetDefaultRegion();
        CopyOutputString(region ? region : "", buffer, length);
        return frame.ExitWithText(0, buffer, length);
    });
}
