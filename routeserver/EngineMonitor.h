// The connection to the engine monitor program, which shows the library's debug lines and call trace. At most one
// exists, made at start-up when the settings ask for it and released at shut-down.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace tkvs {

class EngineMonitor {
public:
    // Connects to the monitor of this user; when none runs, starts `program` (an argument vector, no shell) and
    // waits until it listens. Answers none when there is still no monitor (a started program keeps running).
    static std::unique_ptr<EngineMonitor> Connect(const std::string& program);
    ~EngineMonitor();
    EngineMonitor(const EngineMonitor&) = delete;
    EngineMonitor& operator=(const EngineMonitor&) = delete;

    // Sends "[<host program>] <text>", cut to 256 bytes; answers the monitor's reply, 0 when it fails.
    std::int32_t Send(const std::string& text);
    // At shut-down: when this library started the program, asks it to close and waits for it to end.
    void CloseStartedMonitor();
    bool Started() const { return started_; }

    // The library's connected monitor (set by start-up), and sends to it.
    static bool Connected();
    static std::int32_t SendLine(const std::string& text);

private:
    EngineMonitor() = default;
    int socket_ = -1;
    bool started_ = false;
    pid_t child_ = -1;
    std::mutex sending_;
};

// The longest line the monitor receives, terminator included.
constexpr std::size_t kMonitorLineBytes = 256;

// Debug text: nothing at debug level 0; otherwise to the monitor, and with `box` above level 10 also in an error
// box titled "TRAKVEL for Halvern".
void DebugText(const std::string& text, bool box);

// The banner sent after the monitor connected at start-up: company, product and version, then the legal notices.
void SendBanner();

} // namespace tkvs
