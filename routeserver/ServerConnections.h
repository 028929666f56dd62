// Server connections and the loading of the adapter library: the list of open connections, and the steps of the
// first open (adapter, versions, default region, option flags).
#pragma once

#include <cstdint>
#include <mutex>
#include <sys/types.h>

namespace tkvs {

constexpr std::int16_t kServerId = 10000;

// One open connection, newest first in the list.
struct ServerConnection {
    pid_t process;
    std::int16_t serverId;
};

// Holds the connection list, the adapter's loading and the data server's default region for one caller at a
// time: hosts must not overlap opens and closes, but a host that does must not corrupt the library.
std::unique_lock<std::recursive_mutex> LockServers();

// The newest connection with this id, or null (id 0 gives null at once; a connection of another process met
// first ends the walk).
const ServerConnection* FindServerNode(std::int16_t serverId);
int ConnectionCount();
void AddConnection(std::int16_t serverId);
// Removes the newest connection with this id (which FindServerNode answered).
void RemoveConnection(std::int16_t serverId);

// Loads and binds the adapter from DLLPath: true, false when the versions do not match; throws the error code
// (137, 129, 127, 128) as an integer otherwise.
bool LoadAdapterLibrary();
// True when this library's major "FileVersion" and that of the trip library in DLLPath are equal and not 0;
// otherwise shows why in a box.
bool CheckLibraryVersions();
// 1 when the default region is ready, 0 when not (code 125), -1 when there is no data server.
int LoadDefaultRegion();
// Sets the [Options] flags that say "true" (any letter case); flags are never cleared.
void ReadOptionFlags();

} // namespace tkvs
