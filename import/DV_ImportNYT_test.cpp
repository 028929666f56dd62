// The New York toll importer on both engines: a month's records merge a trip's New York legs of one loaded state
// into one leg that keeps all their miles, the later legs close up and the exit odometers run on again; the same
// month imported twice gives the same legs; filed legs are never changed; each refused record is reported.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/db/DB_Record.h"
#include "import/DV_ImportNYT.h"
#include "import/ImportFormat.h"
#include "import/ImportTestSupport.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;
using importtest::ScriptedProgress;

namespace {

// The shipped format: unit 1-10, date 11-20, time 21-28, toll miles 29-36, loaded 37.
std::string Toll(const char* unit, const char* date, const char* time, const char* miles, const char* loaded) {
    return FormatText("%-10s%-10s%-8s%8s%s", unit, date, time, miles, loaded);
}

class NewYorkTollTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
        Exec("insert into Units (ID, ActiveUnit) values ('U1', 'Y')");
        Exec("insert into Units (ID, ActiveUnit) values ('OLD', 'N')");
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values "
             "('N1', 'U1', '2026-03-02 08:00:00', '2026-03-04 18:00:00', 1000)");
        const char* legs[][4] = {{"1", "PA", "100", "Y"}, {"2", "NY", "40", "Y"}, {"3", "NY", "30", "Y"},
                                 {"4", "NY", "25", "N"},  {"5", "NY", "20", "Y"}, {"6", "VT", "10", "Y"}};
        for (const auto& leg : legs) {
            Exec(FormatText("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles, Loaded, "
                            "EnterDate) values ('N1', %s, '%s', %s, '%s', '2026-03-02 08:00:00')",
                            leg[0], leg[1], leg[2], leg[3]));
        }
        // A trip whose New York leg is filed.
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
             "('N2', 'U1', '2026-03-10 08:00:00', '2026-03-11 18:00:00')");
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles, TollMiles, Loaded, "
             "EnterDate, CloseOutQuarter, CloseOutYear) values ('N2', 1, 'NY', 50, 7, 'Y', '2026-03-10 08:00:00', 1, 2026)");
        gDatabase.CommitWork();
    }
    // A bad line is the report's business: no import here may raise a database error (the legs' numbers and
    // close-out quarters were read by the wrong type, a box for every leg).
    void TearDown() override {
        for (const auto& box : boxes.Shown()) ADD_FAILURE() << box.title << ": " << box.text;
        DbTest::TearDown();
    }
    static std::vector<std::string> Legs(const std::string& trip) {
        DB_Query legs("TripLegs", "LegSequence, Jurisdiction, NonTollMiles, TollMiles, Loaded, ExitOdometer",
                      ("TripNumber = '" + trip + "'").c_str(), nullptr, nullptr, "LegSequence");
        std::vector<std::string> rows;
        if (!legs.RunSelect()) return rows;
        while (legs.FetchNext()) {
            short sequence = 0;
            std::string code, loaded;
            double free = 0, toll = 0, exit = 0;
            legs.GetShort(0, sequence);
            legs.GetString(1, code);
            legs.GetDouble(2, free);
            legs.GetDouble(3, toll);
            legs.GetString(4, loaded);
            legs.GetDouble(5, exit);
            rows.push_back(FormatText("%d %s %.0f/%.0f %s %.0f", sequence, code, free, toll, loaded, exit));
        }
        return rows;
    }
    fs::path WriteFile(const std::string& name, const std::vector<std::string>& lines) {
        return importtest::WriteLines(Database().Folder() / name, lines);
    }
    static std::string Read(const fs::path& path) { return importtest::ReadText(path); }
};

TEST_P(NewYorkTollTest, AMonthImportedTwiceGivesTheSameLegsAndFiledLegsStayAsFiled) {
    const fs::path file = WriteFile("march.nyt", {
        Toll("U1", "03/03/2026", "1000AM", "50", "L"),
        Toll("U1", "03/03/2026", "1100AM", "5", "e"),
        Toll("U1", "04/03/2026", "1000AM", "5", "L"),
        Toll("OLD", "03/03/2026", "1000AM", "5", "L"),
        Toll("U1", "03/10/2026", "1200PM", "10", "L"),
        Toll("U1", "03/03/2026", "1000AM", "500", "L"),
        Toll("U1", "03/03/2026", "1000AM", "5", "Y"),
        Toll("U1", "03/20/2026", "1000AM", "5", "L"),
    });
    const std::vector<std::string> expected = {"1 PA 100/0 Y 1100", "2 NY 40/50 Y 1190", "3 NY 20/5 N 1215",
                                               "4 VT 10/0 Y 1225"};
    const ImportFormat format("Default", 6);
    for (int round = 1; round <= 2; ++round) {
        ScriptedProgress progress;
        DV_ImportNYT importer(progress, file.string(), false, nullptr, format, 3, 2026);
        EXPECT_EQ(importer.Run(), 1);
        gDatabase.CommitWork();
        EXPECT_EQ(Legs("N1"), expected) << "round " << round;
        EXPECT_EQ(Legs("N2"), (std::vector<std::string>{"1 NY 50/7 Y 0"})) << "filed: never reset nor merged";
        EXPECT_EQ(importer.GoodCount(), 2);
        EXPECT_EQ(importer.BadCount(), 6);
    }
    const std::string report = Read(Database().Folder() / "march.log");
    const auto says = [&](int line, const std::string& message) {
        return report.find(FormatText("Line %d\t : ", line) + FormatText("%40s", message)) != std::string::npos;
    };
    EXPECT_TRUE(says(3, "Invalid date")) << report;
    EXPECT_NE(report.find("Line 4\t : Unit has been deleted."), std::string::npos);
    EXPECT_TRUE(says(5, "New York leg is filed, not changed"));
    EXPECT_TRUE(says(6, "Toll receipt has more miles than the trip"));
    EXPECT_TRUE(says(7, "An invalid loaded/empty flag"));
    EXPECT_TRUE(says(8, "Trip is not found"));
}

TEST_P(NewYorkTollTest, DontSaveKeepsTheLegsAndTheMonthDecidesWhatIsReset) {
    Exec("update TripLegs set TollMiles = 3 where TripNumber = 'N1' and LegSequence = 2");
    gDatabase.CommitWork();
    const std::vector<std::string> before = Legs("N1");
    const fs::path file = WriteFile("feb.nyt", {Toll("U1", "02/03/2026", "1000AM", "5", "L")});
    const ImportFormat format("Default", 6);
    {
        ScriptedProgress progress;
        progress.decision = -1;
        DV_ImportNYT importer(progress, file.string(), false, nullptr, format, 2, 2026);
        EXPECT_EQ(importer.TollMonthEnd(), "2/28/2026");
        importer.Run();
        gDatabase.RollbackWork();
    }
    EXPECT_EQ(Legs("N1"), before);
    {
        // February's import leaves March's legs alone.
        ScriptedProgress progress;
        DV_ImportNYT importer(progress, file.string(), false, nullptr, format, 2, 2026);
        importer.Run();
        gDatabase.CommitWork();
    }
    EXPECT_EQ(Legs("N1"), before);
}

// Of two trips that cover a toll's moment the one that starts first takes it; a loaded toll on a trip whose New York
// legs are all empty matches nothing; a toll without its time is reported, takes the format's default time and is
// stored.
TEST_P(NewYorkTollTest, TheEarlierTripTakesATollAndALoadedTollNeedsALoadedLeg) {
    // W1 runs to the last minute of the 16th, so that it covers the toll without a time whatever the clock says.
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('W1', 'U1', '2026-03-15 06:00:00', '2026-03-16 23:59:59')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('W2', 'U1', '2026-03-15 08:00:00', '2026-03-15 20:00:00')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('E1', 'U1', '2026-03-25 08:00:00', '2026-03-25 18:00:00')");
    for (const char* trip : {"W1", "W2"}) {
        Exec(std::string("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles, Loaded, "
                         "EnterDate) values ('") + trip + "', 1, 'NY', 60, 'Y', '2026-03-15 08:00:00')");
    }
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles, Loaded, EnterDate) values "
         "('E1', 1, 'NY', 30, 'N', '2026-03-25 08:00:00')");
    gDatabase.CommitWork();
    const fs::path file = WriteFile("overlap.nyt", {
        Toll("U1", "03/15/2026", "1000AM", "12", "L"),
        Toll("U1", "03/25/2026", "1000AM", "5", "L"),
        Toll("U1", "03/16/2026", "", "8", "L"),
    });
    const ImportFormat format("Default", 6);
    ScriptedProgress progress;
    DV_ImportNYT importer(progress, file.string(), false, nullptr, format, 3, 2026);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "overlap.log");
    // W1 takes both tolls, the second at the format's default time (the present time of day, on the 16th, which only
    // W1 covers); its exit odometer runs on again. The other trips are not touched.
    EXPECT_EQ(Legs("W1"), (std::vector<std::string>{"1 NY 40/20 Y 60"})) << report;
    EXPECT_EQ(Legs("W2"), (std::vector<std::string>{"1 NY 60/0 Y 0"})) << report;
    EXPECT_EQ(Legs("E1"), (std::vector<std::string>{"1 NY 30/0 N 0"})) << report;
    const auto says = [&](int line, const std::string& message) {
        return report.find(FormatText("Line %d\t : ", line) + FormatText("%40s", message)) != std::string::npos;
    };
    EXPECT_TRUE(says(2, "Value of Loaded field does not match in database.")) << report;
    EXPECT_TRUE(says(3, "Time is not specified")) << report;
    EXPECT_FALSE(says(3, "Trip is not found")) << report;
}

// A toll at the first or the last minute of a trip is the trip's own; a minute before or after it, no trip takes it.
TEST_P(NewYorkTollTest, TollsAtATripsFirstAndLastMinuteAreItsOwn) {
    const fs::path file = WriteFile("ends.nyt", {
        Toll("U1", "03/02/2026", "0800AM", "5", "L"),
        Toll("U1", "03/04/2026", "0600PM", "3", "L"),
        Toll("U1", "03/02/2026", "0759AM", "2", "L"),
        Toll("U1", "03/04/2026", "0601PM", "1", "L"),
    });
    const ImportFormat format("Default", 6);
    ScriptedProgress progress;
    DV_ImportNYT importer(progress, file.string(), false, nullptr, format, 3, 2026);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "ends.log");
    EXPECT_EQ(importer.GoodCount(), 2) << report;
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'N1' and TollMiles = 8"), 1) << report;
    for (int line : {3, 4}) {
        EXPECT_NE(report.find(FormatText("Line %d\t : ", line) + FormatText("%40s", "Trip is not found")),
                  std::string::npos)
            << line << "\n" << report;
    }
}

// Records of no unit, an unknown unit or toll miles that do not read are refused with their message and change no
// leg.
TEST_P(NewYorkTollTest, RecordsWithoutAKnownUnitOrReadableMilesChangeNothing) {
    const struct {
        std::string line;
        const char* message;
    } cases[] = {
        {Toll("", "03/03/2026", "1000AM", "5", "L"), "Unit is not specified"},
        {Toll("NOPE", "03/03/2026", "1000AM", "5", "L"), "Unit does not exist"},
        {Toll("U1", "03/03/2026", "1000AM", "5x", "L"), "Invalid toll miles"},
        {Toll("U1", "03/03/2026", "1000AM", "-5", "L"), "Invalid toll miles"},
    };
    std::vector<std::string> lines;
    for (const auto& c : cases) lines.push_back(c.line);
    const fs::path file = WriteFile("refused.nyt", lines);
    const std::vector<std::string> before = Legs("N1");
    const ImportFormat format("Default", 6);
    ScriptedProgress progress;
    DV_ImportNYT importer(progress, file.string(), false, nullptr, format, 3, 2026);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(Legs("N1"), before);
    const std::string report = Read(Database().Folder() / "refused.log");
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        EXPECT_NE(report.find(FormatText("Line %d\t : ", n) + FormatText("%40s", c.message)), std::string::npos)
            << c.line << "\n" << report;
    }
    EXPECT_EQ(importer.GoodCount(), 0);
    EXPECT_EQ(importer.BadCount(), 4);
}

// The month's reset gives the toll miles of its loaded and empty New York legs back to their non-toll miles (up to
// the last second of its last day), and leaves legs of another month, of another jurisdiction or of another loaded
// letter as they are.
TEST_P(NewYorkTollTest, TheMonthsResetTouchesOnlyItsLoadedAndEmptyNewYorkLegs) {
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('R1', 'U1', '2026-03-31 20:00:00', '2026-04-01 18:00:00')");
    const struct {
        int sequence;
        const char* jurisdiction;
        const char* loaded;
        const char* enter;
    } legs[] = {{1, "NY", "Y", "2026-03-31 23:30:00"}, {2, "NY", "N", "2026-03-01 00:00:00"},
                {3, "NY", "X", "2026-03-15 08:00:00"}, {4, "NY", "Y", "2026-04-01 00:00:00"},
                {5, "NY", "Y", "2026-02-28 23:00:00"}, {6, "PA", "Y", "2026-03-15 08:00:00"},
                {7, "NY", "Y", "2026-03-31 23:59:30"}};
    for (const auto& leg : legs) {
        Exec(FormatText("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles, TollMiles, Loaded, "
                        "EnterDate) values ('R1', %d, '%s', 10, 4, '%s', '%s')",
                        leg.sequence, leg.jurisdiction, leg.loaded, leg.enter));
    }
    gDatabase.CommitWork();
    const fs::path file = WriteFile("reset.nyt", {Toll("NOPE", "03/03/2026", "1000AM", "5", "L")});
    const ImportFormat format("Default", 6);
    ScriptedProgress progress;
    DV_ImportNYT importer(progress, file.string(), false, nullptr, format, 3, 2026);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(Legs("R1"), (std::vector<std::string>{"1 NY 14/0 Y 0", "2 NY 14/0 N 0", "3 NY 10/4 X 0",
                                                     "4 NY 10/4 Y 0", "5 NY 10/4 Y 0", "6 PA 10/4 Y 0",
                                                     "7 NY 14/0 Y 0"}))
        << "the month's last minute is the month's to its last second";
}

// The chosen month runs from its first to its last day, February's by the leap years; a toll on either end day is
// taken, one a day beyond either end is an invalid date.
TEST_P(NewYorkTollTest, TheMonthRunsFromItsFirstToItsLastDay) {
    const struct {
        int month, year;
        const char* end;
    } months[] = {{2, 2028, "2/29/2028"}, {2, 2100, "2/28/2100"}, {2, 2000, "2/29/2000"},
                  {4, 2026, "4/30/2026"}, {12, 2026, "12/31/2026"}, {1, 2027, "1/31/2027"}};
    const ImportFormat format("Default", 6);
    const fs::path none = WriteFile("none.nyt", {});
    for (const auto& m : months) {
        ScriptedProgress progress;
        DV_ImportNYT importer(progress, none.string(), false, nullptr, format, m.month, m.year);
        EXPECT_EQ(importer.TollMonthEnd(), m.end) << m.month << "/" << m.year;
    }
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('F1', 'U1', '2028-01-31 00:00:00', '2028-03-01 23:59:59')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles, Loaded, EnterDate) values "
         "('F1', 1, 'NY', 100, 'Y', '2028-02-10 08:00:00')");
    gDatabase.CommitWork();
    const fs::path file = WriteFile("leap.nyt", {
        Toll("U1", "02/01/2028", "0800AM", "1", "L"),
        Toll("U1", "02/29/2028", "1159PM", "2", "L"),
        Toll("U1", "01/31/2028", "1159PM", "4", "L"),
        Toll("U1", "03/01/2028", "1200AM", "8", "L"),
    });
    ScriptedProgress progress;
    DV_ImportNYT importer(progress, file.string(), false, nullptr, format, 2, 2028);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    const std::string report = Read(Database().Folder() / "leap.log");
    EXPECT_EQ(Legs("F1"), (std::vector<std::string>{"1 NY 97/3 Y 100"})) << report;
    for (int line : {3, 4}) {
        EXPECT_NE(report.find(FormatText("Line %d\t : ", line) + FormatText("%40s", "Invalid date")),
                  std::string::npos)
            << report;
    }
    EXPECT_EQ(importer.GoodCount(), 2);
}

// A toll without its time takes the format's default time, read as a line's time is ("7 pm"); a default that is no
// time refuses the toll as of an invalid time, and it splits no leg.
TEST_P(NewYorkTollTest, ATollWithoutItsTimeTakesTheDefaultReadAsALinesTime) {
    const fs::path file = WriteFile("notime.nyt", {Toll("U1", "03/03/2026", "", "5", "L")});
    const struct {
        const char* fallback;
        std::vector<std::string> legs;
        bool invalid;
    } cases[] = {
        {"7 pm", {"1 PA 100/0 Y 1100", "2 NY 85/5 Y 1190", "3 NY 25/0 N 1215", "4 VT 10/0 Y 1225"}, false},
        // The month's reset alone: the first toll's miles go back to the non-toll miles.
        {"soon", {"1 PA 100/0 Y 1100", "2 NY 90/0 Y 1190", "3 NY 25/0 N 1215", "4 VT 10/0 Y 1225"}, true},
    };
    for (const auto& c : cases) {
        ImportFormat format("Default", 6);
        format.Fields[2].DefaultValue = c.fallback;
        ScriptedProgress progress;
        DV_ImportNYT importer(progress, file.string(), false, nullptr, format, 3, 2026);
        EXPECT_EQ(importer.Run(), 1);
        const std::string report = Read(Database().Folder() / "notime.log");
        EXPECT_EQ(Legs("N1"), c.legs) << c.fallback << "\n" << report;
        gDatabase.CommitWork();
        EXPECT_NE(report.find("Line 1\t : " + FormatText("%40s", "Time is not specified")), std::string::npos)
            << report;
        EXPECT_EQ(report.find("Line 1\t : " + FormatText("%40s", "Invalid time")) != std::string::npos, c.invalid)
            << c.fallback << "\n" << report;
        EXPECT_EQ(report.find("Trip is not found"), std::string::npos) << c.fallback << "\n" << report;
    }
}

// A toll without its date takes the format's default date, which is written year first ("2026/03/03"); one of
// another month refuses the toll as of an invalid date.
TEST_P(NewYorkTollTest, ATollWithoutItsDateTakesTheFormatsDefaultDate) {
    const fs::path file = WriteFile("nodate.nyt", {Toll("U1", "", "1000AM", "5", "L")});
    const struct {
        const char* fallback;
        std::vector<std::string> legs;
        bool invalid;
    } cases[] = {
        {"2026/03/03", {"1 PA 100/0 Y 1100", "2 NY 85/5 Y 1190", "3 NY 25/0 N 1215", "4 VT 10/0 Y 1225"}, false},
        {"2026/04/03", {"1 PA 100/0 Y 1100", "2 NY 90/0 Y 1190", "3 NY 25/0 N 1215", "4 VT 10/0 Y 1225"}, true},
    };
    for (const auto& c : cases) {
        ImportFormat format("Default", 6);
        format.Fields[1].DefaultValue = c.fallback;
        ScriptedProgress progress;
        DV_ImportNYT importer(progress, file.string(), false, nullptr, format, 3, 2026);
        EXPECT_EQ(importer.Run(), 1);
        const std::string report = Read(Database().Folder() / "nodate.log");
        EXPECT_EQ(Legs("N1"), c.legs) << c.fallback << "\n" << report;
        gDatabase.CommitWork();
        EXPECT_EQ(report.find("Line 1\t : " + FormatText("%40s", "Invalid date")) != std::string::npos, c.invalid)
            << c.fallback << "\n" << report;
    }
}

// A trip over the end of March: a month's tolls split only that month's New York legs. March's toll leaves April's
// leg (the next quarter's miles) where it is; with March filed, April's toll still splits April's leg, and April
// imported twice gives the same legs.
TEST_P(NewYorkTollTest, AMonthsTollsSplitOnlyThatMonthsLegsOfATripOverTheQuarterEnd) {
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values "
         "('Q1', 'U1', '2026-03-31 20:00:00', '2026-04-01 18:00:00', 5000)");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles, Loaded, EnterDate) values "
         "('Q1', 1, 'NY', 100, 'Y', '2026-03-31 21:00:00'), ('Q1', 2, 'NY', 80, 'Y', '2026-04-01 03:00:00'), "
         "('Q1', 3, 'PA', 50, 'Y', '2026-04-01 08:00:00')");
    gDatabase.CommitWork();
    const ImportFormat format("Default", 6);
    const auto import = [&](const char* name, const std::string& line, int month) {
        const fs::path file = WriteFile(name, {line});
        ScriptedProgress progress;
        DV_ImportNYT importer(progress, file.string(), false, nullptr, format, month, 2026);
        EXPECT_EQ(importer.Run(), 1);
        gDatabase.CommitWork();
        EXPECT_EQ(importer.GoodCount(), 1) << importtest::ReadText(file.parent_path() / (file.stem().string() + ".log"));
    };
    import("march.nyt", Toll("U1", "03/31/2026", "1000PM", "30", "L"), 3);
    EXPECT_EQ(Legs("Q1"), (std::vector<std::string>{"1 NY 70/30 Y 5100", "2 NY 80/0 Y 5180", "3 PA 50/0 Y 5230"}))
        << "March's toll keeps April's 80 miles in April";
    // The first quarter is closed out: its leg is filed.
    Exec("update TripLegs set CloseOutQuarter = 1, CloseOutYear = 2026 where TripNumber = 'Q1' and LegSequence = 1");
    gDatabase.CommitWork();
    for (int round = 1; round <= 2; ++round) {
        import("april.nyt", Toll("U1", "04/01/2026", "0400AM", "20", "L"), 4);
        EXPECT_EQ(Legs("Q1"), (std::vector<std::string>{"1 NY 70/30 Y 5100", "2 NY 60/20 Y 5180", "3 PA 50/0 Y 5230"}))
            << "round " << round;
    }
}

// A routed trip enters every leg at its start: a toll of the next month on such a trip still splits its New York leg.
TEST_P(NewYorkTollTest, ATollOfTheNextMonthSplitsATripWhoseLegsAllCarryItsStart) {
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values "
         "('R1', 'U1', '2026-03-31 20:00:00', '2026-04-01 18:00:00', 5000)");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles, Loaded, EnterDate) values "
         "('R1', 1, 'PA', 40, 'Y', '2026-03-31 20:00:00'), ('R1', 2, 'NY', 180, 'Y', '2026-03-31 20:00:00')");
    gDatabase.CommitWork();
    const fs::path file = WriteFile("april.nyt", {Toll("U1", "04/01/2026", "0400AM", "20", "L")});
    const ImportFormat format("Default", 6);
    ScriptedProgress progress;
    DV_ImportNYT importer(progress, file.string(), false, nullptr, format, 4, 2026);
    EXPECT_EQ(importer.Run(), 1);
    gDatabase.CommitWork();
    EXPECT_EQ(importer.GoodCount(), 1) << importtest::ReadText(file.parent_path() / (file.stem().string() + ".log"));
    EXPECT_EQ(Legs("R1"), (std::vector<std::string>{"1 PA 40/0 Y 5040", "2 NY 160/20 Y 5220"}));
}

// Toll-road miles are taxable miles: a toll merges only the trip's taxable New York legs without a permit. A leg off
// the public roads (not taxable) and a leg under a trip permit keep their rows, flags and miles, so the return's
// taxable distance moves by nothing but the toll split; a toll longer than the taxable legs is refused.
TEST_P(NewYorkTollTest, ATollMergesOnlyTheTaxableLegsAndLeavesUntaxedAndPermitLegsApart) {
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values "
         "('T1', 'U1', '2026-03-20 08:00:00', '2026-03-21 18:00:00', 2000)");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles, Loaded, Taxable, PermitNumber, "
         "EnterDate) values "
         "('T1', 1, 'PA', 100, 'Y', 'Y', '', '2026-03-20 08:00:00'), "
         "('T1', 2, 'NY', 30, 'Y', 'N', '', '2026-03-20 10:00:00'), "
         "('T1', 3, 'NY', 40, 'Y', 'Y', '', '2026-03-20 11:00:00'), "
         "('T1', 4, 'NY', 25, 'Y', 'Y', 'P-7', '2026-03-20 12:00:00'), "
         "('T1', 5, 'NY', 20, 'Y', 'Y', '', '2026-03-20 13:00:00'), "
         "('T1', 6, 'VT', 10, 'Y', 'Y', '', '2026-03-20 14:00:00')");
    gDatabase.CommitWork();
    const auto legs = [] {
        DB_Query rows("TripLegs", "LegSequence, Jurisdiction, NonTollMiles, TollMiles, Taxable, PermitNumber, "
                      "ExitOdometer", "TripNumber = 'T1'", nullptr, nullptr, "LegSequence");
        std::vector<std::string> out;
        if (!rows.RunSelect()) return out;
        while (rows.FetchNext()) {
            short sequence = 0;
            std::string code, taxable, permit;
            double free = 0, toll = 0, exit = 0;
            rows.GetShort(0, sequence);
            rows.GetString(1, code);
            rows.GetDouble(2, free);
            rows.GetDouble(3, toll);
            rows.GetString(4, taxable);
            rows.GetString(5, permit);
            rows.GetDouble(6, exit);
            out.push_back(FormatText("%d %s %.0f/%.0f %s [%s] %.0f", sequence, code, free, toll, taxable.c_str(),
                                     permit.c_str(), exit));
        }
        return out;
    };
    const ImportFormat format("Default", 6);
    const auto import = [&](const char* name, const char* miles) {
        const fs::path file = WriteFile(name, {Toll("U1", "03/20/2026", "1200PM", miles, "L")});
        ScriptedProgress progress;
        DV_ImportNYT importer(progress, file.string(), false, nullptr, format, 3, 2026);
        EXPECT_EQ(importer.Run(), 1);
        gDatabase.CommitWork();
        return std::make_pair(importer.GoodCount(), Read(Database().Folder() / (std::string(name, 5) + ".log")));
    };
    const std::vector<std::string> split = {"1 PA 100/0 Y [] 2100", "2 NY 30/0 N [] 2130", "3 NY 10/50 Y [] 2190",
                                            "4 NY 25/0 Y [P-7] 2215", "5 VT 10/0 Y [] 2225"};
    for (int round = 1; round <= 2; ++round) {
        EXPECT_EQ(import("tollA.nyt", "50").first, 1) << "round " << round;
        EXPECT_EQ(legs(), split) << "round " << round;
    }
    // 60 taxable miles without a permit: a toll of 61 is more than they hold, whatever the other legs add.
    const auto [good, report] = import("tollB.nyt", "61");
    EXPECT_EQ(good, 0);
    EXPECT_NE(report.find("Toll receipt has more miles than the trip"), std::string::npos) << report;
    EXPECT_EQ(legs(), (std::vector<std::string>{"1 PA 100/0 Y [] 2100", "2 NY 30/0 N [] 2130", "3 NY 60/0 Y [] 2190",
                                                "4 NY 25/0 Y [P-7] 2215", "5 VT 10/0 Y [] 2225"}))
        << "the month's reset gave the toll back; the refused toll changes nothing more";
}

// The toll goes to the taxable New York legs without a permit wherever the trip has one, whichever leg comes first:
// a permit leg before them keeps its row and miles, and does not refuse a toll the ordinary legs can carry. A trip
// whose taxable legs all carry a permit merges those; one without a taxable leg merges its untaxed legs.
TEST_P(NewYorkTollTest, ATollGoesToTheTaxableLegsWithoutAPermitWhereverTheyStand) {
    struct Case {
        const char* name;
        std::vector<std::string> newYork;  // "miles taxable permit" of each New York leg, in order
        const char* toll;
        std::vector<std::string> legs;     // the trip's legs after the import
    };
    const Case cases[] = {
        {"a permit leg first", {"25 Y P-7", "40 Y -", "20 Y -"}, "50",
         {"1 PA 100/0 Y [] 2100", "2 NY 25/0 Y [P-7] 2125", "3 NY 10/50 Y [] 2185", "4 VT 10/0 Y [] 2195"}},
        {"only permit legs taxable", {"30 N -", "25 Y P-7", "35 Y P-7"}, "50",
         {"1 PA 100/0 Y [] 2100", "2 NY 30/0 N [] 2130", "3 NY 10/50 Y [P-7] 2190", "4 VT 10/0 Y [] 2200"}},
        {"no taxable leg", {"30 N -", "20 N -"}, "15",
         {"1 PA 100/0 Y [] 2100", "2 NY 35/15 N [] 2150", "3 VT 10/0 Y [] 2160"}},
    };
    const ImportFormat format("Default", 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from TripLegs where TripNumber = 'T1'");
        Exec("delete from Trips where Number = 'T1'");
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values "
             "('T1', 'U1', '2026-03-20 08:00:00', '2026-03-21 18:00:00', 2000)");
        int sequence = 0;
        const auto leg = [&](const std::string& code, const std::string& miles, const std::string& taxable,
                             const std::string& permit) {
            Exec(FormatText("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, NonTollMiles, Loaded, "
                            "Taxable, PermitNumber, EnterDate) values ('T1', %d, '%s', %s, 'Y', '%s', '%s', "
                            "'2026-03-20 10:00:00')",
                            ++sequence, code, miles, taxable, permit == "-" ? "" : permit));
        };
        leg("PA", "100", "Y", "-");
        for (const std::string& text : c.newYork) {
            std::istringstream words(text);
            std::string miles, taxable, permit;
            words >> miles >> taxable >> permit;
            leg("NY", miles, taxable, permit);
        }
        leg("VT", "10", "Y", "-");
        ASSERT_TRUE(gDatabase.CommitWork());

        const fs::path file = WriteFile("tollP.nyt", {Toll("U1", "03/20/2026", "1200PM", c.toll, "L")});
        ScriptedProgress progress;
        {
            DV_ImportNYT importer(progress, file.string(), false, nullptr, format, 3, 2026);
            EXPECT_EQ(importer.Run(), 1);
            EXPECT_EQ(importer.GoodCount(), 1) << Read(Database().Folder() / "tollP.log");
        }
        ASSERT_TRUE(gDatabase.CommitWork());
        DB_Query rows("TripLegs", "LegSequence, Jurisdiction, NonTollMiles, TollMiles, Taxable, PermitNumber, "
                      "ExitOdometer", "TripNumber = 'T1'", nullptr, nullptr, "LegSequence");
        std::vector<std::string> legs;
        ASSERT_TRUE(rows.RunSelect());
        while (rows.FetchNext()) {
            short number = 0;
            std::string code, taxable, permit;
            double free = 0, toll = 0, exit = 0;
            rows.GetShort(0, number);
            rows.GetString(1, code);
            rows.GetDouble(2, free);
            rows.GetDouble(3, toll);
            rows.GetString(4, taxable);
            rows.GetString(5, permit);
            rows.GetDouble(6, exit);
            legs.push_back(FormatText("%d %s %.0f/%.0f %s [%s] %.0f", number, code, free, toll, taxable.c_str(),
                                      permit.c_str(), exit));
        }
        EXPECT_EQ(legs, c.legs);
    }
}

DERVANE_DB_TEST_SUITE(NewYorkTollTest);

} // namespace
