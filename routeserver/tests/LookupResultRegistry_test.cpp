// The lookup-result registry on its own: finding, replacing and removing kept results, and that removing an entry
// destroys the adapter's result object with it.
#include "routeserver/LookupResultRegistry.h"

#include <gtest/gtest.h>

using namespace tkvs;

namespace {

// A result object that counts its destruction.
class CountedResults final : public IGeoResults {
public:
    explicit CountedResults(int& destroyed) : destroyed_(destroyed) {}
    ~CountedResults() override { ++destroyed_; }
    IGeoPickList* GetPickList() override { return nullptr; }
    IGeoPickList* GetPickList2() override { return nullptr; }
    void Reset() override {}
    std::int32_t GetStatus() override { return 0; }
    std::int32_t SetStatus(std::int32_t status) override { return status; }
    std::int32_t GetTag() override { return 0; }
    std::int32_t SetTag(std::int32_t tag) override { return tag; }
    std::int32_t GetMatchFlags() override { return 0; }
    std::int32_t Succeeded() override { return 1; }
    std::int32_t Reserved10() override { return 0; }
    std::int32_t NumMatches() override { return 0; }

private:
    int& destroyed_;
};

std::unique_ptr<LookupEntry> Entry(std::int32_t trip, std::int32_t count, int& destroyed) {
    auto entry = std::make_unique<LookupEntry>();
    entry->tripId = trip;
    entry->count = count;
    entry->results = std::make_unique<CountedResults>(destroyed);
    return entry;
}

} // namespace

TEST(LookupResultRegistry, FindRemoveAndClear) {
    LookupResultRegistry registry;
    EXPECT_EQ(registry.Find(7), nullptr);
    EXPECT_FALSE(registry.Remove(7));
    int destroyed = 0;
    for (std::int32_t trip : {1, 2, 3})
        registry.Add(Entry(trip, trip * 10, destroyed));
    EXPECT_TRUE(registry.Remove(2));
    EXPECT_EQ(destroyed, 1) << "the entry's result goes with it";
    EXPECT_EQ(registry.Find(1)->count, 10);
    EXPECT_EQ(registry.Find(3)->count, 30);
    EXPECT_EQ(registry.Find(2), nullptr);
    // Two entries of one trip (the looking-up functions never make them): the earlier one answers and goes first.
    registry.Add(Entry(1, 11, destroyed));
    EXPECT_EQ(registry.Find(1)->count, 10);
    EXPECT_TRUE(registry.Remove(1));
    EXPECT_EQ(registry.Find(1)->count, 11);
    registry.Clear();
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(registry.Count(), 0u);
    EXPECT_EQ(registry.Find(3), nullptr);
}

// Removing an entry closes the gap: the later entries move up in their order. With two entries of trip 1 behind
// the one removed, the earlier of them still answers (a removal that filled the gap with the last entry would
// put the later one first).
TEST(LookupResultRegistry, RemovingKeepsTheOrderOfTheOthers) {
    LookupResultRegistry registry;
    int destroyed = 0;
    registry.Add(Entry(2, 20, destroyed));
    registry.Add(Entry(1, 10, destroyed));
    registry.Add(Entry(3, 30, destroyed));
    registry.Add(Entry(1, 11, destroyed));
    EXPECT_TRUE(registry.Remove(2));
    EXPECT_EQ(registry.Count(), 3u);
    EXPECT_EQ(registry.Find(1)->count, 10);
    EXPECT_EQ(registry.Find(3)->count, 30);
    EXPECT_TRUE(registry.Remove(1));
    EXPECT_EQ(registry.Find(1)->count, 11);
    EXPECT_EQ(destroyed, 2);
}
