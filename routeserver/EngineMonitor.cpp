// Connecting, starting and closing the monitor program, and the library's debug text.
#include "routeserver/EngineMonitor.h"

#include "routeserver/LibraryGlobals.h"
#include "routeserver/MessageBoxes.h"
#include "routeserver/MonitorChannel.h"
#include "routeserver/TVersionRsrc.h"
#include "routeserver/TKVSApi.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tkvs {
namespace {

constexpr int kStartTimeoutMs = 10000;

// Starts the monitor with a pipe on its descriptor 3 that it writes to once it listens; waits for that (or for
// the pipe to close, or the time-out). Answers the child's process id, -1 when it could not be started.
pid_t StartMonitor(const std::string& program) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::string readyArg = "--ready-fd=3";
    char* argv[] = {const_cast<char*>(program.c_str()), readyArg.data(), nullptr};
    pid_t child = -1;
    int failed = posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ready[1]);
    if (failed != 0) {
        close(ready[0]);
        return -1;
    }
    pollfd wait{ready[0], POLLIN, 0};
    while (poll(&wait, 1, kStartTimeoutMs) < 0 && errno == EINTR) {
    }
    close(ready[0]);
    return child;
}

} // namespace

std::unique_ptr<EngineMonitor> EngineMonitor::Connect(const std::string& program) {
    std::unique_ptr<EngineMonitor> monitor(new EngineMonitor);
    monitor->socket_ = ConnectMonitor();
    if (monitor->socket_ < 0) {
        monitor->child_ = StartMonitor(program);
        if (monitor->child_ < 0) return nullptr;
        monitor->started_ = true;
        monitor->socket_ = ConnectMonitor();
    }
    if (monitor->socket_ < 0) {
        monitor->child_ = -1;  // the started program keeps running; this library no longer knows it
        return nullptr;
    }
    return monitor;
}

EngineMonitor::~EngineMonitor() {
    if (socket_ >= 0) close(socket_);
}

std::int32_t EngineMonitor::Send(const std::string& text) {
    std::string host = Globals().hostPath.substr(0, 79);
    std::string line = "[" + host + "] " + text;
    line.push_back('\0');
    if (line.size() > kMonitorLineBytes) line.resize(kMonitorLineBytes);  // cut, then without the terminator
    std::lock_guard hold(sending_);
    std::int32_t reply = 0;
    if (socket_ < 0 || !SendMonitorFrame(socket_, MonitorFrame::Line, line.data(),
                                         static_cast<std::uint32_t>(line.size()), reply))
        return 0;
    return reply;
}

void EngineMonitor::CloseStartedMonitor() {
    if (!started_ || socket_ < 0) return;
    std::int32_t reply = 0;
    {
        std::lock_guard hold(sending_);
        SendMonitorFrame(socket_, MonitorFrame::Close, "", 0, reply);
    }
    // The monitor answers the close request and ends; collect it so that no zombie stays behind.
    if (child_ > 0) {
        for (int tries = 0; tries < 200; ++tries) {
            pid_t done = waitpid(child_, nullptr, WNOHANG);
            if (done == child_ || (done < 0 && errno == ECHILD)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

bool EngineMonitor::Connected() { return Globals().monitor != nullptr; }

std::int32_t EngineMonitor::SendLine(const std::string& text) {
    EngineMonitor* monitor = Globals().monitor.get();
    return monitor ? monitor->Send(text) : 0;
}

void DebugText(const std::string& text, bool box) {
    int level = Globals().debugLevel.load();
    if (level == 0) return;
    EngineMonitor::SendLine(text);
    if (box && level > 10) ShowLibraryBox("TRAKVEL for Halvern", text);
}

void SendBanner() {
    auto about = [](const char* name) {
        std::string value(260, '\0');
        std::int32_t length = TKVSAbout(name, value.data(), static_cast<std::int32_t>(value.size()));
        value.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
        return value;
    };
    std::string banner = about("CompanyName");
    if (std::string product = about("ProductName"); !product.empty()) {
        if (!banner.empty()) banner += "'s ";
        banner += product;
    }
    if (std::string version = about("ProductVersion"); !version.empty()) {
        if (!banner.empty()) banner += " ";
        banner += version;
    }
    EngineMonitor::SendLine(banner);
    TVersionRsrc resource;
    resource.Load(Globals().libraryPath);
    int legal = 0;
    for (const auto& [name, value] : resource.Entries()) {
        if (name.rfind("Legal", 0) == 0 && legal++ < 2) EngineMonitor::SendLine(value);
    }
}

} // namespace tkvs
