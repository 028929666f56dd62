// The maker's libraries inside a host that runs under a decimal-comma locale (a Java VM takes the desktop's; a C
// program of a German desk may make it global for its streams): the reports, display texts and files they write,
// and the files they read, keep the decimal point and no digit grouping, as the routing server and the fuel-tax
// program read them.
#include "platform/routing/maker/quorv_config.h"
#include "platform/routing/maker/quorv_fuelopt.h"
#include "platform/routing/maker/quorv_place.h"
#include "platform/routing/maker/quorv_poi.h"
#include "platform/routing/maker/quorv_region.h"
#include "platform/routing/maker/quorv_trip.h"
#include "testsupport/DecimalCommaLocale.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class MakerLocale : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("quorv-locale-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        setenv("QUORV_DATA_DIR", folder_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::vector<quorv_char16> Wide(const std::string& text) {
        std::vector<quorv_char16> wide(text.begin(), text.end());
        wide.push_back(0);
        return wide;
    }
    static QuorvStopInfo Stop(const std::string& text) {
        static const int search = Place_NewSearch();
        QuorvStopInfo stop;
        Stop_Reset(&stop);
        EXPECT_GE(Place_LookupByName(search, Wide(text).data(), 0, nullptr), 1) << text;
        EXPECT_EQ(Place_GetMatch(search, 0, 1, &stop), 1) << text;
        return stop;
    }
    // Every line of every report kind of a run trip.
    static std::vector<std::string> Reports(int trip) {
        std::vector<std::string> out;
        char buffer[512];
        for (int type = 0; type <= 6; ++type)
            for (int i = 0; i < Trip_RptNumLines(type, trip, 0); ++i) {
                Trip_RptGetLine(type, trip, i, buffer, sizeof buffer);
                out.push_back(std::to_string(type) + ": " + buffer);
            }
        return out;
    }
    static std::string Contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Note(const testsupport::DecimalCommaLocale& comma) {
        if (!comma.CLibraryUsesComma())
            std::printf("note: no German locale for the C library on this machine; only the streams' locale is tried\n");
    }

    fs::path folder_;
};

// The state report is what the routing server cuts into state-mileage files and the trip sheet into legs; the
// detailed, mileage and XML reports carry distances, hours and tolls too. Under the host's locale they read as
// they do under the C library's own.
TEST_F(MakerLocale, ReportsReadTheSameUnderADecimalCommaLocale) {
    const int trip = Trip_New();
    for (const char* place : {"Chicago, IL", "Indianapolis, IN", "Columbus, OH"}) {
        const QuorvStopInfo stop = Stop(place);
        Trip_StopAdd(trip, &stop);
    }
    ASSERT_EQ(Trip_Run(trip, nullptr, 1, 0), 0);
    const std::vector<std::string> plain = Reports(trip);
    ASSERT_FALSE(plain.empty());

    testsupport::DecimalCommaLocale comma;
    Note(comma);
    ASSERT_EQ(Trip_Run(trip, nullptr, 1, 0), 0);
    EXPECT_EQ(Reports(trip), plain);
    Trip_Delete(trip);
}

// A position's display text ("41.878100N,87.629800W") keeps its point: its comma parts latitude from longitude.
TEST_F(MakerLocale, APositionsTextKeepsItsPoint) {
    const int search = Place_NewSearch();
    QuorvStopInfo plain;
    Stop_Reset(&plain);
    ASSERT_EQ(Place_BatchFindLongLat(search, Wide("Chicago, IL").data(), 0, &plain), 1);

    testsupport::DecimalCommaLocale comma;
    Note(comma);
    QuorvStopInfo local;
    Stop_Reset(&local);
    ASSERT_EQ(Place_BatchFindLongLat(search, Wide("Chicago, IL").data(), 0, &local), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(local.city)),
              std::u16string(reinterpret_cast<const char16_t*>(plain.city)));
}

// Link sets, the distance cache and the aliases are written as under the C locale (no digit grouping in link ids,
// distances or positions), so that any host reads them back whole.
TEST_F(MakerLocale, FilesAreWrittenWithoutDigitGrouping) {
    const fs::path dir = folder_ / "LRSave";
    auto write = [&](const std::string& suffix) {
        int set = AF_LinkSetFind("DefaultNA");
        if (set < 1)
            set = AF_LinkSetAdd("DefaultNA");
        ASSERT_GE(set, 1);
        AF_LinkSetSetFileName(set, "AvoidNA.dat");
        AF_LinkAdd(set, 4242421, 1234, 3, 1, 1, 0);
        EXPECT_EQ(AF_LinkSetWriteAll(dir.c_str(), "afindex.dat"), 1);
        EXPECT_EQ(Trip_PutCachedDistance("Chicago, IL", "Columbus, OH", 0, 357123), 1);
        EXPECT_GE(Trip_CacheSave((folder_ / ("cache" + suffix)).c_str()), 1);
        QuorvAliasRecord record{};
        record.longitude = -87629800;
        record.latitude = 41878100;
        record.stateCode = static_cast<int16_t>(Region_Abbrev2Code("IL"));
        record.kind = 15;
        EXPECT_EQ(POI_InsertAlias(&record, "Acme Yard", "", "", "Chicago", "Cook", "", ""), 1);
        fs::copy_file(dir / "AvoidNA.dat", folder_ / ("links" + suffix));
        fs::copy_file(folder_ / "aliases.txt", folder_ / ("aliases" + suffix));
    };
    write(".plain");
    {
        testsupport::DecimalCommaLocale comma;
        Note(comma);
        write(".comma");
    }
    for (const char* name : {"links", "cache", "aliases"}) {
        const std::string plain = Contents(folder_ / (std::string(name) + ".plain"));
        EXPECT_NE(plain.find(name == std::string("aliases") ? "-87629800" : name == std::string("links") ? "4242421"
                                                                                                       : "357123"),
                  std::string::npos)
            << name << ":\n" << plain;
        EXPECT_EQ(Contents(folder_ / (std::string(name) + ".comma")), plain) << name;
    }

    // A cache file read under the host's locale gives back the distance written.
    {
        testsupport::DecimalCommaLocale comma;
        ASSERT_GE(Trip_CacheLoad((folder_ / "cache.plain").c_str()), 1);
        EXPECT_EQ(Trip_GetCachedDistance("Chicago, IL", "Columbus, OH", 0), 357123);
    }
}

// A fuel plan's request carries its positions with a decimal point, and its answer gives prices, gallons, dollars
// and miles the same way: under the host's locale the plan is the one the C locale gives.
TEST_F(MakerLocale, AFuelPlanIsTheSameUnderADecimalCommaLocale) {
    // The library keeps its last answer for the same address and query: the two plans are asked for under two
    // references that the plan does not read.
    auto plan = [](const std::string& reference) {
        const std::string request = "https://fuel.example/plan?Ref=" + reference +
                                    "&Capacity=150&Level=75&MPG=6.5&Lat1=41.878100&Long1=87.629800&Lat2=38.627000"
                                    "&Long2=90.199400\nuser=u&password=p&bpartner=b";
        std::string xml(256 * 1024, '\0');
        const int purchases = Fuel_GetXML(request.c_str(), xml.data(), static_cast<int>(xml.size()));
        EXPECT_GE(purchases, 1);
        return std::to_string(purchases) + ": " + xml.c_str();
    };
    const std::string plain = plan("first");
    EXPECT_NE(plain.find("<Price>"), std::string::npos) << plain;
    testsupport::DecimalCommaLocale comma;
    Note(comma);
    EXPECT_EQ(plan("second"), plain);
}

} // namespace
