// Tests of the contraction hierarchy kept in a file: read back, it answers exactly as the hierarchy written did (and
// routes come out as A* makes them); a file that is missing, short, damaged, of another format or of another network
// is refused with its reason, and the engine then builds its hierarchy on its thread as without a file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "platform/routing/ContractionHierarchy.h"
#include "platform/routing/GeoPoint.h"
#include "platform/routing/RoadNetwork.h"
#include "platform/routing/RouteEngine.h"
#include "platform/routing/RoutingTestWorld.h"

namespace routing {
namespace {

using Arc = ContractionHierarchy::Arc;
using Seed = ContractionHierarchy::Seed;
namespace fs = std::filesystem;

// A folder of its own for a test's files, removed at the end.
struct Folder {
    fs::path path;
    explicit Folder(const char* name) : path(fs::temp_directory_path() / (std::string("dervane-") + name + "-" +
                                                                           std::to_string(::getpid()))) {
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    std::string operator/(const char* file) const { return (path / file).string(); }
};

std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A grid of towns with two-way and one-way roads, long roads across it and random weights and lengths.
std::vector<Arc> Graph(std::mt19937& random, int side) {
    std::vector<Arc> arcs;
    std::uniform_real_distribution<double> w(1, 20);
    auto add = [&](int a, int b) {
        arcs.push_back({static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), w(random),
                        static_cast<std::uint32_t>(arcs.size()), w(random)});
    };
    for (int v = 0; v < side * side; ++v) {
        if ((v + 1) % side) add(v, v + 1), add(v + 1, v);
        if (v + side < side * side) {
            add(v, v + side);
            if (random() % 5) add(v + side, v);
        }
        if (random() % 9 == 0) add(v, static_cast<int>(random() % (side * side)));
    }
    return arcs;
}

// Read back, the hierarchy answers every query and sweep exactly as the one written: the same costs, the same
// arcs in the same order, the same lengths.
TEST(HierarchyFile, ReadBackAnswersExactlyAsTheHierarchyWritten) {
    const Folder dir("ch-same");
    std::mt19937 random(11);
    for (const int side : {1, 5, 14}) {
        const int n = side * side;
        const std::vector<Arc> arcs = Graph(random, side);
        ContractionHierarchy built;
        ASSERT_TRUE(built.Build(n, arcs));
        const std::uint64_t print = ContractionHierarchy::Fingerprint(n, arcs);
        std::string error;
        ASSERT_TRUE(built.Save(dir / "graph.ch", print, error)) << error;
        EXPECT_FALSE(fs::exists(dir / "graph.ch.part"));
        ContractionHierarchy read;
        ASSERT_TRUE(read.Load(dir / "graph.ch", print, error)) << error;
        EXPECT_EQ(read.NodeCount(), n);
        EXPECT_EQ(read.ShortcutCount(), built.ShortcutCount());

        std::uniform_int_distribution<int> node(0, n - 1);
        for (int q = 0; q < 60; ++q) {
            const std::vector<Seed> from{{node(random), 0, 0}, {node(random), 2.5, 1}}, to{{node(random), 0, 0}};
            const auto a = built.Query(from, to), b = read.Query(from, to);
            EXPECT_EQ(a.cost, b.cost);
            EXPECT_EQ(a.source, b.source);
            EXPECT_EQ(a.target, b.target);
            EXPECT_EQ(a.arcs, b.arcs) << "side " << side << " query " << q;
        }
        ContractionHierarchy::Reach ra, rb;
        built.ReachFrom(std::vector<Seed>{{0, 0, 0}}, ra);
        read.ReachFrom(std::vector<Seed>{{0, 0, 0}}, rb);
        for (int v = 0; v < n; ++v) {
            EXPECT_EQ(ra.Cost(v), rb.Cost(v));
            EXPECT_EQ(ra.Length(v), rb.Length(v));
        }
    }
}

// The fingerprint changes with anything a hierarchy depends on: an arc's ends, weight, id or length, the node count.
TEST(HierarchyFile, FingerprintFollowsTheGraph) {
    std::mt19937 random(3);
    const std::vector<Arc> arcs = Graph(random, 4);
    const std::uint64_t print = ContractionHierarchy::Fingerprint(16, arcs);
    EXPECT_EQ(print, ContractionHierarchy::Fingerprint(16, arcs));
    const std::vector<std::function<void(std::vector<Arc>&)>> changes{
        [](std::vector<Arc>& a) { a[3].to = a[3].to == 0 ? 1 : 0; },
        [](std::vector<Arc>& a) { a[3].from = a[3].from == 0 ? 1 : 0; },
        [](std::vector<Arc>& a) { a[5].weight = std::nextafter(a[5].weight, 100.0); },
        [](std::vector<Arc>& a) { a[5].length += 0.5; },
        [](std::vector<Arc>& a) { a[7].id += 1; },
        [](std::vector<Arc>& a) { std::swap(a[1], a[2]); },
        [](std::vector<Arc>& a) { a.pop_back(); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        std::vector<Arc> changed = arcs;
        changes[i](changed);
        EXPECT_NE(ContractionHierarchy::Fingerprint(16, changed), print) << "change " << i;
    }
    EXPECT_NE(ContractionHierarchy::Fingerprint(17, arcs), print);
}

// A file that cannot be what was written for this graph is refused with its reason, the hierarchy left empty, and
// nothing read from it is trusted: a count made larger asks for no memory, a changed weight is found by the sum.
TEST(HierarchyFile, DamagedFilesAreRefused) {
    const Folder dir("ch-damaged");
    std::mt19937 random(5);
    const std::vector<Arc> arcs = Graph(random, 8);
    ContractionHierarchy built;
    ASSERT_TRUE(built.Build(64, arcs));
    const std::uint64_t print = ContractionHierarchy::Fingerprint(64, arcs);
    std::string error;
    ASSERT_TRUE(built.Save(dir / "good.ch", print, error)) << error;
    const std::string good = ReadBytes(dir / "good.ch");
    const size_t header = 4 + 4 + 8 + 12, arcsAt = header + 4 * 64;
    ASSERT_GT(good.size(), arcsAt + 36 * 4 + 8);
    ASSERT_EQ((good.size() - arcsAt - 8) % 36, 0u);  // whole arcs after the ranks, then the sum

    auto with = [&good](size_t at, char value) {
        std::string s = good;
        s[at] = value;
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::uint64_t print;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"empty", "", print, "short (no header)"},
        {"cut in the header", good.substr(0, 10), print, "short (no header)"},
        {"cut after the header", good.substr(0, header), print, "short"},
        {"cut among the arcs", good.substr(0, arcsAt + 36 * 3 + 17), print, "short"},
        {"last byte cut", good.substr(0, good.size() - 1), print, "short"},
        {"a byte more", good + '\0', print, "damaged (longer than its counts)"},
        {"arc count larger", with(header - 5, static_cast<char>(0x7f)), print, "short"},
        {"a weight changed", with(arcsAt + 36 * 2 + 30, static_cast<char>(good[arcsAt + 36 * 2 + 30] ^ 0x10)), print,
         "damaged (its check sum differs)"},
        {"a rank changed", with(header + 8, static_cast<char>(good[header + 8] ^ 1)), print,
         "damaged (its check sum differs)"},
        {"not ours", "PK\3\4" + good.substr(4), print, "not a file of contraction hierarchies"},
        {"another format", with(4, static_cast<char>(ContractionHierarchy::kFileVersion + 1)), print,
         "of another format"},
        {"another graph", good, print + 1, "of another network or weighing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / "bad.ch", c.bytes);
        ContractionHierarchy read;
        EXPECT_FALSE(read.Load(dir / "bad.ch", c.print, error));
        EXPECT_EQ(error, (dir / "bad.ch") + ": " + c.reason);
        EXPECT_EQ(read.NodeCount(), 0);
        EXPECT_EQ(read.Query(std::vector<Seed>{{0, 0, 0}}, std::vector<Seed>{{1, 0, 0}}).cost,
                  ContractionHierarchy::kNoPath);
    }
    ContractionHierarchy none;
    EXPECT_FALSE(none.Load(dir / "missing.ch", print, error));
    EXPECT_EQ(error, (dir / "missing.ch") + ": cannot be opened");
    // A file that cannot be written is said so, and no part of it is left.
    EXPECT_FALSE(built.Save(dir / "no-folder/x.ch", print, error));
    EXPECT_EQ(error, (dir / "no-folder/x.ch.part") + ": cannot be written");
}

// A grid of roads over the test world (as the hierarchy's engine test has it), with a toll road; `bent` makes one
// stretch of it a mile longer: the same nodes and stretches, another weight.
std::unique_ptr<RoadNetwork> Grid(const JurisdictionMap& map, bool bent = false) {
    auto n = std::make_unique<RoadNetwork>(map);
    const std::uint32_t freeway = n->AddRoad({"I-9", RoadClass::Interstate, {}});
    const std::uint32_t highway = n->AddRoad({"US-7", RoadClass::Highway, {}});
    const int side = 10;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const LatLon p{39.2 + y * 0.27, -99.95 + x * 0.2};
            n->AddNode(p, "N" + std::to_string(y * side + x), map.Locate(p) >= 0 ? map.Locate(p) : map.Find("BB"));
        }
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int v = y * side + x;
            const double bend = 1.0 + 0.03 * ((x * 7 + y * 3) % 5);
            if (x + 1 < side)
                n->AddStretch(v, v + 1, y % 4 == 1 ? freeway : highway,
                              GreatCircleMiles(n->NodePos(v), n->NodePos(v + 1)) * bend + (bent && v == 45 ? 1 : 0),
                              y == 5 && x > 2 && x < 7);
            if (y + 1 < side)
                n->AddStretch(v, v + side, x % 5 == 2 ? freeway : highway,
                              GreatCircleMiles(n->NodePos(v), n->NodePos(v + side)) * bend, false);
        }
    n->Build();
    return n;
}

const std::vector<LatLon> kPlaces{{39.25, -99.93}, {41.6, -98.2}, {40.51, -98.15}, {39.9, -99.5}, {41.9, -99.9},
                                  {40.6, -98.95}};

// All of a route that the hierarchy could change, as text to compare.
std::string Describe(const RouteResult& r) {
    std::ostringstream s;
    s.precision(17);
    s << r.ok << " " << r.distance << " mi " << r.minutes << " min;";
    for (const auto& j : r.jurisdictions) s << " " << j.code << " " << j.total << " toll " << j.toll;
    for (const auto& g : r.segments) s << " | " << g.road << " " << g.interchange << " " << g.distance;
    for (const std::int64_t link : r.shapeLink) s << " " << link;
    return s.str();
}

bool WaitForHierarchy(const RouteEngine& e) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!e.HasHierarchy() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return e.HasHierarchy();
}

// Routes by the hierarchy read from its file are those by one built in the process, to the last digit and link,
// and A*'s; so are the distances from one stop to many.
TEST(HierarchyFile, EngineRoutesByTheReadHierarchyAsByABuiltOne) {
    const Folder dir("engine-same");
    JurisdictionMap map;
    test::BuildTestMap(map);
    const auto network = Grid(map);
    const RouteEngine plain(*network);
    RouteEngine built(*network), read(*network);
    std::string error;
    EXPECT_FALSE(built.SaveHierarchy(dir / "grid.ch", error));  // nothing built yet
    built.PrepareHierarchy();
    ASSERT_TRUE(built.SaveHierarchy(dir / "grid.ch", error)) << error;
    ASSERT_TRUE(read.LoadHierarchy(dir / "grid.ch", error)) << error;
    ASSERT_TRUE(read.HasHierarchy());
    EXPECT_FALSE(read.LoadHierarchy(dir / "grid.ch", error));  // once only
    EXPECT_EQ(error, (dir / "grid.ch") + ": the engine has its hierarchy already");

    std::vector<RouteStop> stops;
    for (const LatLon& p : kPlaces) stops.push_back({p, -1, "P"});
    for (size_t i = 0; i < stops.size(); ++i) {
        for (size_t j = 0; j < stops.size(); ++j) {
            if (i == j) continue;
            const RouteResult a = built.Run({stops[i], stops[j]}, {}), b = read.Run({stops[i], stops[j]}, {});
            ASSERT_TRUE(b.ok) << b.error;
            EXPECT_EQ(Describe(a), Describe(b)) << i << " " << j;
            EXPECT_NEAR(plain.Run({stops[i], stops[j]}, {}).distance, b.distance, 1e-6) << i << " " << j;
        }
        const auto a = built.DistancesFrom(stops[i], stops, {}), b = read.DistancesFrom(stops[i], stops, {});
        for (size_t j = 0; j < stops.size(); ++j) {
            EXPECT_EQ(a[j].ok, b[j].ok);
            EXPECT_EQ(a[j].distance, b[j].distance);
        }
    }
    // A trip through several stops, each met where the whole trip is cheapest.
    EXPECT_EQ(Describe(built.Run(stops, {})), Describe(read.Run(stops, {})));
}

// StartHierarchy with a file: a good one is used at once; a missing, short or damaged one, or one of another network
// (the same roads with one stretch a mile longer), is not, and the hierarchy is built on the thread instead,
// routing as A* does once it is ready.
TEST(HierarchyFile, EngineBuildsItsHierarchyWhenTheFileIsNotThisNetworks) {
    const Folder dir("engine-fallback");
    JurisdictionMap map;
    test::BuildTestMap(map);
    const auto network = Grid(map), bent = Grid(map, true);
    std::string error;
    RouteEngine maker(*network), other(*bent);
    maker.PrepareHierarchy();
    other.PrepareHierarchy();
    ASSERT_TRUE(maker.SaveHierarchy(dir / "good.ch", error)) << error;
    ASSERT_TRUE(other.SaveHierarchy(dir / "other.ch", error)) << error;
    const std::string good = ReadBytes(dir / "good.ch");
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x40);
    WriteBytes(dir / "short.ch", good.substr(0, good.size() - 9));
    WriteBytes(dir / "damaged.ch", flipped);

    const RouteEngine plain(*network);
    const RouteStop from{kPlaces[0], -1, "From"}, to{kPlaces[1], -1, "To"};
    const RouteResult want = plain.Run({from, to}, {});
    ASSERT_TRUE(want.ok);

    struct Case {
        const char* file;
        bool read;
        const char* reason;
    };
    for (const Case& c : {Case{"good.ch", true, ""}, Case{"missing.ch", false, "cannot be opened"},
                          Case{"short.ch", false, "short"}, Case{"damaged.ch", false, "damaged (its check sum differs)"},
                          Case{"other.ch", false, "of another network or weighing"}}) {
        SCOPED_TRACE(c.file);
        RouteEngine engine(*network);
        std::string why;
        EXPECT_EQ(engine.StartHierarchy(dir / c.file, &why), c.read);
        if (c.read) {
            EXPECT_TRUE(engine.HasHierarchy());
            EXPECT_EQ(why, "");
        } else {
            EXPECT_EQ(why, (dir / c.file) + ": " + c.reason);
        }
        ASSERT_TRUE(WaitForHierarchy(engine));
        const RouteResult got = engine.Run({from, to}, {});
        EXPECT_NEAR(got.distance, want.distance, 1e-6);
        EXPECT_NEAR(got.minutes, want.minutes, 1e-6);
    }
    // The other network routes by its own file as A* does on it: the file held that network's weights.
    RouteEngine own(*bent);
    ASSERT_TRUE(own.LoadHierarchy(dir / "other.ch", error)) << error;
    EXPECT_NEAR(own.Run({from, to}, {}).distance, RouteEngine(*bent).Run({from, to}, {}).distance, 1e-6);
}

// A grid of streets over AA and BB, each row and each column a street of its own, every block the same three miles:
// between two corners every way that never turns back costs the same.
std::unique_ptr<RoadNetwork> EqualStreets(const JurisdictionMap& map, int side) {
    auto n = std::make_unique<RoadNetwork>(map);
    std::vector<std::uint32_t> rows, columns;
    for (int i = 0; i < side; ++i) {
        rows.push_back(n->AddRoad({"E-" + std::to_string(i), RoadClass::Highway, {}}));
        columns.push_back(n->AddRoad({"N-" + std::to_string(i), RoadClass::Highway, {}}));
    }
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const LatLon p{39.1 + y * 1.2 / side, -99.9 + x * 1.8 / side};
            n->AddNode(p, "S" + std::to_string(y * side + x), map.Locate(p));
        }
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int v = y * side + x;
            if (x + 1 < side) n->AddStretch(v, v + 1, rows[static_cast<size_t>(y)], 3.0, false);
            if (y + 1 < side) n->AddStretch(v, v + side, columns[static_cast<size_t>(x)], 3.0, false);
        }
    n->Build();
    return n;
}

// Where ways cost the same, A* and the hierarchy may take different ones. An engine whose hierarchy file cannot be
// used builds the hierarchy on its thread; a trip routed meanwhile is the trip routed once it is ready (the same
// segments, states and miles), and so are the distances from one stop to many.
TEST(HierarchyFile, ARouteWhileTheHierarchyIsBuiltIsTheRouteAfter) {
    const Folder dir("engine-waits");
    JurisdictionMap map;
    test::BuildTestMap(map);
    const auto streets = EqualStreets(map, 16);
    const RouteStop from{{39.1, -99.9}, -1, "From"}, to{{40.28, -98.13}, -1, "To"};
    const std::vector<RouteStop> many{to, {{39.9, -98.5}, -1, "P"}, {{40.2, -99.6}, -1, "Q"}};
    {
        // The grid's ties: A* and the hierarchy take different ways between these corners.
        const RouteEngine plain(*streets);
        RouteEngine fast(*streets);
        fast.PrepareHierarchy();
        ASSERT_NE(Describe(plain.Run({from, to}, {})), Describe(fast.Run({from, to}, {})));
    }
    RouteEngine engine(*streets);
    std::string why;
    EXPECT_FALSE(engine.StartHierarchy(dir / "missing.ch", &why));
    const RouteResult first = engine.Run({from, to}, {});
    const auto firstMany = engine.DistancesFrom(from, many, {});
    ASSERT_TRUE(WaitForHierarchy(engine));
    EXPECT_EQ(Describe(first), Describe(engine.Run({from, to}, {})));
    const auto later = engine.DistancesFrom(from, many, {});
    ASSERT_EQ(firstMany.size(), later.size());
    for (size_t i = 0; i < later.size(); ++i) EXPECT_EQ(firstMany[i].distance, later[i].distance) << i;
}

}  // namespace
}  // namespace routing
