// Sixteen threads looking places up at once, each with searches of its own: positions named and filled into stop
// records (the nearest town, its state and county, each town's county found the first time any thread asks),
// names, radius searches around a centre read by its position alone, and the nearest place of a position. Every
// answer must be the one a single thread gives afterwards; ThreadSanitizer and AddressSanitizer watch the memory.
#include "platform/routing/maker/MakerCore.h"
#include "platform/routing/maker/quorv_geocode.h"
#include "platform/routing/maker/quorv_place.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What one text gives: the first match's stop, the nearest place of its position, and a radius search around it.
struct Answer {
    int found = 0;
    std::string city, state, county;
    std::int32_t longitude = 0, latitude = 0;
    std::string nearCity, nearCounty;
    int inRange = 0;
    std::string lastInRange;
    double lastDistance = 0;

    bool operator==(const Answer&) const = default;
};

Answer Ask(const std::u16string& text) {
    Answer a;
    const auto* wide = reinterpret_cast<const quorv_char16*>(text.c_str());
    const int search = Place_NewSearch();
    std::int32_t quality = 0;
    std::uint32_t flagsA = 0, flagsB = 0;
    a.found = Place_BatchLookup(search, 0, wide, 1, &quality, &flagsA, &flagsB);
    if (a.found > 0) {
        QuorvStopInfo stop;
        quorv::ResetStop(stop);
        Place_BatchGetMatch(search, 0, &stop);
        a.city = quorv::Narrow(stop.city, 32);
        a.state = quorv::Narrow(stop.state, 4);
        a.county = quorv::Narrow(stop.county, 32);
        Place_GetStopLongLat(search, wide, &a.longitude, &a.latitude);
        QuorvStopInfo near;
        quorv::ResetStop(near);
        if (Geo_FindMatchByLongLat(a.longitude, a.latitude, 0, &near) == 1) {
            a.nearCity = quorv::Narrow(near.city, 32);
            a.nearCounty = quorv::Narrow(near.county, 32);
        }
        a.inRange = Place_FindMatchesWithinRange(search, 0, a.longitude, a.latitude, 20, 0, nullptr, 0, 0);
        QuorvStopInfo last;
        if (a.inRange > 0 && Place_GetMatchAndDistance(search, a.inRange - 1, &last, &a.lastDistance) == 1)
            a.lastInRange = quorv::Narrow(last.city, 32);
    }
    Place_DeleteSearch(search);
    return a;
}

TEST(PlaceThreads, SixteenThreadsLookUpAsOneDoes) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quorv-place-threads-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    setenv("QUORV_DATA_DIR", folder.c_str(), 1);
    std::vector<std::u16string> texts = {u"Dallas, TX", u"Chicago, IL", u"Joliet, IL", u"75201", u"Montreal, QC",
                                         u"Springfield"};
    for (int i = 0; i < 24; ++i) {
        char position[48];
        std::snprintf(position, sizeof position, "%.3fN,%.3fW", 33.0 + (i * 7 % 90) / 10.0, 84.0 + (i * 13 % 160) / 10.0);
        texts.emplace_back(position, position + std::char_traits<char>::length(position));
    }
    constexpr int kThreads = 16;
    std::vector<std::vector<Answer>> answers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t k = 0; k < texts.size(); ++k)
                answers[t].push_back(Ask(texts[(k + static_cast<std::size_t>(t)) % texts.size()]));
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const Answer alone = Ask(texts[k]);
        ASSERT_GT(alone.found, 0) << k;
        EXPECT_FALSE(alone.nearCity.empty()) << k;
        for (int t = 0; t < kThreads; ++t)
            EXPECT_TRUE(answers[t][(k + texts.size() - static_cast<std::size_t>(t)) % texts.size()] == alone)
                << "thread " << t << ", text " << k << " (" << alone.city << ")";
    }
    std::filesystem::remove_all(folder);
}

} // namespace
