// The monitor socket: a stream socket in a folder only the user can enter, checked for its owner on both ends.
#include "routeserver/MonitorChannel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tkvs {
namespace {

constexpr std::uint32_t kLongestFrame = 1u << 20;
constexpr int kAnswerTimeoutMs = 5000;

bool OwnFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

bool WriteAll(int socket, const void* bytes, std::size_t count) {
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t written = send(socket, at, count, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads exactly `count` bytes; with a time limit when `timeoutMs` >= 0.
bool ReadAll(int socket, void* bytes, std::size_t count, int timeoutMs) {
    char* at = static_cast<char*>(bytes);
    while (count > 0) {
        if (timeoutMs >= 0) {
            pollfd wait{socket, POLLIN, 0};
            int ready = poll(&wait, 1, timeoutMs);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
        }
        ssize_t got = recv(socket, at, count, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

std::string MonitorSocketFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && OwnFolder(runtime))
        return runtime;
    return "/tmp/tkvsen32-" + std::to_string(getuid());
}

std::string MonitorSocketPath() { return MonitorSocketFolder() + "/TRAKVEL-HALVERN-Engine"; }

int ConnectMonitor() {
    std::string folder = MonitorSocketFolder();
    std::string path = MonitorSocketPath();
    struct stat info {};
    if (!OwnFolder(folder) || lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid())
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return -1;
    if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(socket);
        return -1;
    }
    return socket;
}

bool SendMonitorFrame(int socket, MonitorFrame kind, const void* bytes, std::uint32_t count, std::int32_t& reply) {
    reply = 0;
    std::uint32_t header[2] = {static_cast<std::uint32_t>(kind), count};
    if (!WriteAll(socket, header, sizeof header) || !WriteAll(socket, bytes, count)) return false;
    return ReadAll(socket, &reply, sizeof reply, kAnswerTimeoutMs);
}

bool ReadMonitorFrame(int socket, MonitorFrame& kind, std::string& bytes) {
    std::uint32_t header[2];
    if (!ReadAll(socket, header, sizeof header, -1) || header[1] > kLongestFrame) return false;
    kind = static_cast<MonitorFrame>(header[0]);
    bytes.assign(header[1], '\0');
    return ReadAll(socket, bytes.data(), bytes.size(), kAnswerTimeoutMs);
}

bool WriteMonitorReply(int socket, std::int32_t reply) { return WriteAll(socket, &reply, sizeof reply); }

} // namespace tkvs
