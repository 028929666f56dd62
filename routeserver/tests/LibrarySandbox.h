// Test support for the routing server library as a host sees it: a private folder with the library (a link),
// settings files and a DLLPath folder, and a forked child process in which the library is loaded with dlopen, so
// that every case starts from a fresh load.
#pragma once

#include "routeserver/TKVSApi.h"

#include <dlfcn.h>
#include <functional>
#include <string>
#include <vector>

namespace tkvs::test {

// Which adapter the DLLPath folder gets.
enum class Adapter { None, Full, NoRouteEngine, NoDataServer, NoXtra };

class LibrarySandbox {
public:
    LibrarySandbox();
    ~LibrarySandbox();
    LibrarySandbox(const LibrarySandbox&) = delete;
    LibrarySandbox& operator=(const LibrarySandbox&) = delete;

    const std::string& Root() const { return root_; }   // the child's current folder
    std::string DllPath() const { return root_ + "/bin"; }
    // Puts the built library into <root>/lib under `fileName` and answers its path.
    std::string InstallLibrary(const std::string& fileName = "libTKVSRV32.so");
    // Writes a file (folders are made); answers its path.
    std::string Write(const std::string& relativePath, const std::string& text);
    std::string Read(const std::string& relativePath) const;
    bool Exists(const std::string& relativePath) const;
    // Fills DLLPath with the trip library (of this version, or an older major one) and the adapter.
    void InstallRouting(Adapter adapter, bool oldTripLibrary = false);
    void InstallMonitorProgram();

    // Runs `body` in a child process with <root> as its current folder, XDG_RUNTIME_DIR=<root>/run and neither
    // TKVSERVE nor TKVWSRV set; answers true when the child reported no failure.
    bool RunInChild(const std::function<void()>& body) const;

private:
    std::string root_;
};

// The library loaded in a child: binds entry points by name.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::string& path) : path_(path), handle_(dlopen(path.c_str(), RTLD_NOW)) {}
    ~LoadedLibrary() { Unload(); }
    bool Loaded() const { return handle_ != nullptr; }
    // Unloads the library; answers whether it is really gone from the process.
    bool Unload();
    template <typename F>
    F* Get(const char* name) const {
        return reinterpret_cast<F*>(dlsym(handle_, name));
    }

private:
    std::string path_;
    void* handle_;
};

// The entry points of the C interface, bound by name as a host binds them.
struct Api {
    explicit Api(const LoadedLibrary& library);
    decltype(&TKVSOpenServer) OpenServer;
    decltype(&TKVSCloseServer) CloseServer;
    decltype(&TKVSIsValid) IsValid;
    decltype(&TKVSSetDefaultRegion) SetDefaultRegion;
    decltype(&TKVSGetDefaultRegion) GetDefaultRegion;
    decltype(&TKVSGetError) GetError;
    decltype(&TKVSGetErrorString) GetErrorString;
    decltype(&TKVSSetDebug) SetDebug;
    decltype(&TKVSGetDebug) GetDebug;
    decltype(&TKVSAbout) About;
    decltype(&TKVSStrLen) StrLen;
    decltype(&TKVSAnglicize) Anglicize;
    decltype(&TKVSTrafficStatus) TrafficStatus;

    // The text of the calling thread's last error.
    std::string LastErrorText() const;
};

// What `action` writes to the standard error stream (where the library's boxes go).
std::string CaptureStandardError(const std::function<void()>& action);

// The lines of a text file without the time prefix check; for trace files.
std::vector<std::string> Lines(const std::string& text);

// The adapter's counts, read from the loaded fake adapter (-1 each when it is not loaded).
struct AdapterCounts {
    int dataServers = -1;
    int routeEngines = -1;
    std::string settingsPath;
    std::string loadFolder;  // the working folder while the adapter was being loaded
};
AdapterCounts ReadAdapterCounts(const std::string& dllPath);

} // namespace tkvs::test
