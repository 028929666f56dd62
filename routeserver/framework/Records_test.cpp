// Fixed records and small framework types: the stop record after Reset, time stamps, point projection, grid
// tables, version strings, the hash table, callback payload kinds, log publishing and file clients.
#include "routeserver/framework/Callbacks.h"
#include "routeserver/framework/FileClients.h"
#include "routeserver/framework/GridClasses.h"
#include "routeserver/framework/Logging.h"
#include "routeserver/framework/Records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

template <typename T>
T At(const StopInfo& stop, std::size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&stop) + offset, sizeof value);
    return value;
}

} // namespace

TEST(StopInfo, ResetWritesTheTripLibrarysValues) {
    StopInfo stop;
    std::memset(static_cast<void*>(&stop), 0x5A, sizeof stop);
    stop.Reset();
    for (std::size_t offset = 0; offset < 808; ++offset)
        ASSERT_EQ(At<std::uint8_t>(stop, offset), 0) << "texts and coordinates are empty, offset " << offset;
    EXPECT_EQ(At<std::int32_t>(stop, 808), 2);
    for (int entry = 0; entry < 4; ++entry) {
        EXPECT_EQ(At<std::int32_t>(stop, 812 + 4 * entry), -1);
        EXPECT_EQ(At<std::int32_t>(stop, 828 + 4 * entry), -1);
        EXPECT_EQ(At<std::int32_t>(stop, 844 + 4 * entry), 0);
        EXPECT_EQ(At<std::int16_t>(stop, 860 + 2 * entry), 5000);
    }
    struct Single {
        std::size_t offset;
        int width;
        int value;
    };
    for (Single s : {Single{868, 1, 3}, Single{869, 2, 0}, Single{871, 1, 0}, Single{872, 1, 1},
                     Single{874, 2, 2002}, Single{876, 2, 0}, Single{878, 1, 0}, Single{879, 1, 1},
                     Single{880, 2, 0}}) {
        int read = s.width == 1 ? At<std::uint8_t>(stop, s.offset) : At<std::uint16_t>(stop, s.offset);
        EXPECT_EQ(read, s.value) << "offset " << s.offset;
    }
    EXPECT_EQ(At<std::uint8_t>(stop, 873), 0x5A) << "byte 873 is not written";
    stop.cleanups.first[2] = 9;
    stop.latitude = 42000000;
    stop.ResetCleanups();
    EXPECT_EQ(stop.cleanups.first[2], -1);
    EXPECT_EQ(stop.ProjPoint().second, 42000000) << "only the cleanups were reset";
    CustomOptInfo options;
    EXPECT_EQ(options.words[6], -1);
    EXPECT_EQ(sizeof(CustomOptInfo), 40u);
}

TEST(TimeStamps, TheRangeOfTheUtilityLibrary) {
    EXPECT_EQ(UTC_MIN().Year(), 1981);
    EXPECT_EQ(UTC_MIN().Month(), 1);
    EXPECT_EQ(UTC_MIN().Day(), 1);
    EXPECT_EQ(UTC_MAX().Year(), 2080);
    EXPECT_EQ(UTC_MAX().Day(), 31);
    EXPECT_EQ(UTC_MAX().time, 235959u);
    EXPECT_TRUE(UTC_MIN() < UTC_MAX());
    EXPECT_TRUE(QUORV_UTCTIMESTAMP(150326, 0) < QUORV_UTCTIMESTAMP(10127, 0)) << "2026 before 2027";
}

TEST(PointGeometry, ProjectionOntoASegment) {
    struct Case {
        QuorvPoint a, b, p, projected;
        double t, distance2;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, {4, 3}, {4, 0}, 0.4, 9},
        {{0, 0}, {10, 0}, {-5, 2}, {0, 0}, 0.0, 29},   // before the start: the start
        {{0, 0}, {10, 0}, {15, 0}, {10, 0}, 1.0, 25},  // past the end: the end
        {{-71000000, 42000000}, {-70000000, 42000000}, {-70500000, 42100000}, {-70500000, 42000000}, 0.5,
         1e10},
        {{3, 3}, {3, 3}, {4, 4}, {3, 3}, 0.0, 2},  // a segment of no length
    };
    for (const Case& c : cases) {
        QuorvPoint projected;
        double t = -1;
        EXPECT_DOUBLE_EQ(DistanceTo2(c.a, c.b, c.p, projected, t), c.distance2);
        EXPECT_EQ(projected.first, c.projected.first);
        EXPECT_EQ(projected.second, c.projected.second);
        EXPECT_DOUBLE_EQ(t, c.t);
        QuorvPoint shifted;
        ProjectPtFast({c.b.first - c.a.first, c.b.second - c.a.second}, {c.p.first - c.a.first, c.p.second - c.a.second},
                      shifted);
        EXPECT_EQ(shifted.first + c.a.first, projected.first) << "the four-argument form shifts and shifts back";
        EXPECT_EQ(shifted.second + c.a.second, projected.second);
    }
    EXPECT_DOUBLE_EQ(DotProduct({2000000000, 3}, {2000000000, 4}), 4e18 + 12);

    // Points so far apart that their differences leave 32 bits: the shift wraps around (never overflows), and the
    // answer is still the three-argument form's on the shifted points, shifted back.
    const QuorvPoint a{-2000000000, 2000000000}, b{2000000000, -2000000000}, p{1500000000, -1000000000};
    const auto wrap = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
    QuorvPoint far, near;
    const double t = ProjectPtFast(a, b, p, far);
    const double shiftedT = ProjectPtFast(QuorvPoint{wrap(std::int64_t{b.first} - a.first),
                                                     wrap(std::int64_t{b.second} - a.second)},
                                          QuorvPoint{wrap(std::int64_t{p.first} - a.first),
                                                     wrap(std::int64_t{p.second} - a.second)},
                                          near);
    EXPECT_EQ(t, shiftedT);
    EXPECT_EQ(far.first, wrap(std::int64_t{near.first} + a.first));
    EXPECT_EQ(far.second, wrap(std::int64_t{near.second} + a.second));
}

TEST(GridClasses, TablesHeadersAndVersionStrings) {
    GridTable empty;
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_FALSE(static_cast<bool>(empty));
    empty.SetHighest(4);
    EXPECT_EQ(empty.Count(), 5);
    GridHeaderDisk disk;
    disk.words[1] = 77;
    EXPECT_EQ(disk.Level(), 1);
    disk.words[1] = 0;
    EXPECT_EQ(disk.Group(), 0);
    EXPECT_EQ(GridVector().Ids().ChunkSize(), 50u);
    EXPECT_EQ(GridVector(0, false, false).Ids().ChunkSize(), 8u);
    KeyRoot root;
    EXPECT_EQ(root.words[4], 0u);
    GridVersionString version;
    ASSERT_TRUE(version.Parse("Halvern|NA-East:3|2026|Q1|16.3|12|40|7|2|extra"));
    EXPECT_STREQ(version.Provider().c_str(), "Halvern");
    EXPECT_STREQ(version.GetFullRegion().c_str(), "NA");
    EXPECT_STREQ(version.Region_SubRegion().c_str(), "East");
    EXPECT_STREQ(version.Region_SubRegionId().c_str(), "3");
    EXPECT_STREQ(version.Other().c_str(), "extra");
    EXPECT_FALSE(version.Parse("too|few"));
}

TEST(GridSystemHash, TeardownFreesEveryNodeWhereItCameFrom) {
    for (bool fromAllocator : {false, true}) {
        GridSystemHash hash(4, fromAllocator);
        for (std::uint32_t key = 0; key < 20; ++key) ASSERT_TRUE(hash.Insert(key, key * 10));
        std::uint32_t value = 0;
        EXPECT_TRUE(hash.Find(13, value));
        EXPECT_EQ(value, 130u);
        EXPECT_EQ(hash.Count(), 20u);
        if (fromAllocator) {
            ASSERT_NE(hash.NodeAllocator(), nullptr);
            EXPECT_EQ(hash.NodeAllocator()->BlocksInUse(), 20u) << "every node is a block of the table's allocator";
        } else {
            EXPECT_EQ(hash.NodeAllocator(), nullptr);
        }
        hash.Teardown();
        EXPECT_EQ(hash.Count(), 0u);
        EXPECT_FALSE(hash.Find(13, value));
        if (fromAllocator) {
            EXPECT_EQ(hash.NodeAllocator()->BlocksInUse(), 0u) << "the nodes went back to it";
        }
        hash.Insert(1, 2);  // still usable; the destructor frees it (LeakSanitizer checks)
    }
}

TEST(Callbacks, PayloadKindsAnswerOnlyTheirOwnType) {
    EXPECT_TRUE(CBDataNormal::CastIsPossible(6));
    EXPECT_FALSE(CBDataNormal::CastIsPossible(5));
    for (std::int32_t type : {3, 7}) {
        EXPECT_FALSE(CBDataL::CastIsPossible(type) || CBDataLOut::CastIsPossible(type) ||
                     CBData2L::CastIsPossible(type) || CBData2LOut::CastIsPossible(type) ||
                     CBDataNormal::CastIsPossible(type) || CBData_In2wsz_Out1L::CastIsPossible(type) ||
                     CBDataGetAttr::CastIsPossible(type) || CBDataUIMsg::CastIsPossible(type));
    }
    struct Listener : CallbackListener {
        int calls = 0;
        void OnCallback(EMsgID, const CBDataBase* data) override { calls += data->Type(); }
    } listener;
    CBDataL payload;
    listener.Register(3);
    listener.DoCallback({3, &payload});
    listener.DoCallback({4, &payload});
    listener.Unregister(3);
    listener.DoCallback({3, &payload});
    EXPECT_EQ(listener.calls, 1);

    // A copied listener holds the mediator once more.
    struct Mediator : TLockable<critSec> {};
    auto* mediator = new Mediator;
    {
        CallbackListener registered;
        registered.SetLockable(mediator);
        CallbackListener copy(registered);
        EXPECT_EQ(copy.GetMediator(), mediator);
        EXPECT_EQ(mediator->RefCount(), 2);
        mediator->Ref();  // kept past the listeners
    }
    EXPECT_EQ(mediator->Unref(), 0);
}

TEST(Logging, PublishersOwnTheirTextAndSubscribersNeedACallback) {
    char text[] = "route computed";
    LogPublisher publisher(12, text);
    text[0] = 'X';
    EXPECT_STREQ(publisher.Text(), "route computed");
    LogPublisher copy(publisher);
    EXPECT_NE(copy.Text(), publisher.Text());
    EXPECT_EQ(copy.Number(), 12);
    LogSubscriber silent;
    LogDataMsg message{1, "ignored"};
    silent.LogHandler(&message);  // no callback: nothing happens
    static int seen = 0;
    LogSubscriber subscriber([](std::uintptr_t user, LogDataMsg* m) { seen = static_cast<int>(user) + m->number; }, 40);
    subscriber.LogHandler(&message);
    EXPECT_EQ(seen, 41);
}

TEST(FileClients, ReadFixedRecords) {
    std::string path = (std::filesystem::temp_directory_path() / ("tkvs-records-" + std::to_string(getpid()))).string();
    {
        std::ofstream file(path, std::ios::binary);
        for (std::uint32_t word = 0; word < 6; ++word) file.write(reinterpret_cast<const char*>(&word), 4);
    }
    FileClientFlex<NSTLookup, 1> client;
    EXPECT_EQ(client.GetRecLen(), 8u);
    EXPECT_EQ(client.Read(0), 0u) << "not open";
    ASSERT_TRUE(client.Open(Quorvustring(path.c_str())));
    EXPECT_EQ(client.GetRecCnt(), 3u);
    EXPECT_EQ(client.Read(2), 1u);
    EXPECT_EQ(client.Record(0).words[1], 5u);
    EXPECT_EQ(client.Read(3), 0u);
    FileClientFlex<char, 80> names;
    EXPECT_EQ(names.GetRecLen(), 1u);
    EXPECT_FALSE(names.Open("/nonexistent/names.dat"));
    std::filesystem::remove(path);
}
