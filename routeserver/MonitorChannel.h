// The local socket between the routing server library and the engine monitor program: where it lives, who may
// use it, and its frames. A frame is a kind and a byte count (two 32-bit words) and the bytes; every frame is
// answered with one 32-bit value.
#pragma once

#include <cstdint>
#include <string>

namespace tkvs {

enum class MonitorFrame : std::uint32_t {
    Line = 0,   // a text line, terminator included
    Close = 1,  // the library that started the monitor asks it to close
};

// The socket's folder: $XDG_RUNTIME_DIR when it is a folder of the user's own, else /tmp/tkvsen32-<uid>.
std::string MonitorSocketFolder();
// The socket's path in that folder; "TRAKVEL-HALVERN-Engine" names the monitor as its window title did.
std::string MonitorSocketPath();

// Connects to a monitor of the same user; -1 when none listens (or the socket is another user's).
int ConnectMonitor();

// Sends one frame and waits for the answer; false when the monitor is gone or does not answer in time.
bool SendMonitorFrame(int socket, MonitorFrame kind, const void* bytes, std::uint32_t count, std::int32_t& reply);

// Reads one frame (blocking); false at the end of the connection or on a malformed frame.
bool ReadMonitorFrame(int socket, MonitorFrame& kind, std::string& bytes);
[[nodiscard]] bool WriteMonitorReply(int socket, std::int32_t reply);

} // namespace tkvs
