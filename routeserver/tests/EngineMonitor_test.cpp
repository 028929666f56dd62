// The engine monitor as a host sees it: the library starts the monitor program from DLLPath, sends it the banner,
// its debug text and the call trace, and closes it when the library unloads; a monitor that already runs is used
// and left running; without one the library starts all the same.
#include "routeserver/tests/LibrarySandbox.h"

#include <gtest/gtest.h>

#include <climits>
#include <exception>
#include <stdexcept>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tkvs::test;

namespace {

std::string HostPath() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
}

// Every monitor line starts with the host program's path, cut to 79 characters, in brackets.
std::string HostPrefix() { return "[" + HostPath().substr(0, 79) + "] "; }

// A line as the monitor shows it: the prefix and the text, the whole cut to 256 bytes.
std::string MonitorLine(const std::string& text) { return (HostPrefix() + text).substr(0, 256); }

std::string MonitorSocket(const LibrarySandbox& sandbox) { return "run/TRAKVEL-HALVERN-Engine"; }

// Starts the monitor program as a user would, its output into `outputFile`; waits until it listens.
pid_t StartMonitorByHand(const LibrarySandbox& sandbox, const std::string& outputFile) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(ready[1], 3);
        setenv("XDG_RUNTIME_DIR", (sandbox.Root() + "/run").c_str(), 1);
        execl(TKVS_MONITOR_FILE, TKVS_MONITOR_FILE, "--ready-fd=3", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    char byte;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    return child;
}

} // namespace

TEST(EngineMonitor, StartedMonitorGetsBannerDebugTextAndTraceAndClosesAtUnload) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    sandbox.InstallMonitorProgram();
    std::string settings = sandbox.Write(
        "tkvserve.ini", "[Default]\nDLLPath=" + sandbox.DllPath() +
                            "\n[Engine]\nShowEngine=1\nDebugLevel=1\n[Logging]\nEnable=1\nDisplayTime=1\nFile=" +
                            sandbox.Root() + "/trace.log\n");
    std::string output = sandbox.Root() + "/monitor.out";
    EXPECT_TRUE(sandbox.RunInChild([&] {
        // The monitor inherits the host's standard output: point it at a file while the library starts it.
        int saved = dup(1);
        int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 1);
        LoadedLibrary loaded(library);
        dup2(saved, 1);
        ASSERT_TRUE(sandbox.Exists(MonitorSocket(sandbox)));
        Api api(loaded);
        api.GetDebug();
        api.SetDebug(3);
        EXPECT_TRUE(loaded.Unload());
        EXPECT_FALSE(sandbox.Exists(MonitorSocket(sandbox))) << "the monitor closed";
    }));
    std::string host = HostPrefix();
    std::vector<std::string> expected = {
        "TRAKVEL/HALVERN Engine",
        host + "Halvern's TRAKVEL " TKVS_PRODUCT_VERSION,
        host + "Copyright (C) Halvern. All rights reserved.",
        host + "TRAKVEL is a trademark of Halvern.",
        host + "#Version: TRAKVEL " TKVS_PRODUCT_VERSION,
        // The trace names the whole path of the host program; only the monitor's prefix is cut.
        MonitorLine("#Module: " + HostPath()),
        host + "#Vantro DLL: " + library,
        host + "#INI File: " + settings,
        host + "#DLLPath: " + sandbox.DllPath(),
        host + "Startup: Active INI file name = " + settings,
        host + "Loading....  " + library,
        host + "+TKVSGetDebug",
        host + "-TKVSGetDebug ( 1 )",
        host + "+TKVSSetDebug ( 3 )",
        host + "Debug: New debug level set to 3",
        host + "-TKVSSetDebug ( 1 )",
    };
    EXPECT_EQ(Lines(sandbox.Read("monitor.out")), expected);
}

TEST(EngineMonitor, RunningMonitorIsUsedAndLeftRunning) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    sandbox.Write("tkvserve.ini", "[Default]\nDLLPath=" + sandbox.DllPath() +
                                      "\n[Engine]\nShowEngine=1\n[Logging]\nEnable=1\nMaxStrLen=400\n");
    pid_t monitor = StartMonitorByHand(sandbox, sandbox.Root() + "/monitor.out");
    std::string longText(300, 'x');
    EXPECT_TRUE(sandbox.RunInChild([&] {
        LoadedLibrary loaded(library);
        Api api(loaded);
        api.StrLen(longText.c_str());
        EXPECT_TRUE(loaded.Unload());
    }));
    EXPECT_TRUE(sandbox.Exists(MonitorSocket(sandbox))) << "a monitor the library did not start stays";
    EXPECT_EQ(waitpid(monitor, nullptr, WNOHANG), 0);
    kill(monitor, SIGTERM);
    waitpid(monitor, nullptr, 0);
    std::vector<std::string> lines = Lines(sandbox.Read("monitor.out"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], HostPrefix() + "Halvern's TRAKVEL " TKVS_PRODUCT_VERSION);
    auto cut = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("+TKVSStrLen") != std::string::npos; });
    ASSERT_NE(cut, lines.end());
    EXPECT_EQ(cut->size(), 256u) << "a long line arrives cut to 256 bytes";
}

TEST(EngineMonitor, WithoutMonitorProgramTheLibraryStartsAllTheSame) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    sandbox.Write("tkvserve.ini", "[Default]\nDLLPath=" + sandbox.DllPath() + "\n[Engine]\nShowEngine=1\n");
    EXPECT_TRUE(sandbox.RunInChild([&] {
        LoadedLibrary loaded(library);
        Api api(loaded);
        EXPECT_EQ(api.SetDebug(2), 0);
        EXPECT_FALSE(sandbox.Exists(MonitorSocket(sandbox)));
    }));
}

TEST(EngineMonitor, AnExceptionNothingCaughtIsReportedBeforeTheProcessEnds) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    sandbox.Write("tkvserve.ini", "[Default]\nDLLPath=" + sandbox.DllPath() + "\n[Engine]\nShowEngine=1\n");
    pid_t monitor = StartMonitorByHand(sandbox, sandbox.Root() + "/monitor.out");
    EXPECT_TRUE(sandbox.RunInChild([&] {
        pid_t host = fork();
        if (host == 0) {
            LoadedLibrary loaded(library);
            try {
                throw std::runtime_error("disk gone");
            } catch (...) {
                std::terminate();  // as an exception that leaves a thread's outermost frame
            }
        }
        int status = 0;
        waitpid(host, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "the handler ends the process";
    }));
    kill(monitor, SIGTERM);
    waitpid(monitor, nullptr, 0);
    std::vector<std::string> lines = Lines(sandbox.Read("monitor.out"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), HostPrefix() + "Exception '' thrown in file '' at line  in the TKVSERVE DLL.");
}
