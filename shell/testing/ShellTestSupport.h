// Fixtures for the shell's tests: private temporary folders, stand-ins for the database and window layers, and
// access to the call log of the stand-in routing server library.
#pragma once

#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "shell/DV_AppServices.h"
#include "shell/DV_Settings.h"
#include "testsupport/TestFiles.h"

namespace shelltest {

// The one Qt application object of a test program, made on first use (event loops, sockets, processes).
inline void EnsureCoreApplication()
{
    static int argc = 1;
    static char name[] = "shell_qt_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// A folder of its own under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dervane-shell-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path() const { return path_.string(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

    // Writes text to name (folders made as needed) and returns the file's path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const auto path = path_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path) { return testsupport::ReadAll(path); }

// The folder of one variant of the stand-in routing server library ("full", "no_lookup", ...).
inline std::string DoubleFolder(const std::string& variant)
{
    return std::string(TKVS_DOUBLE_DIR) + "/" + variant;
}

// The calls a loaded stand-in library has seen, one line each, and a way to clear them.
inline std::string DoubleLog(const std::string& variant, const std::string& file = "libTKVSRV32.so")
{
    void* module = ::dlopen((DoubleFolder(variant) + "/" + file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr) {
        return "(not loaded)";
    }
    auto log = reinterpret_cast<const char* (*)()>(::dlsym(module, "TKVSDoubleLog"));
    std::string text = log();
    ::dlclose(module);
    return text;
}

inline void ResetDouble(const std::string& variant, const std::string& file = "libTKVSRV32.so")
{
    void* module = ::dlopen((DoubleFolder(variant) + "/" + file).c_str(), RTLD_NOW);
    if (module != nullptr) {
        reinterpret_cast<void (*)()>(::dlsym(module, "TKVSDoubleReset"))();
        // Left open on purpose: like the program, the tests keep the library loaded.
    }
}

class FakeDatabase : public DV_AppDatabase {
public:
    void Configure(const DV_Settings& settings) override
    {
        configured = true;
        configuredFile = settings.databaseFile;
    }
    bool Open() override
    {
        opened = openSucceeds;
        return openSucceeds;
    }
    void Close() override { closed = true; }
    DV_VersionRead ReadProductVersion(std::string& v) override
    {
        v = version;
        return read;
    }

    bool HasActiveUnit() override { return activeUnit; }

    bool activeUnit = false;
    bool openSucceeds = true;
    DV_VersionRead read = DV_VersionRead::Ok;
    std::string version = "16.3";
    bool configured = false;
    bool opened = false;
    bool closed = false;
    std::string configuredFile;
};

// Records what start-up asked of the windows, on a clock that moves only when the test says so.
class FakeWindows : public DV_AppWindows {
public:
    void ShowSplash() override { events.push_back("splash"); }
    void CloseSplash() override { events.push_back("close splash"); }
    void BuildMainWindow(DV_Application&) override { events.push_back("main window"); }
    int RunMessageLoop(const std::function<bool()>& canClose) override
    {
        events.push_back("loop");
        closeAnswer = canClose();
        return 0;
    }
    bool MainWindowCanClose() override { return windowCanClose; }
    Clock::time_point Now() override { return now; }
    void Wait(Clock::duration d) override
    {
        waited += d;
        now += d;
    }

    std::vector<std::string> events;
    Clock::time_point now{};
    Clock::duration waited{};
    bool windowCanClose = true;
    bool closeAnswer = false;
};

} // namespace shelltest
