// A small fleet's quarter through the program's main window, on both engines: the quarter's files reduced and
// imported, its returns opened and its conflict reports generated; then the same trips typed by hand into the
// trip sheet and the fuel purchases window of a second database. The returns of the two are the same to the cent,
// form by form, and the conflict reports list exactly the faults the quarter holds.
#include "app/quarter/QuarterEntry.h"
#include "app/quarter/QuarterFixture.h"
#include "app/quarter/QuarterStages.h"

#include "foundation/db/DB_General.h"
#include "foundation/util/TextFormat.h"
#include "foundation/report/RPT_Report.h"
#include "platform/spreadsheet/Book.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/BookFormSheet.h"
#include "tax/DV_TaxFormWindow.h"
#include "shell/DV_TripSheetID.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace quarter;
using testsupport::Engine;

namespace {

// The text of every return window open, by title.
std::map<std::string, std::string> ReturnTexts(Program& program) {
    std::map<std::string, std::string> texts;
    for (MainWinMDIChild* child : program.Client().TaxFormChildren()) {
        if (auto* form = dynamic_cast<DV_TaxFormWindow*>(child->ClientWindow()))
            texts[child->windowTitle().toStdString()] = form->GetBook()->WriteText();
    }
    return texts;
}

// The rows of a report, one text a row; empty when the report was not made.
std::vector<std::string> ReportRows(Program& program, const std::string& title, const QuarterFiles& files) {
    std::vector<std::string> rows;
    const RPT_Report* report = program.Report(title, files.quarter, files.year);
    if (report) {
        for (unsigned row = 0; row < report->GetRowCount(); ++row)
            rows.push_back(*report->GetRowText(row));
    }
    return rows;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The purchases a fuel conflict report lists: "unit jurisdiction gallons", sorted.
std::vector<std::string> FuelConflictPurchases(const std::vector<std::string>& rows) {
    std::vector<std::string> purchases;
    for (const std::string& row : rows) {
        std::vector<std::string> cells;
        std::stringstream in(row);
        std::string cell;
        while (std::getline(in, cell, '\t'))
            cells.push_back(cell);
        if (cells.size() >= 5 && Trimmed(cells[2]).size() == 2)
            purchases.push_back(Trimmed(cells[1]) + " " + Trimmed(cells[2]) + " " +
                                FormatText("%.2f", std::atof(cells[4].c_str())));
    }
    std::sort(purchases.begin(), purchases.end());
    return purchases;
}

// The lines an import's report refuses or warns about (not the trips it says it created), by number.
std::set<int> ReportedLines(const fs::path& log) {
    std::set<int> lines;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Line ", 0) == 0 && line.find("was created successfully") == std::string::npos)
            lines.insert(std::atoi(line.c_str() + 5));
    }
    return lines;
}

// Each case works in its own folder under the temporary directory; the folder and the server password the program
// reads go when the case ends, also when it stops at a failed assertion or a skip.
class QuarterSmallTest : public ::testing::TestWithParam<Engine> {
protected:
    fs::path Root(const char* prefix) {
        if (GetParam() == Engine::PostgreSQL)
            setenv("PGPASSWORD", Env("DERVANE_PG_PASSWORD").c_str(), 1);
        root_ = fs::temp_directory_path() /
                (prefix + std::to_string(getpid()) + "-" + testsupport::EngineName(GetParam()));
        std::error_code ec;
        fs::remove_all(root_, ec);
        return root_;
    }
    void TearDown() override {
        unsetenv("PGPASSWORD");
        std::error_code ec;
        if (!root_.empty())
            fs::remove_all(root_, ec);
    }

private:
    fs::path root_;
};

TEST_P(QuarterSmallTest, TheImportedQuarterAndTheSameTripsTypedByHandFileTheSameReturns) {
    const fs::path root = Root("dervane-small-");
    Quarter quarter;
    std::string made;
    ASSERT_TRUE(MakeQuarter(root / "files", 5, quarter, made)) << made;
    const QuarterFiles& files = quarter.files;

    // The quarter as the files bring it.
    testsupport::TestDatabase imported(GetParam());
    if (imported.ClusterMissing())
        GTEST_SKIP() << imported.Problem();
    ASSERT_TRUE(imported.Ready()) << imported.Problem();
    WriteSettings(root / "imported", imported.SettingsKeys(), true);
    std::vector<TripEntry> trips;
    std::map<std::string, std::string> returns;
    std::string figures;
    std::vector<std::string> tripConflicts, fuelConflicts;
    {
        Program program(root / "imported");
        ASSERT_TRUE(program.Ok()) << program.Problem();
        ASSERT_TRUE(SeedCompany(quarter));
        for (Stage stage : {Stage::Reduce, Stage::Units, Stage::Mileage, Stage::Fuel}) {
            std::string why;
            ASSERT_TRUE(RunStage(program, stage, files, why)) << StageName(stage) << ": " << why;
        }
        trips = ReadTrips();
        DV_TaxCalcs* calcs = program.GenerateBaseData(files.quarter, files.year);
        ASSERT_NE(calcs, nullptr) << program.BoxTexts();
        figures = IftaFigures(*calcs).Text();
        program.OpenReturns(files.quarter, files.year, files.returns);
        returns = ReturnTexts(program);
        program.CloseAll();
        tripConflicts = ReportRows(program, "Trip Conflicts", files);
        fuelConflicts = ReportRows(program, "Fuel Purchase Conflicts", files);
    }
    ASSERT_FALSE(trips.empty());
    // Every return the fleet owes opened: its base's IFTA return and a weight-distance return per state it drove
    // in (Kentucky's, New Mexico's, New York's highway use and Oregon's weight-mile).
    EXPECT_EQ(std::count_if(returns.begin(), returns.end(),
                            [](const auto& r) { return r.first.starts_with("Illinois IFTA Quarterly Fuel Tax Return for "); }),
              1);
    std::size_t weightDistance = 0;
    for (const auto& [title, text] : returns)
        weightDistance += title.find("Weight") != std::string::npos || title.find("Highway Use") != std::string::npos;
    EXPECT_EQ(weightDistance, files.returns.size() - 1);

    // The conflict reports list exactly the faults the quarter holds: the purchase outside any trip in the fuel
    // conflicts; no planted fault is a trip conflict. The import reports list exactly the planted lines (the one
    // refused, the one without its receipt).
    std::vector<std::string> planted;
    std::map<fs::path, std::set<int>> plantedLines;
    for (const FleetQuarterFault& fault : quarter.manifest.faults) {
        if (fault.report == "import log")
            plantedLines[fault.file.filename()].insert(fault.line);
        if (fault.report != "FCN")
            continue;
        for (const FleetQuarterPurchase& p : quarter.manifest.purchases) {
            if (p.file == fault.file && p.line == fault.line)
                planted.push_back(p.unit + " " + p.jurisdiction + " " + FormatText("%.2f", p.gallons));
        }
    }
    std::sort(planted.begin(), planted.end());
    EXPECT_FALSE(planted.empty());
    EXPECT_EQ(FuelConflictPurchases(fuelConflicts), planted);
    EXPECT_TRUE(tripConflicts.empty()) << tripConflicts.front();
    for (const fs::path& fuel : files.fuel) {
        EXPECT_EQ(ReportedLines(fs::path(fuel).replace_extension(".log")), plantedLines[fuel.filename()])
            << fuel.filename();
    }

    // The same trips typed by hand into a second database (its units from the same unit file).
    testsupport::TestDatabase typed(GetParam());
    ASSERT_TRUE(typed.Ready()) << typed.Problem();
    WriteSettings(root / "typed", typed.SettingsKeys(), false);
    {
        Program program(root / "typed");
        ASSERT_TRUE(program.Ok()) << program.Problem();
        ASSERT_TRUE(SeedCompany(quarter));
        std::string why;
        ASSERT_TRUE(RunStage(program, Stage::Units, files, why)) << why;
        for (const TripEntry& trip : trips)
            ASSERT_TRUE(EnterTrip(program, trip, why)) << why;
        program.CloseAll();
        DV_TaxCalcs* calcs = program.GenerateBaseData(files.quarter, files.year);
        ASSERT_NE(calcs, nullptr) << program.BoxTexts();
        EXPECT_EQ(IftaFigures(*calcs).Text(), figures);
        program.OpenReturns(files.quarter, files.year, files.returns);
        EXPECT_EQ(ReturnTexts(program), returns);
        program.CloseAll();
        EXPECT_EQ(ReportRows(program, "Trip Conflicts", files), tripConflicts);
        EXPECT_EQ(ReportRows(program, "Fuel Purchase Conflicts", files), fuelConflicts);
    }
}

// A trip of a unit whose odometer counts kilometres, typed into the trip sheet in kilometres: the sheet's end
// odometer, the distance the reports show in miles, and the miles of the base data and the IFTA return are the same
// distance. The legs keep it in miles, so every output but the sheet shows miles.
TEST_P(QuarterSmallTest, AKilometreTripTypedIntoTheSheetShowsOneDistanceInTheSheetTheReportsAndTheReturn) {
    const fs::path root = Root("dervane-km-");
    testsupport::TestDatabase database(GetParam());
    if (database.ClusterMissing())
        GTEST_SKIP() << database.Problem();
    ASSERT_TRUE(database.Ready()) << database.Problem();
    WriteSettings(root, database.SettingsKeys(), false);
    {
        Program program(root);
        ASSERT_TRUE(program.Ok()) << program.Problem();
        DB_Query seed;
        seed.SetStatement("insert into Company (Name, Address1, City, Jurisdiction, ZipCode) values "
                          "('Prairie Freight', '1 Main St', 'Toledo', 'OH', '43601')");
        ASSERT_TRUE(seed.RunStatement());
        seed.SetStatement("insert into Units (ID, FuelType, GWeight, CGWeight, AxleCount, OdometerRecords) values "
                          "('KM1', 'Diesel', 80000, 80000, 5, 'K')");
        ASSERT_TRUE(seed.RunStatement());
        ASSERT_TRUE(gDatabase.CommitWork());

        // Ohio 300 km and Pennsylvania 250 km of which 50 on toll roads, from 100,000 km.
        TripEntry trip{"KT1", "KM1", "2025-11-03 08:00:00 am", "2025-11-04 06:00:00 pm", 100000, {}, {}};
        trip.legs.push_back({"OH", "2025-11-03 08:00:00 am", 300, 0});
        trip.legs.push_back({"PA", "2025-11-03 02:00:00 pm", 200, 50});
        std::string why;
        ASSERT_TRUE(EnterTrip(program, trip, why)) << why;
        // The dates typed after the odometer took the unit's odometer from its history (none: 0), as they do on a
        // trip without legs; the clerk types it again.
        ASSERT_TRUE(program.TypeHeader("StartOdometer", "100000"));
        ASSERT_TRUE(program.Save());
        double endOdometer = 0;
        ASSERT_TRUE(program.TripSheet()->GetNamedNumber("EndOdometer", endOdometer));
        EXPECT_NEAR(endOdometer, 100550, 1e-6);
        DB_Query stored("Trips", "StartOdometer", "Number='KT1'");
        double startMiles = 0;
        ASSERT_TRUE(stored.RunSelect() && stored.FetchNext());
        stored.GetDouble(0, startMiles);
        stored.CloseTable();
        EXPECT_NEAR(startMiles * 1.609344, 100000, 1e-6);
        program.CloseAll();

        const double kilometresPerMile = 1.609344;
        const double miles = 550 / kilometresPerMile; // 341.75...
        // Trip summary and unit summary: the trip's and the unit's total distance, in miles.
        std::vector<std::string> cells;
        for (const std::string& row : ReportRows(program, "Trip Summary", QuarterFiles{.year = 2025, .quarter = 4})) {
            std::stringstream in(row);
            std::vector<std::string> c;
            for (std::string cell; std::getline(in, cell, '\t');)
                c.push_back(cell);
            if (!c.empty() && Trimmed(c[0]) == "KT1")
                cells = c;
        }
        ASSERT_GE(cells.size(), 8u);
        EXPECT_NEAR(std::atof(cells[5].c_str()), 50 / kilometresPerMile, 1e-5);
        EXPECT_NEAR(std::atof(cells[7].c_str()), miles, 1e-5);

        // The base data and the Ohio return: whole miles per jurisdiction (186 + 155), as the legs hold them.
        DV_TaxCalcs* calcs = program.GenerateBaseData(4, 2025);
        ASSERT_NE(calcs, nullptr) << program.BoxTexts();
        const FuelTypeTotals* diesel = nullptr;
        for (const FuelTypeTotals& totals : calcs->FuelTotals)
            if (totals.FuelType->Abbreviation == "D")
                diesel = &totals;
        ASSERT_NE(diesel, nullptr);
        EXPECT_EQ(diesel->NonTollDist + diesel->TollDist,
                  std::round(300 / kilometresPerMile) + std::round(250 / kilometresPerMile));
        EXPECT_EQ(diesel->TollDist, std::round(50 / kilometresPerMile));
        const double fleetMiles = diesel->NonTollDist + diesel->TollDist;
        program.OpenReturns(4, 2025, {"OH:"});
        platform::ss::Book* book = nullptr;
        for (MainWinMDIChild* child : program.Client().TaxFormChildren())
            if (auto* form = dynamic_cast<DV_TaxFormWindow*>(child->ClientWindow()))
                book = form->GetBook();
        ASSERT_NE(book, nullptr) << program.BoxTexts();
        EXPECT_DOUBLE_EQ(BookFormSheet(*book).Number("FleetDist1"), fleetMiles);
        program.CloseAll();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, QuarterSmallTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                             return testsupport::EngineName(info.param);
                         });

} // namespace
