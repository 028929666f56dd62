// The sandbox folder, the fork that runs each case, and the binding helpers.
#include "routeserver/tests/LibrarySandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tkvs::test {

LibrarySandbox::LibrarySandbox() {
    std::string pattern = (fs::temp_directory_path() / "tkvs-test-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    fs::create_directories(root_ + "/run");
    fs::permissions(root_ + "/run", fs::perms::owner_all, fs::perm_options::replace);
}

LibrarySandbox::~LibrarySandbox() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string LibrarySandbox::InstallLibrary(const std::string& fileName) {
    fs::create_directories(root_ + "/lib");
    std::string target = root_ + "/lib/" + fileName;
    // A link is enough: the library knows itself by the name it was loaded under.
    fs::create_symlink(TKVS_LIBRARY_FILE, target);
    return target;
}

std::string LibrarySandbox::Write(const std::string& relativePath, const std::string& text) {
    fs::path path = fs::path(root_) / relativePath;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path.string();
}

std::string LibrarySandbox::Read(const std::string& relativePath) const {
    std::ifstream file(fs::path(root_) / relativePath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool LibrarySandbox::Exists(const std::string& relativePath) const { return fs::exists(fs::path(root_) / relativePath); }

void LibrarySandbox::InstallRouting(Adapter adapter, bool oldTripLibrary) {
    fs::create_directories(DllPath());
    fs::create_symlink(oldTripLibrary ? TKVS_OLD_TRIP_FILE : TKVS_TRIP_FILE, DllPath() + "/libquorv_trip.so");
    const char* file = nullptr;
    switch (adapter) {
    case Adapter::None: return;
    case Adapter::Full: file = TKVS_ADAPTER_FILE; break;
    case Adapter::NoRouteEngine: file = TKVS_ADAPTER_NO_ENGINE_FILE; break;
    case Adapter::NoDataServer: file = TKVS_ADAPTER_NO_DATA_FILE; break;
    case Adapter::NoXtra: file = TKVS_ADAPTER_NO_XTRA_FILE; break;
    }
    fs::create_symlink(file, DllPath() + "/libquorv_TKVSkInt.so");
}

void LibrarySandbox::InstallMonitorProgram() {
    fs::create_directories(DllPath());
    fs::create_symlink(TKVS_MONITOR_FILE, DllPath() + "/TKVSEN32");
}

bool LibrarySandbox::RunInChild(const std::function<void()>& body) const {
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        alarm(60);  // a case that hangs ends instead of blocking the run
        if (chdir(root_.c_str()) != 0) _exit(2);
        unsetenv("TKVSERVE");
        unsetenv("TKVWSRV");
        setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool LoadedLibrary::Unload() {
    if (!handle_) return true;
    dlclose(handle_);
    handle_ = nullptr;
    void* again = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (again) dlclose(again);
    return again == nullptr;
}

namespace {
template <typename Pointer>
Pointer Bind(const LoadedLibrary& library, const char* name) {
    auto entry = library.Get<std::remove_pointer_t<Pointer>>(name);
    EXPECT_NE(entry, nullptr) << name;
    return entry;
}
} // namespace

Api::Api(const LoadedLibrary& library)
    : OpenServer(Bind<decltype(OpenServer)>(library, "TKVSOpenServer")),
      CloseServer(Bind<decltype(CloseServer)>(library, "TKVSCloseServer")),
      IsValid(Bind<decltype(IsValid)>(library, "TKVSIsValid")),
      SetDefaultRegion(Bind<decltype(SetDefaultRegion)>(library, "TKVSSetDefaultRegion")),
      GetDefaultRegion(Bind<decltype(GetDefaultRegion)>(library, "TKVSGetDefaultRegion")),
      GetError(Bind<decltype(GetError)>(library, "TKVSGetError")),
      GetErrorString(Bind<decltype(GetErrorString)>(library, "TKVSGetErrorString")),
      SetDebug(Bind<decltype(SetDebug)>(library, "TKVSSetDebug")),
      GetDebug(Bind<decltype(GetDebug)>(library, "TKVSGetDebug")),
      About(Bind<decltype(About)>(library, "TKVSAbout")),
      StrLen(Bind<decltype(StrLen)>(library, "TKVSStrLen")),
      Anglicize(Bind<decltype(Anglicize)>(library, "TKVSAnglicize")),
      TrafficStatus(Bind<decltype(TrafficStatus)>(library, "TKVSTrafficStatus")) {}

std::string Api::LastErrorText() const {
    std::string text(260, '\0');
    GetErrorString(GetError(), text.data(), static_cast<std::int32_t>(text.size()));
    return text.c_str();
}

std::string CaptureStandardError(const std::function<void()>& action) {
    std::fflush(stderr);
    std::FILE* capture = std::tmpfile();
    int saved = dup(2);
    dup2(fileno(capture), 2);
    action();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::rewind(capture);
    std::string text;
    for (int c; (c = std::fgetc(capture)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(capture);
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

AdapterCounts ReadAdapterCounts(const std::string& dllPath) {
    struct Counts {
        int dataServers;
        int routeEngines;
        const char* settingsPath;
        const char* loadFolder;
    };
    AdapterCounts counts;
    void* adapter = dlopen((dllPath + "/libquorv_TKVSkInt.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!adapter) return counts;
    auto state = reinterpret_cast<Counts (*)()>(dlsym(adapter, "FakeAdapterState"));
    if (state) {
        Counts read = state();
        counts = {read.dataServers, read.routeEngines, read.settingsPath, read.loadFolder};
    }
    dlclose(adapter);
    return counts;
}

} // namespace tkvs::test
