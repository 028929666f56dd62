// Binding the routing server library: which file is loaded, and when a library counts as usable.
#include "shell/DV_TKVServer.h"

#include <set>

#include <gtest/gtest.h>

#include "shell/testing/ShellTestSupport.h"

namespace {

std::string About(DV_TKVServer& server)
{
    std::string buffer(255, '\0');
    const auto n = server.TKVSAbout("ProductVersion", buffer.data(), std::int32_t(buffer.size()));
    return n < 1 ? "" : buffer.substr(0, std::size_t(n));
}

TEST(DV_TKVServer, LoadsTheNamedLibraryFromTheProgramFolder)
{
    DV_TKVServer first(DV_TKVServer::kFirstName, shelltest::DoubleFolder("full"));
    ASSERT_TRUE(first.IsValid()) << first.Problem();
    EXPECT_EQ(About(first), "full-TKVSRV32");
    EXPECT_EQ(first.TKVSOpenServer(0, 0), 10000);

    DV_TKVServer second(DV_TKVServer::kSecondName, shelltest::DoubleFolder("full"));
    ASSERT_TRUE(second.IsValid()) << second.Problem();
    EXPECT_EQ(About(second), "full-TKVWSRV");
}

TEST(DV_TKVServer, UnusableLibraries)
{
    struct Case {
        const char* name;
        int kind;
        std::string folder;
        bool valid;
    };
    shelltest::TempFolder empty;
    const Case cases[] = {
        {"no library file", DV_TKVServer::kFirstName, empty.Path(), false},
        {"second name absent", DV_TKVServer::kSecondName, shelltest::DoubleFolder("no_lookup"), false},
        {"unknown kind", 3, shelltest::DoubleFolder("full"), false},
        // Never called, yet required of every routing server.
        {"lacks TKVSGetRpt", DV_TKVServer::kFirstName, shelltest::DoubleFolder("no_getrpt"), false},
        // Not essential: the library is used, though the program does not route with it (CanRoute).
        {"lacks TKVSLookup", DV_TKVServer::kFirstName, shelltest::DoubleFolder("no_lookup"), true},
        // Bound but never called: its absence does not matter.
        {"lacks TKVSGetMatch", DV_TKVServer::kFirstName, shelltest::DoubleFolder("no_getmatch"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DV_TKVServer server(c.kind, c.folder);
        EXPECT_EQ(server.IsValid(), c.valid) << server.Problem();
        EXPECT_EQ(server.Problem().empty(), c.valid);
        if (!c.valid) {
            EXPECT_EQ(server.TKVSOpenServer, nullptr); // nothing of an unusable library is reachable
        }
    }
    DV_TKVServer noGetRpt(DV_TKVServer::kFirstName, shelltest::DoubleFolder("no_getrpt"));
    EXPECT_NE(noGetRpt.Problem().find("TKVSGetRpt"), std::string::npos);
}

// A valid library that lacks an entry point the program calls (here TKVSLookup) is bound, but routes nothing: the
// program's routing calls need every typed member.
TEST(DV_TKVServer, RoutingNeedsEveryCalledEntryPoint)
{
    DV_TKVServer noLookup(DV_TKVServer::kFirstName, shelltest::DoubleFolder("no_lookup"));
    ASSERT_TRUE(noLookup.IsValid());
    EXPECT_EQ(noLookup.TKVSLookup, nullptr);
    EXPECT_NE(noLookup.TKVSOpenServer, nullptr);
    EXPECT_FALSE(noLookup.CanRoute());
    EXPECT_TRUE(DV_TKVServer(DV_TKVServer::kFirstName, shelltest::DoubleFolder("no_getmatch")).CanRoute());
    EXPECT_FALSE(DV_TKVServer(3, shelltest::DoubleFolder("full")).CanRoute());
}

TEST(DV_TKVServer, TheTwelveEssentialEntryPointsAndEveryCalledOneBound)
{
    const auto& table = DV_TKVServer::Table();
    std::set<std::string> names, essential;
    for (const auto& entry : table) {
        names.insert(entry.name);
        if (entry.essential)
            essential.insert(entry.name);
    }
    EXPECT_EQ(names.size(), 58u);
    EXPECT_EQ(essential, (std::set<std::string>{"TKVSOpenServer", "TKVSCloseServer", "TKVSNewTrip", "TKVSDeleteTrip",
                                                "TKVSCalculate", "TKVSAddStop", "TKVSIsValid", "TKVSAbout",
                                                "TKVSGetRpt", "TKVSNumRptBytes", "TKVSGetRptLine",
                                                "TKVSNumRptLines"}));

    DV_TKVServer server(DV_TKVServer::kFirstName, shelltest::DoubleFolder("full"));
    ASSERT_TRUE(server.IsValid());
    EXPECT_TRUE(server.CanRoute());
    const std::pair<const char*, const void*> typed[] = {
        {"TKVSOpenServer", reinterpret_cast<const void*>(server.TKVSOpenServer)},
        {"TKVSCloseServer", reinterpret_cast<const void*>(server.TKVSCloseServer)},
        {"TKVSNewTrip", reinterpret_cast<const void*>(server.TKVSNewTrip)},
        {"TKVSDeleteTrip", reinterpret_cast<const void*>(server.TKVSDeleteTrip)},
        {"TKVSCalculate", reinterpret_cast<const void*>(server.TKVSCalculate)},
        {"TKVSAddStop", reinterpret_cast<const void*>(server.TKVSAddStop)},
        {"TKVSGetRptLine", reinterpret_cast<const void*>(server.TKVSGetRptLine)},
        {"TKVSNumRptLines", reinterpret_cast<const void*>(server.TKVSNumRptLines)},
        {"TKVSClearStops", reinterpret_cast<const void*>(server.TKVSClearStops)},
        {"TKVSLookup", reinterpret_cast<const void*>(server.TKVSLookup)},
        {"TKVSNumMatches", reinterpret_cast<const void*>(server.TKVSNumMatches)},
        {"TKVSSetCalcType", reinterpret_cast<const void*>(server.TKVSSetCalcType)},
        {"TKVSSetBordersOpen", reinterpret_cast<const void*>(server.TKVSSetBordersOpen)},
        {"TKVSSetKilometers", reinterpret_cast<const void*>(server.TKVSSetKilometers)},
        {"TKVSSetMiles", reinterpret_cast<const void*>(server.TKVSSetMiles)},
        {"TKVSSetAlphaOrder", reinterpret_cast<const void*>(server.TKVSSetAlphaOrder)},
        {"TKVSNumLegs", reinterpret_cast<const void*>(server.TKVSNumLegs)},
        {"TKVSGetFmtMatch", reinterpret_cast<const void*>(server.TKVSGetFmtMatch)},
        {"TKVSTranslateAlias", reinterpret_cast<const void*>(server.TKVSTranslateAlias)},
        {"TKVSAbout", reinterpret_cast<const void*>(server.TKVSAbout)},
    };
    for (const auto& [name, address] : typed) {
        SCOPED_TRACE(name);
        EXPECT_NE(address, nullptr);
        EXPECT_EQ(address, server.Address(name)); // each member holds the entry point of its own name
        const auto it = std::find_if(table.begin(), table.end(), [&](auto& e) { return name == std::string(e.name); });
        ASSERT_NE(it, table.end());
    }
}

} // namespace
