// The engine monitor: a small program that shows, on its standard output, the debug lines and call trace that
// routing server libraries of the same user send it over its local socket, until the library that started it
// asks it to close. Usage: TKVSEN32 [--ready-fd=N] (N: a descriptor to write one byte to once it listens).
#include "routeserver/MonitorChannel.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace tkvs;

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void OnStop(int) { stopRequested = 1; }

// Makes the /tmp fallback folder, private to the user; refuses a folder that someone else owns or can enter.
bool PrepareFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

int Listen(const std::string& path) {
    int existing = ConnectMonitor();
    if (existing >= 0) {  // another monitor already shows this user's lines
        close(existing);
        return -1;
    }
    unlink(path.c_str());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return -1;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 8) != 0) {
        close(listener);
        return -1;
    }
    return listener;
}

bool SameUser(int connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

// Handles one frame of a client; false when the client is gone. Sets `closing` on a close request.
bool Serve(int connection, bool& closing) {
    MonitorFrame kind;
    std::string bytes;
    if (!ReadMonitorFrame(connection, kind, bytes)) return false;
    if (kind == MonitorFrame::Close) {
        closing = true;
        return true;
    }
    std::string line(bytes.c_str(), strnlen(bytes.data(), bytes.size()));
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return WriteMonitorReply(connection, 1);
}

} // namespace

int main(int argc, char** argv) {
    int readyFd = -1;
    for (int index = 1; index < argc; ++index) {
        if (std::strncmp(argv[index], "--ready-fd=", 11) == 0) readyFd = std::atoi(argv[index] + 11);
    }
    std::signal(SIGTERM, OnStop);
    std::signal(SIGINT, OnStop);
    std::signal(SIGPIPE, SIG_IGN);
    std::string path = MonitorSocketPath();
    if (!PrepareFolder(MonitorSocketFolder())) return 1;
    int listener = Listen(path);
    if (listener < 0) return 1;
    std::printf("TRAKVEL/HALVERN Engine\n");
    std::fflush(stdout);
    if (readyFd >= 0) {
        (void)!write(readyFd, "1", 1);
        close(readyFd);
    }
    std::vector<pollfd> watched{{listener, POLLIN, 0}};
    bool closing = false;
    while (!closing && !stopRequested) {
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t at = watched.size(); at-- > 1;) {
            if (!watched[at].revents) continue;
            bool closeNow = false;
            if (!Serve(watched[at].fd, closeNow)) {
                close(watched[at].fd);
                watched.erase(watched.begin() + static_cast<std::ptrdiff_t>(at));
            } else if (closeNow) {
                // Remove the socket before answering, so that the library finds no monitor once it has the answer.
                unlink(path.c_str());
                // The monitor stops either way: a caller whose answer is lost finds the connection ended.
                (void)WriteMonitorReply(watched[at].fd, 1);
                closing = true;
                break;
            }
        }
        if (!closing && (watched[0].revents & POLLIN)) {
            int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0 && SameUser(connection)) {
                watched.push_back({connection, POLLIN, 0});
            } else if (connection >= 0) {
                close(connection);
            }
        }
    }
    if (!closing) unlink(path.c_str());
    return 0;
}
