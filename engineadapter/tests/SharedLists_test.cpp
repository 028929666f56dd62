// The routing platform's shared lists as the adapter's exports keep them, over the real maker's libraries: the
// avoid/favor link-set files (a file, or the folder that holds "Avoid.dat"), the links of a run route written to
// every set, custom places by their names and when their list cannot be written, and the switch for "NL" in Mexico.
#include "engineadapter/tests/LoadedAdapter.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TestFiles.h"

#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

class SharedLists : public Adapter {
protected:
    template <typename Fn> Fn Export(const char* name) {
        auto fn = reinterpret_cast<Fn>(dlsym(module_, name));
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }
    void Config(const std::string& lines) { std::ofstream(root_ / "data" / "quorv.ini", std::ios::trunc) << lines; }
};

// Runs `undo` at the end of the scope: the link sets live in the trip library for the whole process.
template <typename F> struct Finally {
    F undo;
    ~Finally() { undo(); }
};
template <typename F> Finally(F) -> Finally<F>;

TEST_F(SharedLists, ALinkSetIsLoadedFromItsFileOrFromAvoidDatInAFolder) {
    Open();
    auto load = Export<AFLoadForRegionFn>("AFLoadForRegion");
    int set = AF_LinkSetFind("Default");
    if (set < 0)
        set = AF_LinkSetAdd("Default");
    ASSERT_GT(set, 0);
    const int region = AF_LinkSetFind("DefaultNA");
    ASSERT_GT(region, 0);
    Finally restore{[&] {
        // Its file in the folder of the process's link files, where writing every set can write it too.
        AF_LinkSetSetFileName(set, "Default.dat");
        AF_LinkSetActivate(set, 0);
        AF_LinkSetGroupDelete(set, 0, 1);
        AF_LinkSetGroupDelete(set, 1, 2);
    }};

    const fs::path folder = root_ / "links";
    fs::create_directories(folder);
    std::ofstream(folder / "Avoid.dat") << "4000000101\t0\t1\n";
    std::ofstream(root_ / "mine.dat") << "4000000202\t0\t2\n";
    struct Case {
        std::string path;
        std::int32_t result;
        int avoided, favoured; // what the set's two groups then hold (0x1, 0x2, or 0 when empty)
    } cases[] = {
        {folder.string(), 0, 0x1, 0},
        {folder.string() + "/", 0, 0x1, 0},
        {(root_ / "mine.dat").string(), 0, 0, 0x2},
        {(root_ / "missing").string(), 0, 0, 0}, // no link file yet: nothing to load, the sets stay empty
        {(root_ / "links" / "none.dat").string(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Links of another set are dropped by every load: the groups of every set are emptied first.
        ASSERT_EQ(AF_LinkAdd(region, 4000000303u, 0, 3, 1, 1, 0), 1);
        EXPECT_EQ(load(c.path.c_str(), 0), c.result) << c.path;
        EXPECT_EQ(AF_LinkSetGroupGet(set, 0), c.avoided) << c.path;
        EXPECT_EQ(AF_LinkSetGroupGet(set, 1), c.favoured) << c.path;
        EXPECT_EQ(AF_LinkSetGroupGet(region, 0), 0) << c.path;
        EXPECT_EQ(AF_LinkSetIsActive(set), 1) << c.path;
    }
    EXPECT_EQ(load(nullptr, 0), -1);
}

TEST_F(SharedLists, ARoutesLinksAreDoneOnlyWhenEverySetIsWritten) {
    Open();
    auto links = Export<AFLinksFn>("AFLinks");
    auto clear = Export<AFLinksClearFn>("AFLinksClear");
    IRoute* waiting = engine_->GetRoute(engine_->CreateRoute("NA"));
    ASSERT_EQ(waiting->AddStopByName("Chicago, IL", engine_->GetGeoCoder(nullptr, 0), 0), 0);
    ASSERT_EQ(waiting->AddStopByName("Joliet, IL", engine_->GetGeoCoder(nullptr, 0), 0), 0);
    EXPECT_EQ(links(waiting, 1), 0) << "a route not run has no links";
    EXPECT_EQ(clear(waiting), 0);

    IRoute* route = engine_->GetRoute(engine_->CreateRoute("NA"));
    ASSERT_EQ(route->AddStopByName("Chicago, IL", engine_->GetGeoCoder(nullptr, 0), 0), 0);
    ASSERT_EQ(route->AddStopByName("Joliet, IL", engine_->GetGeoCoder(nullptr, 0), 0), 0);
    ASSERT_EQ(route->Run(), 0);
    // The region's active set keeps the links until they are cleared, for every later route of the process.
    Finally restore{[&] {
        fs::remove(root_ / "data" / "quorv.ini");
        clear(route);
    }};
    const fs::path index = root_ / "data" / "LRSave" / "afindex.dat";
    EXPECT_EQ(links(route, 1), 1);
    EXPECT_TRUE(fs::exists(index));

    // The folder of the link files lies below a plain file: nothing can be written there.
    std::ofstream(root_ / "blocker") << "x";
    Config("[Directories]\nLRSaveDir=" + (root_ / "blocker" / "LRSave").string() + "\n");
    EXPECT_EQ(links(route, 1), -1);
    EXPECT_EQ(clear(route), -1);
    fs::remove(root_ / "data" / "quorv.ini");
    EXPECT_EQ(clear(route), 1);
}

// A folder of link files whose path is longer than the buffers a folder path was once read into (260 and 512
// bytes): its sets are read as the data server opens, and a route's links are written there.
TEST_F(SharedLists, TheLinkSetsOfAFolderWithALongPathAreReadAndWritten) {
    const fs::path folder = root_ / std::string(200, 'a') / std::string(200, 'b') / std::string(200, 'c');
    ASSERT_GT(folder.string().size(), 600u);
    fs::create_directories(folder);
    // A set of the index's own beside the region's (which would be found by its file name alone).
    std::ofstream(folder / "afindex.dat") << "DefaultNA\tNA\tAvoidNA.dat\t1\nDetours\tNA\tDetours.dat\t0\n";
    std::ofstream(folder / "AvoidNA.dat") << "4000000505\t0\t1\n";
    std::ofstream(folder / "Detours.dat") << "4000000606\t0\t2\n";
    Config("[Directories]\nLRSaveDir=" + folder.string() + "\n");
    Finally restore{[&] {
        // The sets stay in the trip library for the rest of the process: emptied.
        fs::remove(root_ / "data" / "quorv.ini");
        for (const char* name : {"DefaultNA", "Detours"}) {
            AF_LinkSetGroupDelete(AF_LinkSetFind(name), 0, 1);
            AF_LinkSetGroupDelete(AF_LinkSetFind(name), 1, 2);
        }
    }};
    Open();
    const int detours = AF_LinkSetFind("Detours");
    ASSERT_GT(detours, 0) << "the index was read";
    EXPECT_EQ(AF_LinkSetGroupGet(detours, 1), 0x2) << "the favoured link of the folder's set";

    fs::remove(folder / "afindex.dat");
    IRoute* route = Route({"Chicago, IL", "Joliet, IL"});
    ASSERT_EQ(route->Run(), 0);
    EXPECT_EQ(Export<AFLinksFn>("AFLinks")(route, 1), 1);
    EXPECT_NE(testsupport::ReadAll(folder / "afindex.dat").find("Detours\tNA\tDetours.dat"), std::string::npos);
    EXPECT_NE(testsupport::ReadAll(folder / "AvoidNA.dat").find("4000000505"), std::string::npos);
}

TEST_F(SharedLists, ACustomPlaceThatCannotBeWrittenIsAFailure) {
    Open();
    auto add = Export<AddCustomPlaceFn>("AddCustomPlace");
    auto remove = Export<DeleteCustomPlaceFn>("DeleteCustomPlace");
    std::unique_ptr<IRoute> route(engine_->NewRoute(nullptr)); // the routing server's temporary route
    ASSERT_NE(route, nullptr);
    ASSERT_EQ(add(route.get(), "Joliet, IL", 0), 1);

    // The alias list is written whole beside the old file before it replaces it: a full disk stops that.
    const std::string kept = testsupport::ReadAll(root_ / "data" / "aliases.txt");
    ASSERT_FALSE(kept.empty());
    struct Case {
        const char* what;
        std::int32_t result;
        std::int32_t (*call)(AddCustomPlaceFn, DeleteCustomPlaceFn, IRoute*);
    } cases[] = {
        {"replacing", -1, [](AddCustomPlaceFn a, DeleteCustomPlaceFn, IRoute* r) { return a(r, "Joliet, IL", 0); }},
        {"adding", -1, [](AddCustomPlaceFn a, DeleteCustomPlaceFn, IRoute* r) { return a(r, "Peoria, IL", 0); }},
        {"deleting", -1, [](AddCustomPlaceFn, DeleteCustomPlaceFn d, IRoute*) { return d(0, "joliet, il"); }},
        {"deleting none", 0, [](AddCustomPlaceFn, DeleteCustomPlaceFn d, IRoute*) { return d(0, "Peoria, IL"); }},
        {"finding none", 0, [](AddCustomPlaceFn a, DeleteCustomPlaceFn, IRoute* r) { return a(r, "Nowhere, ZZ", 0); }},
    };
    for (const Case& c : cases) {
        testsupport::FileSizeLimit full(16);
        EXPECT_EQ(c.call(add, remove, route.get()), c.result) << c.what;
    }
    EXPECT_EQ(testsupport::ReadAll(root_ / "data" / "aliases.txt"), kept) << "never cut short";

    EXPECT_EQ(remove(0, "Peoria, IL"), 0) << "the failed addition left nothing behind";
    EXPECT_EQ(remove(0, "Joliet, IL"), 1) << "the failed deletion left the custom place";
    EXPECT_EQ(remove(0, "Joliet, IL"), 0);
}

TEST_F(SharedLists, CustomPlaceNamesCompareWithoutTheirOuterBlanks) {
    Open();
    auto add = Export<AddCustomPlaceFn>("AddCustomPlace");
    auto remove = Export<DeleteCustomPlaceFn>("DeleteCustomPlace");
    std::unique_ptr<IRoute> route(engine_->NewRoute(nullptr));
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(add(route.get(), "Joliet, IL ", 0), 1);
    EXPECT_EQ(add(route.get(), "Joliet, IL", 0), 2) << "the custom place of that name is replaced";
    EXPECT_EQ(add(route.get(), "  joliet, il", 0), 2);
    EXPECT_EQ(remove(0, " JOLIET, IL\t"), 1);
    EXPECT_EQ(remove(0, "Joliet, IL"), 0);
}

TEST_F(SharedLists, NLNamesNuevoLeonOnlyForTheCountryMX) {
    Open();
    IGeoCode* geocoder = engine_->GetGeoCoder(nullptr, 0);
    ASSERT_NE(geocoder, nullptr);
    struct Case {
        const char* country;
        std::uint8_t on;
    } cases[] = {{"MX", 1}, {"MXN", 0}, {"MEX", 0}, {"US", 0}, {"M", 0}, {"", 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        data_->SetUseNLAbbrevInMX(c.on ? 0 : 1); // the opposite first, so that the call must set it
        geocoder->SetNLAbbreviation(c.country);
        EXPECT_EQ(data_->GetUseNLAbbrevInMX(), c.on) << (c.country ? c.country : "(null)");
    }
}

} // namespace
