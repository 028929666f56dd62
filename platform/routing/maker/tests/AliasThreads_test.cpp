// Threads adding and deleting place aliases at once: each change is made to the aliases as they stand when it is
// written, so none of another thread's changes is lost; ThreadSanitizer and AddressSanitizer watch the memory.
#include "platform/routing/maker/quorv_poi.h"
#include "platform/routing/maker/quorv_region.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::set<std::string> AliasNames() {
    std::set<std::string> names;
    const int count = POI_GetNumAliases();
    for (int i = 0; i < count; ++i) {
        QuorvPOIFeature feature;
        if (POI_GetAlias(i, &feature) == 1)
            names.insert(feature.name);
    }
    return names;
}

TEST(AliasThreads, EveryThreadsAliasesAreKept) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quorv-alias-threads-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    setenv("QUORV_DATA_DIR", folder.c_str(), 1);

    QuorvAliasRecord record{};
    record.stateCode = static_cast<int16_t>(Region_Abbrev2Code("IL"));
    record.kind = 15;
    // Aliases that one thread deletes while the others add theirs: always the first alias of the list, which
    // is one of these as long as any is left, since new aliases go to the end.
    constexpr int kDoomed = 24;
    for (int k = 0; k < kDoomed; ++k)
        ASSERT_EQ(POI_InsertAlias(&record, ("Old " + std::to_string(k)).c_str(), "", "", "Joliet", "Will", "", ""),
                  1);

    constexpr int kThreads = 8, kEach = 12;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < kEach; ++k) {
                const std::string name = "Yard " + std::to_string(t) + "-" + std::to_string(k);
                EXPECT_EQ(POI_InsertAlias(&record, name.c_str(), "", "", "Joliet", "Will", "", ""), 1);
                // The same name from every thread: replaced, never doubled.
                EXPECT_EQ(POI_InsertAlias(&record, "Shared Yard", "", "", "Joliet", "Will", "", ""), 1);
            }
        });
    threads.emplace_back([&] {
        for (int k = 0; k < kDoomed; ++k)
            EXPECT_EQ(POI_DeleteAlias(0), 1);
    });
    for (auto& thread : threads)
        thread.join();

    std::set<std::string> expected{"Shared Yard"};
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kEach; ++k)
            expected.insert("Yard " + std::to_string(t) + "-" + std::to_string(k));
    EXPECT_EQ(AliasNames(), expected);
    EXPECT_EQ(POI_GetNumAliases(), kThreads * kEach + 1);
    std::filesystem::remove_all(folder);
}

} // namespace
