// The library's state that several host threads reach at once: the per-thread error slot and the trace's lines.
// Runs under ThreadSanitizer as well.
#include "routeserver/ApiTraceLog.h"
#include "routeserver/ErrorSlot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

using namespace tkvs;

TEST(ErrorSlot, EachThreadSeesItsOwnCodeUntilTheSlotIsFreed) {
    StoreErrorCode(107);
    EXPECT_EQ(LoadErrorCode(), 0) << "an unset slot keeps nothing";
    AllocateErrorSlot();
    StoreErrorCode(125);
    std::vector<std::thread> threads;
    std::vector<int> seen(8, -1);
    for (int index = 0; index < 8; ++index) {
        threads.emplace_back([&seen, index] {
            int before = LoadErrorCode();
            StoreErrorCode(101 + index);
            seen[static_cast<std::size_t>(index)] = before == 0 ? LoadErrorCode() : -2;
        });
    }
    for (auto& thread : threads) thread.join();
    for (int index = 0; index < 8; ++index) EXPECT_EQ(seen[static_cast<std::size_t>(index)], 101 + index);
    EXPECT_EQ(LoadErrorCode(), 125);
    FreeErrorSlot();
    EXPECT_EQ(LoadErrorCode(), 0);
    AllocateErrorSlot();
    EXPECT_EQ(LoadErrorCode(), 0) << "a new slot starts empty in every thread";
    FreeErrorSlot();
}

TEST(ApiTraceLog, LinesOfManyThreadsNeverInterleave) {
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("tkvs-trace-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "tkvserve.ini") << "[Logging]\nEnable=1\nFile=" << (folder / "trace.log").string() << "\n";
    ApiTraceLog& trace = ApiTraceLog::Get();
    trace.ReadSettings((folder / "tkvserve.ini").string());
    trace.Open();
    ASSERT_TRUE(trace.Active());
    std::vector<std::thread> threads;
    for (int index = 0; index < 4; ++index) {
        threads.emplace_back([&trace, index] {
            for (int line = 0; line < 200; ++line) trace.Message("thread " + std::to_string(index) + " line");
        });
    }
    for (auto& thread : threads) thread.join();
    trace.Close();
    std::ifstream file(folder / "trace.log");
    int count = 0;
    for (std::string line; std::getline(file, line); ++count)
        EXPECT_TRUE(line.size() == 14 && line.rfind("#thread ", 0) == 0 && line.substr(9) == " line") << line;
    EXPECT_EQ(count, 800);
    fs::remove_all(folder);
}
