// The call trace as a host produces it: the exact "+", "-" and "#" lines of a sequence of calls, the argument
// texts and their cutting, the time prefix, appending, and the trace without a file.
#include "testsupport/DecimalCommaLocale.h"
#include "routeserver/tests/LibrarySandbox.h"
#include "routeserver/tests/TripTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tkvs::test;
using testsupport::DecimalCommaLocale;

namespace {

// Loads the library with these [Logging] keys (File is set to trace.log), runs `calls` and answers the lines.
std::vector<std::string> TraceOf(const std::string& logging, const std::function<void(Api&)>& calls) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    sandbox.Write("tkvserve.ini", "[Default]\nDLLPath=" + sandbox.Root() + "/nowhere\n[Logging]\nEnable=1\nFile=" +
                                      sandbox.Root() + "/trace.log\n" + logging);
    EXPECT_TRUE(sandbox.RunInChild([&] {
        LoadedLibrary loaded(library);
        Api api(loaded);
        calls(api);
    }));
    std::vector<std::string> lines = Lines(sandbox.Read("trace.log"));
    // The five header lines of the start-up are checked elsewhere; drop them.
    auto header = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("#DLLPath: ") != std::string::npos;
    });
    EXPECT_NE(header, lines.end());
    if (header != lines.end()) lines.erase(lines.begin(), header + 1);
    return lines;
}

} // namespace

TEST(ApiTraceLog, SequenceOfCallsWritesExactlyTheirLines) {
    std::vector<std::string> lines = TraceOf("", [](Api& api) {
        api.GetDebug();
        api.SetDebug(5);
        api.StrLen("Boston");
        api.StrLen(nullptr);
        char text[8] = "";
        api.GetErrorString(107, text, sizeof text);
        api.IsValid(42);
        api.OpenServer(0, 0x1F);
        char target[8];
        api.Anglicize(target, "Zürich");
        api.TrafficStatus();
    });
    std::vector<std::string> expected = {
        "+TKVSGetDebug",
        "-TKVSGetDebug ( 0 )",
        "+TKVSSetDebug ( 5 )",
        "-TKVSSetDebug ( 0 )",
        "+TKVSStrLen ( \"Boston\" )",
        "-TKVSStrLen ( 6 )",
        "+TKVSStrLen ( <null> )",
        "-TKVSStrLen ( 0 )",
        "+TKVSGetErrorString ( 107, \"\", 8 )",
        "-TKVSGetErrorString ( 1, \"Invalid\" )",
        "+TKVSIsValid ( 42 )",
        "-TKVSIsValid ( 0 )",
        "+TKVSOpenServer ( 00000000, 0000001F )",
        "#ERROR: Could not find directory specified by 'DLLPath' in INI file",
        "-TKVSOpenServer ( 0 )",
        "+TKVSAnglicize",
        "-TKVSAnglicize ( 6 )",
        "+TKVSTrafficStatus",
        "-TKVSTrafficStatus ( -1 )",
    };
    EXPECT_EQ(lines, expected);
}

TEST(ApiTraceLog, ArgumentTextsAndCutting) {
    struct Case {
        const char* logging;
        const char* argument;
        const char* entry;
    };
    const Case cases[] = {
        {"MaxStrLen=3\n", "Boston", "+TKVSStrLen ( \"Bos...\" )"},
        {"", "Boston", "+TKVSStrLen ( \"Boston\" )"},
        {"", "Bosto\nn", "+TKVSStrLen ( \"Bosto...\" )"},
        {"", "Bos\r", "+TKVSStrLen ( \"Bos...\" )"},
        {"MaxStrLen=6\n", "Boston", "+TKVSStrLen ( \"Boston\" )"},
        {"ArgOpen=\nArgClose=)\n", "Boston", "+TKVSStrLen\"Boston\")"},
        {"ArgOpen=UNLIKELY_INI_VALUE\n", "Boston", "+TKVSStrLen ( \"Boston\" )"},
        {"ArgOpen=[\nArgClose=]\n", "Boston", "+TKVSStrLen[\"Boston\"]"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = TraceOf(c.logging, [&](Api& api) { api.StrLen(c.argument); });
        ASSERT_FALSE(lines.empty()) << c.logging;
        EXPECT_EQ(lines[0], c.entry) << c.logging;
    }
    std::vector<std::string> separated =
        TraceOf("ArgSep=|\n", [](Api& api) { api.OpenServer(1, 2); });
    EXPECT_EQ(separated[0], "+TKVSOpenServer ( 00000001|00000002 )");
}

// Numbers in trace lines keep the decimal point and no digit grouping under a host's decimal-comma locale.
TEST(ApiTraceLog, NumbersKeepTheirFormUnderADecimalCommaLocale) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    sandbox.Write("tkvserve.ini", "[Default]\nDLLPath=" + sandbox.Root() + "/nowhere\n[Logging]\nEnable=1\nFile=" +
                                      sandbox.Root() + "/trace.log\n");
    EXPECT_TRUE(sandbox.RunInChild([&] {
        DecimalCommaLocale comma;
        LoadedLibrary loaded(library);
        auto* config = loaded.Get<decltype(TKVSSetVehicleConfig)>("TKVSSetVehicleConfig");
        ASSERT_NE(config, nullptr);
        config(123456, 2, 0, 13.5, 8.25, 1234567.0, 80000, 2, 0);
    }));
    std::vector<std::string> lines = Lines(sandbox.Read("trace.log"));
    auto entry = std::find_if(lines.begin(), lines.end(),
                              [](const std::string& line) { return line.rfind("+TKVSSetVehicleConfig", 0) == 0; });
    ASSERT_NE(entry, lines.end());
    EXPECT_EQ(*entry, "+TKVSSetVehicleConfig ( 123456, 2, 0, 13.5, 8.25, 1.23457e+06, 80000, 2, 0 )");
}

// A failed call on an open server: its entry line, the error message, its exit line, in the texts the settings give.
TEST(ApiTraceLog, AFailedCallWritesItsErrorBetweenItsLines) {
    struct Case {
        const char* logging;
        const char* lines;
    };
    for (Case c : {Case{"", "+TKVSNumStops ( 5 )\n#ERROR: Invalid trip ID\n-TKVSNumStops ( -1 )\n"},
                   Case{"ArgOpen=\nArgClose=)\n", "+TKVSNumStops5)\n#ERROR: Invalid trip ID\n-TKVSNumStops-1)\n"}}) {
        WithServer(
            [&](OpenServer& s) {
                TKVS_BIND(s.library, TKVSNumStops);
                EXPECT_EQ(TKVSNumStops(5), -1);
                std::stringstream trace;
                trace << std::ifstream("trace.log").rdbuf();
                EXPECT_NE(trace.str().find(c.lines), std::string::npos) << c.lines << trace.str();
            },
            std::string("[Logging]\nEnable=1\nFile=trace.log\n") + c.logging);
    }
}

// Every open that gets past the version check names the current folder between its lines.
TEST(ApiTraceLog, OpensNameTheCurrentFolder) {
    WithServer(
        [](OpenServer& s) {
            ASSERT_EQ(s.api.OpenServer(0, 0), 10000);
            char folder[4096];
            ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
            const std::string open = std::string("+TKVSOpenServer ( 00000000, 00000000 )\n#-GetCurrentDirectory(") +
                                     folder + ")\n-TKVSOpenServer ( 10000 )\n";
            std::stringstream trace;
            trace << std::ifstream("trace.log").rdbuf();
            const std::string text = trace.str();
            const std::size_t first = text.find(open);
            ASSERT_NE(first, std::string::npos) << open << text;
            EXPECT_NE(text.find(open, first + open.size()), std::string::npos) << "the second open too";
        },
        "[Logging]\nEnable=1\nFile=trace.log\n");
}

TEST(ApiTraceLog, InnerCallsWriteNothingButMessages) {
    // The error line of a failed open asks for the error text inside the open: no lines of its own.
    std::vector<std::string> lines = TraceOf("", [](Api& api) { api.OpenServer(0, 0); });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].rfind("#ERROR: ", 0), 0u);
}

TEST(ApiTraceLog, TimePrefixInTheFileOnly) {
    std::vector<std::string> lines = TraceOf("DisplayTime=1\n", [](Api& api) { api.GetDebug(); });
    ASSERT_EQ(lines.size(), 2u);
    // "yyyy-mm-dd hh:mm:ss " before each line.
    const std::string shape = "dddd-dd-dd dd:dd:dd ";
    for (const auto& line : lines) {
        ASSERT_GT(line.size(), shape.size()) << line;
        for (std::size_t at = 0; at < shape.size(); ++at) {
            bool digit = std::isdigit(static_cast<unsigned char>(line[at]));
            EXPECT_TRUE(shape[at] == 'd' ? digit : line[at] == shape[at]) << line;
        }
        EXPECT_EQ(line.substr(shape.size() + 1, 12), "TKVSGetDebug") << line;
    }
}

TEST(ApiTraceLog, AppendKeepsWhatTheFileHeld) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    sandbox.Write("trace.log", "earlier line\n");
    sandbox.Write("tkvserve.ini", "[Logging]\nEnable=1\nAppend=1\nFile=trace.log\n");
    EXPECT_TRUE(sandbox.RunInChild([&] { LoadedLibrary loaded(library); }));
    EXPECT_EQ(Lines(sandbox.Read("trace.log")).front(), "earlier line");
    sandbox.Write("tkvserve.ini", "[Logging]\nEnable=1\nFile=trace.log\n");
    EXPECT_TRUE(sandbox.RunInChild([&] { LoadedLibrary loaded(library); }));
    EXPECT_EQ(Lines(sandbox.Read("trace.log")).front().rfind("#Version: ", 0), 0u);
}

TEST(ApiTraceLog, DisabledOrWithoutFileWritesNothing) {
    for (const char* logging : {"[Logging]\nEnable=0\nFile=trace.log\n", "[Logging]\nEnable=2\nFile=trace.log\n",
                                "[Logging]\nEnable=1\n"}) {
        LibrarySandbox sandbox;
        std::string library = sandbox.InstallLibrary();
        sandbox.Write("tkvserve.ini", logging);
        EXPECT_TRUE(sandbox.RunInChild([&] {
            LoadedLibrary loaded(library);
            Api(loaded).GetDebug();
        }));
        EXPECT_FALSE(sandbox.Exists("trace.log")) << logging;
    }
}

TEST(ApiTraceLog, PlantedLinkInPlaceOfTheFileIsNotFollowed) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    std::string victim = sandbox.Write("victim.txt", "keep me\n");
    std::filesystem::create_symlink(victim, sandbox.Root() + "/trace.log");
    sandbox.Write("tkvserve.ini", "[Default]\nDLLPath=" + sandbox.Root() + "/nowhere\n[Logging]\nEnable=1\nFile=" +
                                      sandbox.Root() + "/trace.log\n");
    EXPECT_TRUE(sandbox.RunInChild([&] {
        LoadedLibrary loaded(library);
        Api api(loaded);
        api.StrLen("Boston");
    }));
    EXPECT_EQ(sandbox.Read("victim.txt"), "keep me\n") << "neither emptied nor written through the link";
}

// The postal-code switches write no entry line: a failure writes its error message and its exit line with -1,
// and nothing of the error text asked for inside the message.
TEST(ApiTraceLog, FailedPostalCodeSwitchWritesItsErrorAndExitOnly) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    sandbox.Write("tkvserve.ini", "[Default]\nDLLPath=" + sandbox.Root() + "/nowhere\n[Logging]\nEnable=1\nFile=" +
                                      sandbox.Root() + "/trace.log\n");
    EXPECT_TRUE(sandbox.RunInChild([&] {
        LoadedLibrary loaded(library);
        auto* usOnly = loaded.Get<decltype(TKVSZipCodeUSOnly)>("TKVSZipCodeUSOnly");
        auto* option = loaded.Get<decltype(TKVSZipCodeOption)>("TKVSZipCodeOption");
        ASSERT_NE(usOnly, nullptr);
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(usOnly(10000), -1);   // no data server without an open server
        EXPECT_EQ(option(10000, 3), -1);  // an option outside the table
        Api(loaded).GetDebug();
    }));
    std::vector<std::string> lines = Lines(sandbox.Read("trace.log"));
    auto first = std::find_if(lines.begin(), lines.end(),
                              [](const std::string& line) { return line.rfind("#DLLPath: ", 0) == 0; });
    ASSERT_NE(first, lines.end());
    std::vector<std::string> calls(first + 1, lines.end());
    std::vector<std::string> expected = {
        "#ERROR: Internal error 002 - Could not load TKVSkInt.dll",
        "-TKVSZipCodeUSOnly ( -1 )",
        "#ERROR: Optimization failed: portions of the trip are invalid",
        "-TKVSZipCodeOption ( -1 )",
        "+TKVSGetDebug",
        "-TKVSGetDebug ( 0 )",
    };
    EXPECT_EQ(calls, expected);
}

// A line the file refuses (here past a size limit, the line cut where the limit falls) leaves the file for good:
// a later line, once the file could take it again, is not glued to the cut one.
TEST(ApiTraceLog, AFailedWriteLeavesTheFileForGood) {
    LibrarySandbox sandbox;
    std::string library = sandbox.InstallLibrary();
    sandbox.Write("tkvserve.ini", "[Logging]\nEnable=1\nFile=" + sandbox.Root() + "/trace.log\n");
    EXPECT_TRUE(sandbox.RunInChild([&] {
        LoadedLibrary loaded(library);
        Api api(loaded);
        struct stat file {};
        ASSERT_EQ(stat("trace.log", &file), 0);
        rlimit limit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit before = limit;
        signal(SIGXFSZ, SIG_IGN);
        limit.rlim_cur = static_cast<rlim_t>(file.st_size) + 5;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_EQ(api.StrLen("Boston"), 6);  // its entry line gets five characters in, its exit line none
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
        EXPECT_EQ(api.GetDebug(), 0);
    }));
    const std::string trace = sandbox.Read("trace.log");
    ASSERT_GE(trace.size(), 5u);
    EXPECT_EQ(trace.substr(trace.size() - 5), "+TKVS") << trace;
    EXPECT_EQ(trace.find("TKVSGetDebug"), std::string::npos) << trace;
}
