// The library's constructor and destructor and the steps of start-up and shut-down.
#include "routeserver/LibraryStartup.h"

#include "routeserver/ApiTraceLog.h"
#include "routeserver/EngineMonitor.h"
#include "routeserver/LibraryGlobals.h"
#include "routeserver/PathRoutines.h"
#include "routeserver/SettingsFile.h"
#include "routeserver/TKVSApi.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <exception>
#include <sys/stat.h>
#include <typeinfo>

namespace tkvs {
namespace {

std::terminate_handler previousTerminate = nullptr;

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string ThisLibraryPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LocateIniFile), &info) == 0 || !info.dli_fname) return {};
    return info.dli_fname;
}

std::string About(const char* name) {
    std::string value(260, '\0');
    std::int32_t length = TKVSAbout(name, value.data(), static_cast<std::int32_t>(value.size()));
    value.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return value;
}

// An exception that nothing caught: tell the monitor, then end the process. The handler knows neither the
// exception nor where it was thrown, so the line's places for them stay empty.
[[noreturn]] void UnexpectedException() {
    EngineMonitor::SendLine(std::string("Exception '") + "' thrown in file '" + "' at line " +
                            " in the TKVSERVE DLL.");
    std::abort();
}

} // namespace

bool LocateIniFile() {
    LibraryGlobals& globals = Globals();
    const std::string name = SettingsFileName(globals.variant);
    std::vector<std::string> candidates;
    candidates.push_back(WithTrailingSeparator(CurrentFolder()) + name);
    if (const char* folder = std::getenv(SettingsVariable(globals.variant)); folder && *folder) {
        std::string path = folder;
        if (path.back() != '/') path += '/';
        candidates.push_back(path + name);
    }
    candidates.push_back(FolderOf(globals.libraryPath) + name);
    candidates.push_back("/etc/" + name);
    for (const auto& candidate : candidates) {
        if (FileExists(candidate)) {
            globals.settingsPath = candidate;
            return true;
        }
    }
    globals.settingsPath = name;
    return false;
}

bool LibraryStartup() {
    LibraryGlobals& globals = Globals();
    globals.libraryPath = ThisLibraryPath();
    if (globals.libraryPath.empty()) return false;
    globals.versionPath = globals.libraryPath;
    globals.hostPath = HostProgramPath();
    std::string fileName = FileNameOf(globals.libraryPath);
    std::transform(fileName.begin(), fileName.end(), fileName.begin(), [](unsigned char c) { return std::toupper(c); });
    globals.variant = fileName.find("TKVWSRV") != std::string::npos;

    if (!LocateIniFile()) {
        std::fprintf(stderr, "%s: The INI file was not found (%s)\n", globals.libraryPath.c_str(),
                     globals.settingsPath.c_str());
        return false;
    }
    const std::string& settings = globals.settingsPath;
    globals.dllPath = ReadProfileString(settings, "Default", "DLLPath", "");
    if (int level = ReadProfileInt(settings, "Engine", "DebugLevel", 0); level > 0) globals.debugLevel = level;
    if (ReadProfileInt(settings, "Engine", "ShowEngine", 0) == 1) {
        globals.monitor = EngineMonitor::Connect(WithTrailingSeparator(globals.dllPath) + "TKVSEN32");
        if (globals.monitor) SendBanner();
    }
    ApiTraceLog& trace = ApiTraceLog::Get();
    if (ReadProfileInt(settings, "Logging", "Enable", 0) == 1) {
        std::string version = About("ProductName") + " " + About("ProductVersion");
        trace.ReadSettings(settings);
        trace.Open();
        if (trace.Active()) {
            trace.Message("Version: " + version);
            trace.Message("Module: " + globals.hostPath);
            trace.Message("Vantro DLL: " + globals.libraryPath);
            trace.Message("INI File: " + settings);
            trace.Message("DLLPath: " + globals.dllPath);
        }
    }
    DebugText("Startup: Active INI file name = " + settings, true);
    if (globals.debugLevel.load() != 0 && globals.monitor) EngineMonitor::SendLine("Loading....  " + globals.libraryPath);
    previousTerminate = std::set_terminate(UnexpectedException);
    globals.started = true;
    return true;
}

void LibraryShutdown() {
    LibraryGlobals& globals = Globals();
    // The handler lives in this library: give the process its own back before the code goes away.
    if (globals.started && std::get_terminate() == UnexpectedException) std::set_terminate(previousTerminate);
    if (globals.monitor && globals.monitor->Started()) globals.monitor->CloseStartedMonitor();
    globals.monitor.reset();
    ApiTraceLog& trace = ApiTraceLog::Get();
    if (trace.Active()) trace.Close();
    DestroyTraceLog();
}

} // namespace tkvs
