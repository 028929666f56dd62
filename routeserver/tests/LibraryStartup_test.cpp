// Loading the routing server library under both names: where it finds its settings file, what happens without
// one, the settings it reads at load and that it really unloads.
#include "routeserver/tests/LibrarySandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tkvs::test;

namespace {

// A settings file whose trace file tells which file was read.
std::string TracingSettings(const std::string& traceFile) {
    return "[Logging]\nEnable=1\nFile=" + traceFile + "\n";
}

} // namespace

class LibraryNames : public ::testing::TestWithParam<const char*> {};

TEST_P(LibraryNames, WithoutSettingsFileOpensNothingAndReports102) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary(GetParam());
    EXPECT_TRUE(sandbox.RunInChild([&] {
        LoadedLibrary loaded(library);
        ASSERT_TRUE(loaded.Loaded()) << dlerror();
        Api api(loaded);
        EXPECT_EQ(api.OpenServer(0, 0), 0);
        EXPECT_EQ(api.GetError(), 102);
        EXPECT_EQ(api.LastErrorText(), "The INI file was not found");
        EXPECT_TRUE(loaded.Unload());
    }));
}

INSTANTIATE_TEST_SUITE_P(BothNames, LibraryNames, ::testing::Values("libTKVSRV32.so", "libTKVWSRV.so"));

struct SearchCase {
    const char* name;
    const char* libraryFile;
    std::vector<std::pair<std::string, std::string>> files;  // settings files: relative path, trace it names
    const char* variable;                                    // environment variable to set (or null)
    const char* variableFolder;
    const char* expectedTrace;                               // the trace file that must appear
};

void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

class SettingsSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SettingsSearch, FirstExistingCandidateWins) {
    const SearchCase& c = GetParam();
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary(c.libraryFile);
    for (const auto& [path, trace] : c.files) sandbox.Write(path, TracingSettings(sandbox.Root() + "/" + trace));
    EXPECT_TRUE(sandbox.RunInChild([&] {
        if (c.variable) setenv(c.variable, (sandbox.Root() + "/" + c.variableFolder).c_str(), 1);
        LoadedLibrary loaded(library);
        Api api(loaded);
        api.GetDebug();
    }));
    for (const auto& [path, trace] : c.files) {
        EXPECT_EQ(sandbox.Exists(trace), trace == c.expectedTrace) << c.name << ": " << trace;
    }
    std::vector<std::string> lines = Lines(sandbox.Read(c.expectedTrace));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[3], "#INI File: " + sandbox.Root() + "/" +
                            std::find_if(c.files.begin(), c.files.end(), [&](auto& f) {
                                return f.second == c.expectedTrace;
                            })->first);
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, SettingsSearch,
    ::testing::Values(
        SearchCase{"current folder before the variable's", "libTKVSRV32.so",
                   {{"tkvserve.ini", "cwd.log"}, {"env/tkvserve.ini", "env.log"}}, "TKVSERVE", "env", "cwd.log"},
        SearchCase{"variable's folder before the library's", "libTKVSRV32.so",
                   {{"env/tkvserve.ini", "env.log"}, {"lib/tkvserve.ini", "lib.log"}}, "TKVSERVE", "env/", "env.log"},
        SearchCase{"variable names a folder without the file", "libTKVSRV32.so",
                   {{"lib/tkvserve.ini", "lib.log"}}, "TKVSERVE", "empty", "lib.log"},
        SearchCase{"the variant reads tkvwsrv.ini", "libTKVWSRV.so",
                   {{"tkvserve.ini", "plain.log"}, {"tkvwsrv.ini", "variant.log"}}, nullptr, nullptr, "variant.log"},
        SearchCase{"the variant's name in any letter case", "libtkvwsrv.so",
                   {{"tkvserve.ini", "plain.log"}, {"lib/tkvwsrv.ini", "variant.log"}}, nullptr, nullptr,
                   "variant.log"},
        SearchCase{"the variant reads $TKVWSRV, not $TKVSERVE", "libTKVWSRV.so",
                   {{"w/tkvwsrv.ini", "variant.log"}}, "TKVWSRV", "w", "variant.log"},
        SearchCase{"the plain name ignores $TKVWSRV", "libTKVSRV32.so",
                   {{"w/tkvserve.ini", "w.log"}, {"lib/tkvserve.ini", "lib.log"}}, "TKVWSRV", "w", "lib.log"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(LibraryStartup, TraceHeaderNamesVersionHostLibrarySettingsAndDllPath) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    std::string settings =
        sandbox.Write("tkvserve.ini", "[Default]\nDLLPath=" + sandbox.Root() + "/Routing/Bin\n" +
                                          TracingSettings(sandbox.Root() + "/trace.log"));
    EXPECT_TRUE(sandbox.RunInChild([&] { LoadedLibrary loaded(library); }));
    std::vector<std::string> lines = Lines(sandbox.Read("trace.log"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "#Version: TRAKVEL " TKVS_PRODUCT_VERSION);
    EXPECT_EQ(lines[1].rfind("#Module: /", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "#Vantro DLL: " + library);
    EXPECT_EQ(lines[3], "#INI File: " + settings);
    EXPECT_EQ(lines[4], "#DLLPath: " + sandbox.Root() + "/Routing/Bin");  // the case of the path is kept
}

TEST(LibraryStartup, DebugLevelTakesOnlyPositiveNumbers) {
    struct Case {
        const char* value;
        int level;
    };
    for (Case c : {Case{"7", 7}, Case{"-3", 0}, Case{"abc", 0}, Case{"", 0}, Case{"12 trailing", 12}}) {
        LibrarySandbox sandbox;
        std::string library = sandbox.InstallLibrary();
        sandbox.Write("tkvserve.ini", std::string("[engine]\ndebuglevel=") + c.value + "\n");
        EXPECT_TRUE(sandbox.RunInChild([&] {
            LoadedLibrary loaded(library);
            Api api(loaded);
            EXPECT_EQ(api.GetDebug(), c.level) << c.value;
            EXPECT_EQ(api.SetDebug(5), c.level);
            EXPECT_EQ(api.SetDebug(0), 5);
        }));
    }
}

TEST(LibraryStartup, UnloadsCompletelyAfterServersWereOpened) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    sandbox.InstallRouting(Adapter::Full);
    sandbox.Write("tkvserve.ini", "[Default]\nDLLPath=" + sandbox.DllPath() + "\n");
    EXPECT_TRUE(sandbox.RunInChild([&] {
        LoadedLibrary loaded(library);
        Api api(loaded);
        ASSERT_EQ(api.OpenServer(0, 0), 10000);
        EXPECT_EQ(api.CloseServer(10000), 1);
        EXPECT_NE(ReadAdapterCounts(sandbox.DllPath()).dataServers, -1) << "the plain functions keep the adapter";
        EXPECT_TRUE(loaded.Unload());
        EXPECT_EQ(ReadAdapterCounts(sandbox.DllPath()).dataServers, -1) << "the adapter went with the library";
    }));
}
