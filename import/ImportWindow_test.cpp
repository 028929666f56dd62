// Imports driven from the running program's main window on both engines, with the routing server library and its
// road data as the build installs them beside the program: Tools > Import Data... (and the tool-bar button) opens
// the import dialog; a multi-stop file of ten trips saved and run gives trips, stops and routed legs with running
// odometers, the report and the history lines; the same file again is refused line by line; Don't Save leaves the
// database as it was; a file with bad lines shows each line's messages in its report.
#include "import/ImportWindowFixture.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/TipControlBar.h"
#include "foundation/ui/TInputDialog.h"
#include "import/DV_Import.h"
#include "import/DV_ImportDlg.h"
#include "import/DV_ImportFmtPage.h"
#include "import/DV_ImportOptPage.h"
#include "import/DV_ImportSettingDlg.h"
#include "import/FuelPurchaseRecord.h"
#include "import/DV_ProcessingDlg.h"
#include "import/ImportCommands.h"
#include "import/ImportFormat.h"
#include "import/ImportTestSupport.h"
#include "platform/window/Application.h"
#include "reports/GetMonthYearDlg.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_Application.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;
using importtest::TrpLine;

namespace {
using namespace importwindow;

// Ten trips of unit U1 on ten days: Chicago, a fuel stop at Indianapolis, Columbus.
std::vector<std::string> TenTrips() {
    std::vector<std::string> lines;
    for (int t = 1; t <= 10; ++t) {
        const std::string trip = FormatText("W%02d", t);
        const std::string day = FormatText("04/%02d/2026", t);
        lines.push_back(TrpLine(trip, "U1", day, "0600AM", "Chicago, IL"));
        lines.push_back(TrpLine(trip, "U1", day, "1000AM", "Indianapolis, IN", "150"));
        lines.push_back(TrpLine(trip, "U1", day, "0200PM", "Columbus, OH"));
    }
    return lines;
}

TEST_P(ImportWindowTest, SaveAndRunRoutesTenTripsWithRunningOdometersAndASecondImportIsRefused) {
    ASSERT_NE(app_->RoutingServerId(), 0) << "the routing server library beside the program";
    const fs::path file = WriteFile("april.trp", TenTrips());
    ImportThroughTheMenu(file);

    EXPECT_TRUE(decisions_.saveAndRunEnabled);
    EXPECT_EQ(decisions_.finalMessage, "Process finished. Report is in april.LOG file.");
    EXPECT_EQ(decisions_.logShown, (Database().Folder() / "april.log").string());
    EXPECT_EQ(Count("Trips"), 10);
    EXPECT_EQ(Count("TripStops"), 10);
    EXPECT_EQ(Count("TripStops", "Jurisdiction = 'IN' and StopType = 'FS'"), 10);
    // Each trip's legs: Illinois, Indiana, Ohio, in order, with the odometer running on from trip to trip.
    EXPECT_EQ(Count("TripLegs"), 30);
    double odometer = 0;
    for (int t = 1; t <= 10; ++t) {
        const std::string trip = FormatText("W%02d", t);
        EXPECT_DOUBLE_EQ(Number("Trips", "StartOdometer", "Number = '" + trip + "'"), odometer) << trip;
        double legsTotal = 0;
        DB_Query legs("TripLegs", "Jurisdiction, TollMiles, NonTollMiles, ExitOdometer, Taxable",
                      ("TripNumber = '" + trip + "'").c_str(), nullptr, nullptr, "LegSequence");
        ASSERT_TRUE(legs.RunSelect());
        std::string states;
        while (legs.FetchNext()) {
            std::string code;
            double toll = 0, nonToll = 0, exit = 0;
            legs.GetString(0, code);
            legs.GetDouble(1, toll);
            legs.GetDouble(2, nonToll);
            legs.GetDouble(3, exit);
            states += code + " ";
            legsTotal += toll + nonToll;
            EXPECT_NEAR(exit, odometer + legsTotal, 1e-6) << trip << " " << code;
        }
        EXPECT_EQ(states, "IL IN OH ") << trip;
        EXPECT_GT(legsTotal, 300) << trip;
        EXPECT_LT(legsTotal, 400) << trip;
        odometer += legsTotal;
    }
    const std::string history = ReadFile(HistoryFile());
    const std::string header = file.string() + " was imported on ";
    const auto at = history.rfind(header);
    ASSERT_NE(at, std::string::npos) << history;
    EXPECT_NE(history.find("The above importing process added 1500.0 gallons to the database. ", at),
              std::string::npos);
    EXPECT_NE(history.find(" miles to the database. ", at), std::string::npos);
    EXPECT_TRUE(fs::exists(Database().Folder() / "april.log"));

    // The same file again, through the tool-bar button: every line is refused, nothing is added.
    const std::string before = Snapshot();
    decisions_ = Decisions{};
    ImportThroughTheMenu(file, true);
    EXPECT_EQ(Snapshot(), before);
    const std::string report = ReadFile(Database().Folder() / "april.log");
    EXPECT_NE(report.find("Line 30\t : " + FormatText("%40s", "Trip already exists")), std::string::npos)
        << report << "|" << decisions_.finalMessage << "|" << decisions_.waits;
}

// A file whose lines end with a lone carriage return, as old Macintosh programs write them: read by "\n" alone, it
// was one line, refused as too long, and the dialog counted one line.
TEST_P(ImportWindowTest, LinesEndedByCarriageReturnsAloneAreEachImported) {
    std::string text;
    for (const std::string& line : TenTrips()) text += line + "\r";
    const fs::path file = Database().Folder() / "classic.trp";
    std::ofstream(file, std::ios::binary) << text;
    EXPECT_EQ(DV_ImportDlg::CountLines(file.string()), 30);
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(file);
    EXPECT_EQ(decisions_.finalMessage, "Process finished. Report is in classic.LOG file.");
    EXPECT_EQ(Count("Trips"), 10);
    EXPECT_EQ(Count("TripStops", "Jurisdiction = 'IN' and StopType = 'FS'"), 10);
    const std::string report = ReadFile(Database().Folder() / "classic.log");
    EXPECT_EQ(report.find("Line is longer than 511 characters"), std::string::npos) << report;
}

// A file saved as "Unicode" text (UTF-16 with its mark, as Windows editors write it): read byte by byte, its first
// trip number carried the mark, a line of a zero byte followed every line, and every fixed column counted twice.
TEST_P(ImportWindowTest, AUnicodeFileImportsEveryLineByItsColumns) {
    std::string text = "\xFF\xFE";
    for (const std::string& line : TenTrips()) {
        for (const char c : line + "\r\n") text += std::string{c, '\0'};
    }
    const fs::path file = Database().Folder() / "unicode.trp";
    std::ofstream(file, std::ios::binary) << text;
    EXPECT_EQ(DV_ImportDlg::CountLines(file.string()), 30);
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(file);
    EXPECT_EQ(decisions_.finalMessage, "Process finished. Report is in unicode.LOG file.");
    EXPECT_EQ(Count("Trips", "Number like 'W%' and UnitID = 'U1'"), 10);
    EXPECT_EQ(Count("Trips"), 10);
    EXPECT_EQ(Count("TripStops", "Jurisdiction = 'IN' and StopType = 'FS'"), 10);
    const std::string report = ReadFile(Database().Folder() / "unicode.log");
    EXPECT_EQ(report.find("Line "), std::string::npos) << report;
}

TEST_P(ImportWindowTest, FuelPurchasesJoinANamedTripThatStoodBeforeOrMakeAPrefixedTripOfTheirOwn) {
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, Origin, Destination) values "
         "('T100', 'U1', '2026-03-01 08:00:00', '2026-03-10 18:00:00', 'Boston, MA', 'Hartford, CT')");
    Exec("insert into TripStops (TripNumber, StopSequence, StopType) values ('T100', 1, 'RV')");
    gDatabase.CommitWork();
    const std::vector<std::string> lines = {
        importtest::FpLine("T100", "U1", "03/05/2026", "1000AM", "Albany, NY", "100", "350"),
        importtest::FpLine("", "U1", "03/20/2026", "0900AM", "Toledo, OH", "80", "280"),
        importtest::FpLine("", "U1", "03/21/2026", "0900AM", "Erie, PA", "20", "70"),
    };
    const fs::path file = WriteFile("march.fp", lines);
    decisions_.decision = DV_ProcessingDlg::kDontSave;
    const std::string before = Snapshot();
    ImportThroughTheMenu(file, false, 4);
    EXPECT_EQ(Snapshot(), before) << "Don't Save";

    decisions_ = Decisions{};
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(file, false, 4);
    EXPECT_EQ(decisions_.finalMessage, "Process finished. Report is in march.LOG file.");
    EXPECT_EQ(Count("TripStops", "TripNumber = 'T100' and StopSequence = 2 and StopType = 'FP' and Gallons = 100"), 1);
    DB_Record t100("Trips", "StartDate, EndDate", "Number = 'T100'");
    ASSERT_TRUE(t100.Read());
    std::string start, end;
    t100.GetString("StartDate", start);
    t100.GetString("EndDate", end);
    EXPECT_EQ(start + " / " + end, "2026-03-01 08:00:00 am / 2026-03-10 06:00:00 pm") << "kept";
    // A purchase without a trip number that falls in no trip makes a trip of U1 under the format's prefix (with
    // matching on, the next day's purchase lies outside it and makes another); each line says its trip number is
    // missing.
    EXPECT_EQ(Count("Trips"), 3);
    EXPECT_EQ(Count("TripStops", "TripNumber = 'FP-1' and Gallons = 80"), 1);
    EXPECT_EQ(Count("TripStops", "TripNumber = 'FP-2' and Gallons = 20"), 1);
    DB_Record fp1("Trips", "StartDate, EndDate", "Number = 'FP-2'");
    ASSERT_TRUE(fp1.Read());
    fp1.GetString("StartDate", start);
    fp1.GetString("EndDate", end);
    EXPECT_EQ(start + " / " + end, "2026-03-21 09:00:00 am / 2026-03-21 09:00:00 am");
    const std::string report = ReadFile(Database().Folder() / "march.log");
    EXPECT_NE(report.find("Line 2\t : " + FormatText("%40s", "Trip FP-1 was created successfully")),
              std::string::npos) << report;
    EXPECT_NE(report.find("Line 3\t : " + FormatText("%40s", "Trip not specified")), std::string::npos)
        << report;
    const std::string history = ReadFile(HistoryFile());
    EXPECT_NE(history.rfind("The above importing process added 200.0 gallons to the database. "), std::string::npos);
}

TEST_P(ImportWindowTest, StateMileageAndOriginDestinationSamplesFromTheMainWindow) {
    Exec("insert into Units (ID, ActiveUnit) values ('101', 'Y')");
    Exec("insert into Units (ID, ActiveUnit) values ('102', 'Y')");
    gDatabase.CommitWork();
    const fs::path mileage = ShippedSample(Database().Folder(), "sample.sta");
    decisions_.decision = DV_ProcessingDlg::kDontSave;
    const std::string before = Snapshot();
    ImportThroughTheMenu(mileage, false, 2);
    EXPECT_EQ(Snapshot(), before) << "Don't Save";
    EXPECT_FALSE(decisions_.saveAndRunEnabled) << "state mileage is never routed";

    decisions_ = Decisions{};
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(mileage, false, 2);
    EXPECT_EQ(Count("Trips", "TripSource = 'M'"), 2);
    // Massachusetts' toll miles of each trip are a leg apart from its free miles, not taxable.
    EXPECT_EQ(Count("TripLegs", "TripNumber = '3001'"), 7);
    EXPECT_EQ(Count("TripLegs", "TripNumber = '3002' and Jurisdiction = 'MA' and Taxable = 'N' and TollMiles = 40.1"),
              1);
    EXPECT_NEAR(Number("TripLegs", "ExitOdometer", "TripNumber = '3002' and LegSequence = 3"), 109.0, 1e-6);
    EXPECT_NE(ReadFile(HistoryFile()).rfind("The above importing process added 1378.8 miles to the database. "),
              std::string::npos);

    // Origin and destination pairs, saved and run through the routing server beside the program.
    ASSERT_NE(app_->RoutingServerId(), 0);
    decisions_ = Decisions{};
    const fs::path pairs = ShippedSample(Database().Folder(), "sample.ods");
    ImportThroughTheMenu(pairs, false, 0);
    EXPECT_TRUE(decisions_.saveAndRunEnabled);
    EXPECT_EQ(Count("Trips", "Number = '4001' and Origin = 'Chicago, IL' and Destination = 'Columbus, OH'"), 1);
    DB_Query legs("TripLegs", "Jurisdiction", "TripNumber = '4001'", nullptr, nullptr, "LegSequence");
    ASSERT_TRUE(legs.RunSelect());
    std::string states;
    while (legs.FetchNext()) {
        std::string code;
        legs.GetString(0, code);
        states += code + " ";
    }
    EXPECT_EQ(states, "IL IN OH ");
}

TEST_P(ImportWindowTest, TheUnitSampleAddsANewUnitAndLeavesKnownOnesAlone) {
    Exec("insert into Units (ID, ActiveUnit, Driver, Comments) values ('102', 'Y', 'Rita', 'own truck')");
    Exec("insert into Units (ID, ActiveUnit, Driver) values ('103', 'N', 'Dan')");
    gDatabase.CommitWork();
    const fs::path file = ShippedSample(Database().Folder(), "sample.unt");
    const auto units = [] {
        std::string all;
        DB_Query rows("Units", "ID, ActiveUnit, Driver, Comments, GWeight, AxleCount", nullptr, nullptr, nullptr, "ID");
        rows.RunSelect();
        while (rows.FetchNext()) {
            for (int i = 0; i < 6; ++i) {
                std::string value;
                rows.GetString(i, value);
                all += value + "|";
            }
            all += "\n";
        }
        return all;
    };
    const std::string before = units();
    decisions_.decision = DV_ProcessingDlg::kDontSave;
    ImportThroughTheMenu(file, false, 5);
    EXPECT_EQ(units(), before) << "Don't Save";

    decisions_ = Decisions{};
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(file, false, 5);
    EXPECT_FALSE(decisions_.saveAndRunEnabled);
    EXPECT_EQ(units(), "101|Y|Sam Keller||80000|3|\n102|Y|Rita|own truck|0|3|\n103|N|Dan||0|3|\nU1|Y|Sam||0|3|\n");
    const std::string report = ReadFile(Database().Folder() / "sample.log");
    EXPECT_NE(report.find("Line 2\t : " + FormatText("%40s", "Unit already exists")), std::string::npos) << report;
    EXPECT_NE(report.find("Line 3\t : Unit already exists in historic records."), std::string::npos) << report;
}

TEST_P(ImportWindowTest, TheTrailerSampleAddsNewTrailersAndRefusesAKnownOne) {
    Exec("insert into Trailers (Number, Owner) values ('T-502', 'Leased')");
    gDatabase.CommitWork();
    const fs::path file = ShippedSample(Database().Folder(), "sample.tra");
    decisions_.decision = DV_ProcessingDlg::kDontSave;
    ImportThroughTheMenu(file, false, 7);
    EXPECT_EQ(DBCountRows("Trailers"), 1) << "Don't Save";
    decisions_ = Decisions{};
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(file, false, 7);
    EXPECT_EQ(DBCountRows("Trailers", "Number = 'T-501' and Owner = 'Keller Transport LLC' and Age = 'U'"), 1);
    EXPECT_EQ(DBCountRows("Trailers", "Number = 'T-502' and Owner = 'Leased'"), 1);
    EXPECT_NE(ReadFile(Database().Folder() / "sample.log").find("Trailer already exists"), std::string::npos);
}

TEST_P(ImportWindowTest, TheTollSampleSplitsNewYorkMilesTheSameWayTwice) {
    Exec("insert into Units (ID, ActiveUnit) values ('101', 'Y')");
    Exec("insert into Units (ID, ActiveUnit) values ('102', 'Y')");
    gDatabase.CommitWork();
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(ShippedSample(Database().Folder(), "sample.sta"), false, 2);
    // The mileage file gives no times, so its trips start and end at the time of day they were imported; the toll
    // file's tickets of the first evening fall inside trip 3001 whenever it starts earlier than that.
    Exec("update Trips set StartDate = '2026-05-11 08:00:00' where Number = '3001'");
    gDatabase.CommitWork();
    const fs::path tolls = ShippedSample(Database().Folder(), "sample.nyt");
    const auto may = [](QDialog& d) {
        auto& dialog = dynamic_cast<GetMonthYearDlg&>(d);
        dialog.ControlAs<QComboBox>(GetMonthYearDlg::kMonth)->setCurrentIndex(4);
        dialog.ControlAs<QLineEdit>(GetMonthYearDlg::kYear)->setText("2026");
        dialog.Dispatch(platform::IDOK);
    };
    const auto newYork = [] {
        DB_Query legs("TripLegs", "TripNumber, LegSequence, NonTollMiles, TollMiles, ExitOdometer",
                      "Jurisdiction = 'NY' or TripNumber = '3001'", nullptr, nullptr, "TripNumber, LegSequence");
        std::string all;
        legs.RunSelect();
        while (legs.FetchNext()) {
            std::string number;
            short sequence = 0;
            double free = 0, toll = 0, exit = 0;
            legs.GetString(0, number);
            legs.GetShort(1, sequence);
            legs.GetDouble(2, free);
            legs.GetDouble(3, toll);
            legs.GetDouble(4, exit);
            all += FormatText("%s-%d %.1f/%.1f %.1f\n", number, sequence, free, toll, exit);
        }
        return all;
    };
    for (int round = 1; round <= 2; ++round) {
        decisions_ = Decisions{};
        decisions_.decision = DV_ProcessingDlg::kSaveData;
        ImportThroughTheMenu(tolls, false, 6, may);
        EXPECT_EQ(newYork(), "3001-1 135.2/0.0 135.2\n3001-2 156.8/0.0 292.0\n3001-3 218.6/22.4 533.0\n"
                             "3001-4 320.1/46.0 899.1\n3001-5 152.5/125.5 1177.1\n3001-6 54.2/0.0 1231.3\n"
                             "3001-7 0.0/38.5 1269.8\n")
            << "round " << round << ReadFile(Database().Folder() / "sample.log");
        EXPECT_EQ(decisions_.finalMessage, "Process finished. Report is in sample.LOG file.");
    }
}

// A New York leg off the public roads (not taxable) keeps its miles and its flag when the month's tolls are
// imported from the main window: the toll splits the taxable leg only, so the return's taxable New York distance
// moves by nothing.
TEST_P(ImportWindowTest, TheTollSampleLeavesAnUntaxedNewYorkLegApart) {
    Exec("insert into Units (ID, ActiveUnit) values ('101', 'Y')");
    Exec("insert into Units (ID, ActiveUnit) values ('102', 'Y')");
    gDatabase.CommitWork();
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(ShippedSample(Database().Folder(), "sample.sta"), false, 2);
    Exec("update Trips set StartDate = '2026-05-11 08:00:00' where Number = '3001'");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, TollMiles, Loaded, "
         "Taxable) values ('3001', 8, 'NY', '2026-05-11 08:00:00', 30, 0, 'Y', 'N')");
    gDatabase.CommitWork();
    const auto may = [](QDialog& d) {
        auto& dialog = dynamic_cast<GetMonthYearDlg&>(d);
        dialog.ControlAs<QComboBox>(GetMonthYearDlg::kMonth)->setCurrentIndex(4);
        dialog.ControlAs<QLineEdit>(GetMonthYearDlg::kYear)->setText("2026");
        dialog.Dispatch(platform::IDOK);
    };
    decisions_ = Decisions{};
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(ShippedSample(Database().Folder(), "sample.nyt"), false, 6, may);
    DB_Query legs("TripLegs", "LegSequence, NonTollMiles, TollMiles, Taxable, ExitOdometer",
                  "TripNumber = '3001' and Jurisdiction = 'NY'", nullptr, nullptr, "LegSequence");
    std::string all;
    ASSERT_TRUE(legs.RunSelect());
    while (legs.FetchNext()) {
        short sequence = 0;
        double free = 0, toll = 0, exit = 0;
        std::string taxable;
        legs.GetShort(0, sequence);
        legs.GetDouble(1, free);
        legs.GetDouble(2, toll);
        legs.GetString(3, taxable);
        legs.GetDouble(4, exit);
        all += FormatText("%d %.1f/%.1f %s %.1f\n", sequence, free, toll, taxable.c_str(), exit);
    }
    EXPECT_EQ(all, "5 152.5/125.5 Y 1177.1\n8 30.0/0.0 N 1299.8\n") << ReadFile(Database().Folder() / "sample.log");
}

TEST_P(ImportWindowTest, TheCustomMileageSampleMakesATripThatEndsAtItsLastRecord) {
    Exec("insert into Units (ID, ActiveUnit) values ('101', 'Y')");
    gDatabase.CommitWork();
    const fs::path file = ShippedSample(Database().Folder(), "sample.mil");
    decisions_.decision = DV_ProcessingDlg::kDontSave;
    const std::string before = Snapshot();
    ImportThroughTheMenu(file, false, 3);
    EXPECT_EQ(Snapshot(), before) << "Don't Save";
    decisions_ = Decisions{};
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(file, false, 3);
    EXPECT_EQ(Count("TripLegs", "TripNumber = '5001'"), 3);
    EXPECT_NEAR(Number("TripLegs", "ExitOdometer", "TripNumber = '5001' and LegSequence = 3"), 294.2, 1e-6);
    DB_Record trip("Trips", "EndDate", "Number = '5001'");
    ASSERT_TRUE(trip.Read());
    std::string end;
    trip.GetString("EndDate", end);
    EXPECT_EQ(end, "2026-05-25 11:45:00 am");
}

TEST_P(ImportWindowTest, DontSaveLeavesTheDatabaseAsItWas) {
    const std::string before = Snapshot();
    const fs::path file = WriteFile("april.trp", TenTrips());
    decisions_.decision = DV_ProcessingDlg::kDontSave;
    ImportThroughTheMenu(file);
    EXPECT_EQ(decisions_.finalMessage, "Process cancelled. Report is in april.LOG file.");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Count("Trips"), 0);
    const std::string history = ReadFile(HistoryFile());
    const auto at = history.rfind(file.string() + " was imported on ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(history.find("You chose NOT to save the results to the database. ", at), std::string::npos);
}

TEST_P(ImportWindowTest, EachBadLineShowsItsMessagesInTheReport) {
    const std::vector<std::string> lines{
        TrpLine("X1", "U1", "04/01/2026", "0600AM", "Chicago, IL"),
        TrpLine("X1", "U1", "04/31/2026", "0900AM", "Gary, IN", "20"),
        TrpLine("X1", "U1", "04/01/2026", "1000AM", "Nowhere, QQ"),
        TrpLine("X2", "GHOST", "04/02/2026", "0600AM", "Chicago, IL"),
        TrpLine("X1", "U1", "04/01/2026", "1100AM", "Columbus, OH"),
        // A date whose separators are of two kinds is read as written.
        TrpLine("X3", "U1", "04.02/2026", "0600AM", "Chicago, IL"),
    };
    const fs::path file = WriteFile("bad.lines.trp", lines);
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(file);
    EXPECT_EQ(decisions_.finalMessage, "Process finished. Report is in bad.lines.LOG file.");
    const fs::path reportPath = Database().Folder() / "bad.lines.log";
    EXPECT_EQ(decisions_.logShown, reportPath.string());
    const std::string report = ReadFile(reportPath);
    const auto line = [&](int n, const char* message) {
        return "Line " + std::to_string(n) + "\t : " + FormatText("%40s", message) + " : " + lines[n - 1] + "\n";
    };
    EXPECT_NE(report.find(line(2, "Invalid date")), std::string::npos) << report;
    EXPECT_NE(report.find(line(3, "Invalid jurisdiction")), std::string::npos) << report;
    EXPECT_NE(report.find(line(4, "Unit does not exist")), std::string::npos) << report;
    EXPECT_EQ(report.find("Line 1\t"), std::string::npos);
    EXPECT_EQ(report.find("Line 5\t"), std::string::npos);
    EXPECT_EQ(report.find("Line 6\t"), std::string::npos) << report;
    EXPECT_EQ(Count("Trips"), 2);
    EXPECT_EQ(Count("Trips", "Number = 'X3' and StartDate >= '2026-04-02' and StartDate < '2026-04-03'"), 1);
    EXPECT_EQ(Count("TripStops", "TripNumber = 'X1'"), 1) << "the fuel stop; the destination is the trip's end";
}

TEST_P(ImportWindowTest, TheDialogRefusesAMissingFileAndAFormatWithoutItsRequiredFields) {
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_ImportDlg&>(d);
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(1);
        dialog.ControlAs<QLineEdit>(DV_ImportDlg::kFile)->setText("/nowhere/trips.trp");
        dialog.Dispatch(DV_ImportDlg::kImport);
        // A comma-separated file for the shipped format, whose city has a column: accepted check.
        EXPECT_TRUE(DV_ImportDlg::RequiredFieldsMapped(*dialog.Format()));
        dialog.Format()->Fields[3].ColumnNumber = 0;
        dialog.Format()->Fields[3].StartColumn = 0;
        EXPECT_FALSE(DV_ImportDlg::RequiredFieldsMapped(*dialog.Format()));
        dialog.Format()->Modified = false;
        // Only a lower-case ".csv" in the name makes the file comma-separated.
        dialog.ControlAs<QLineEdit>(DV_ImportDlg::kFile)->setText("/data/trips.csv");
        EXPECT_TRUE(dialog.Format()->CommaSeparated);
        dialog.ControlAs<QLineEdit>(DV_ImportDlg::kFile)->setText("/data/TRIPS.CSV");
        EXPECT_FALSE(dialog.Format()->CommaSeparated);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Tools", "&Import Data..."));
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown()[0].text.find("File: '/nowhere/trips.trp' does not exist!!"), std::string::npos);
    EXPECT_EQ(Count("Trips"), 0);
}

TEST_P(ImportWindowTest, AdvancedSettingsPlaceFieldsCreateFormatsAndKeepTheOptions) {
    const fs::path file = WriteFile("preview.trp", {std::string(30, 'a'), std::string(45, 'b')});
    platform::ScriptedModals modals;
    std::string preview, refusedLength, refusedDelete;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_ImportDlg&>(d);
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(1);
        dialog.ControlAs<QLineEdit>(DV_ImportDlg::kFile)->setText(QString::fromStdString(file.string()));
        modals.OnDialog([&](QDialog& s) {
            auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
            DV_ImportFmtPage& formats = *sheet.FormatsPage();
            preview = formats.PreviewText();
            // City/Zip from column 5, and a length above its limit is refused.
            formats.SelectField(fpfield::kCity);
            EXPECT_EQ(formats.FieldLine(fpfield::kCity), "City/Zip\t39\t30");
            formats.ControlAs<QLineEdit>(DV_ImportFmtPage::kStart)->setText("5");
            formats.ControlAs<QLineEdit>(DV_ImportFmtPage::kLength)->setText("99");
            formats.Store();
            refusedLength = boxes.Shown().empty() ? "" : boxes.Shown().back().text;
            EXPECT_EQ(formats.FieldLine(fpfield::kCity), "City/Zip\t5\t30");
            EXPECT_EQ(formats.FieldLine(fpfield::kVendor), "Vendor\tNot Set");
            // The Default format cannot be deleted.
            formats.CmDelete();
            refusedDelete = boxes.Shown().empty() ? "" : boxes.Shown().back().text;
            // Options: shortest routes, borders closed.
            sheet.SelectPage(1);
            sheet.OptionsPage()->ControlAs<QRadioButton>(DV_ImportOptPage::kShortest)->setChecked(true);
            sheet.OptionsPage()->ControlAs<QCheckBox>(DV_ImportOptPage::kBorders)->setChecked(false);
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        dialog.Dispatch(DV_ImportDlg::kAdvanced);
        ASSERT_NE(dialog.Format(), nullptr);
        EXPECT_EQ(dialog.Format()->RouteType, 'S');
        EXPECT_FALSE(dialog.Format()->BordersOpen);
        EXPECT_EQ(dialog.Format()->Fields[fpfield::kCity].StartColumn, 5);
        // A new format of its own, switched to in the sheet.
        modals.OnDialog([&](QDialog& s) {
            auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
            modals.OnDialog([](QDialog& input) {
                auto& box = static_cast<platform::Dialog&>(input);
                box.ControlAs<QLineEdit>(TInputDialog::kEdit)->setText("Mine");
                box.Dispatch(platform::IDOK);
            });
            sheet.FormatsPage()->Dispatch(DV_ImportFmtPage::kNew);
            EXPECT_EQ(sheet.Format()->ID(), "Mine");
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        dialog.Dispatch(DV_ImportDlg::kAdvanced);
        EXPECT_EQ(dialog.Format()->ID(), "Mine");
        EXPECT_EQ(dialog.ControlAs<QComboBox>(DV_ImportDlg::kFormats)->currentText().toStdString(), "Mine");
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Tools", "&Import Data..."));
    // Rulers as long as the longest line, then the lines.
    const std::string tens = "         1         2         3         4     ";
    EXPECT_EQ(preview.substr(0, preview.find('\n')), tens) << preview;
    EXPECT_NE(preview.find("123456789012345678901234567890123456789012345\n"), std::string::npos) << preview;
    EXPECT_NE(refusedLength.find("Field Length of City/Zip should not be > 40"), std::string::npos) << refusedLength;
    EXPECT_EQ(refusedDelete, "Default format can not be deleted");
    EXPECT_EQ(Count("ImportFormats", "DescriptionID = 'TRP' and ID = 'Default' and ColumnName = 'City/Zip' and "
                                     "StartColumn = 5 and FieldLength = 30"), 1);
    EXPECT_EQ(Count("ImportFormats", "DescriptionID = 'TRP' and ID = 'Mine'"), 18);
}

TEST_P(ImportWindowTest, TheOptionsPageFollowsTheKindAndKeepsWhatIsTyped) {
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_ImportDlg&>(d);
        // Fuel purchases without a trip-number field: matching can be switched off, which holds bad records back.
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(4);
        dialog.Format()->Fields[0].StartColumn = 0;
        dialog.Format()->Fields[0].ColumnNumber = 0;
        modals.OnDialog([&](QDialog& s) {
            auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
            DV_ImportOptPage& options = *sheet.OptionsPage();
            sheet.SelectPage(1);
            EXPECT_TRUE(options.Control(DV_ImportOptPage::kMatchTrips)->isEnabled());
            options.ControlAs<QCheckBox>(DV_ImportOptPage::kMatchTrips)->click();
            EXPECT_FALSE(options.Control(DV_ImportOptPage::kStoreBad)->isEnabled());
            EXPECT_FALSE(options.Control(DV_ImportOptPage::kPrefix)->isEnabled());
            EXPECT_TRUE(options.ControlAs<QCheckBox>(DV_ImportOptPage::kStoreBad)->isChecked());
            options.ControlAs<QLineEdit>(DV_ImportOptPage::kPrefix)->setText("ABCDEFGHIJ");
            options.ControlAs<QComboBox>(DV_ImportOptPage::kJurisdiction)->setCurrentText("NM");
            EXPECT_EQ(options.Control(DV_ImportOptPage::kFuelUnits)->property("text").toString().toStdString(),
                      "Gallons");
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        dialog.Dispatch(DV_ImportDlg::kAdvanced);
        EXPECT_FALSE(dialog.Format()->MatchExistingTrips);
        EXPECT_EQ(dialog.Format()->DefaultValue(0), "ABCDEFGHI") << "a prefix keeps nine characters";
        EXPECT_EQ(dialog.Format()->DefaultValue(4), "NM");
        // Opened again, the sheet shows the jurisdiction chosen before, whole.
        modals.OnDialog([&](QDialog& s) {
            auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
            EXPECT_EQ(sheet.OptionsPage()->ControlAs<QComboBox>(DV_ImportOptPage::kJurisdiction)->currentText()
                          .toStdString(), "NM");
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        dialog.Dispatch(DV_ImportDlg::kAdvanced);
        dialog.Format()->Modified = false;
        // State mileage: no route type or borders, yet their values are kept.
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(2);
        const char routeType = dialog.Format()->RouteType;
        modals.OnDialog([&](QDialog& s) {
            auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
            DV_ImportOptPage& options = *sheet.OptionsPage();
            EXPECT_FALSE(options.Control(DV_ImportOptPage::kShortest)->isEnabled());
            EXPECT_FALSE(options.Control(DV_ImportOptPage::kBorders)->isEnabled());
            EXPECT_FALSE(options.Control(DV_ImportOptPage::kStopDefaults)->isEnabled());
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        dialog.Dispatch(DV_ImportDlg::kAdvanced);
        EXPECT_EQ(dialog.Format()->RouteType, routeType);
        dialog.Format()->Modified = false;
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Tools", "&Import Data..."));
}

// The prefix box takes ten letters and keeps nine: letters, not the bytes of their UTF-8 text, so an accented
// prefix neither loses a letter after the accent nor ends in half of one; the trips a purchase makes carry it whole.
TEST_P(ImportWindowTest, APrefixKeepsItsFirstNineLettersWhateverTheirBytes) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {"ABCDEFGHIJ", "ABCDEFGHI"},   // ten letters: the tenth goes
        {"Québec-FP", "Québec-FP"},     // nine letters in ten bytes
        {"Montréal-X", "Montréal-"},   // ten letters in eleven bytes: the tenth goes, the hyphen stays
        {"ABCDEFGHé", "ABCDEFGHé"},     // the ninth letter's two bytes are the ninth and tenth
        {"O'Hare_%-", "O'Hare_%-"},     // quote and wildcard letters are letters like the others
    };
    const std::vector<std::string> lines = {
        importtest::FpLine("", "U1", "03/20/2026", "0900AM", "Toledo, OH", "80", "280")};
    const fs::path file = WriteFile("accents.fp", lines);
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<DV_ImportDlg&>(d);
            dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(4);
            dialog.Format()->MatchExistingTrips = false;
            modals.OnDialog([&](QDialog& s) {
                auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
                sheet.SelectPage(1);
                sheet.OptionsPage()->ControlAs<QLineEdit>(DV_ImportOptPage::kPrefix)->setText(
                    QString::fromUtf8(c.typed));
                sheet.Dispatch(DB_DialogCore::kClose);
            });
            dialog.Dispatch(DV_ImportDlg::kAdvanced);
            EXPECT_EQ(dialog.Format()->DefaultValue(0), c.kept);
            dialog.ControlAs<QLineEdit>(DV_ImportDlg::kFile)->setText(QString::fromStdString(file.string()));
            dialog.Dispatch(DV_ImportDlg::kImport);
            dialog.Format()->Modified = false;
            dialog.Dispatch(DB_DialogCore::kClose);
        });
        ASSERT_TRUE(ChooseMenu(Window(), "&Tools", "&Import Data..."));
        const std::string number = std::string(c.kept) + "1";
        EXPECT_EQ(Count("TripStops", "TripNumber = " + DBQuote(number) + " and Gallons = 80"), 1)
            << decisions_.finalMessage;
        Exec("delete from TripStops");
        Exec("delete from Trips");
        gDatabase.CommitWork();
    }
}

TEST(ImportPreview, CommaSeparatedColumnsAlignUnderTheirNumbers) {
    const std::string text = DV_ImportFmtPage::CommaPreview({"A,\"B, C\",dd", "eee,f"});
    EXPECT_EQ(text, " 1    2    3 \r\nA    B, C  dd\r\neee  f       \r\n");
}

TEST_P(ImportWindowTest, TheViewerGetsTheFileAsItsOneArgument) {
    // No shell reads the name: "touch" makes exactly the file named, semicolon and all.
    DV_ProcessingDlg::SetViewer({});
    app_->Settings().editorCommand = "touch";
    const fs::path odd = Database().Folder() / "odd name; touch pwned.log";
    DV_ProcessingDlg::ShowFile(nullptr, odd.string());
    for (int i = 0; i < 500 && !fs::exists(odd); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(fs::exists(odd));
    EXPECT_FALSE(fs::exists(Database().Folder() / "pwned.log"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned.log"));
    // Nor does the viewer take a name typed without a path for one of its options: "touch -d.log" would be
    // touch's -d with a date of ".log", and no file made.
    const fs::path before = fs::current_path();
    fs::current_path(Database().Folder());
    DV_ProcessingDlg::ShowFile(nullptr, "-d.log");
    for (int i = 0; i < 500 && !fs::exists(Database().Folder() / "-d.log"); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    fs::current_path(before);
    EXPECT_TRUE(fs::exists(Database().Folder() / "-d.log"));
}

TEST_P(ImportWindowTest, BrowseRefusesCsvForStateMileageAndShowsTheNoticeForTitripFiles) {
    platform::ScriptedModals modals;
    std::string noticeTitle;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_ImportDlg&>(d);
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(2);
        modals.AnswerFile("/data/batch.csv");
        dialog.Dispatch(DV_ImportDlg::kBrowse);
        EXPECT_EQ(dialog.ControlAs<QLineEdit>(DV_ImportDlg::kFile)->text().toStdString(), "");
        EXPECT_FALSE(dialog.Format()->CommaSeparated);
        // Kind 0 takes a .csv file as comma-separated.
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(0);
        modals.AnswerFile("/data/pairs.csv");
        dialog.Dispatch(DV_ImportDlg::kBrowse);
        EXPECT_TRUE(dialog.Format()->CommaSeparated);
        // A file named like the old trip export shows the import notice first, and waits for it.
        modals.OnDialog([&](QDialog& notice) {
            noticeTitle = notice.windowTitle().toStdString();
            notice.reject();
        });
        // The name is compared in upper case, dot included; every notice is a dialog of its own.
        auto notices = [&] {
            return std::count_if(modals.Asked().begin(), modals.Asked().end(), [](const std::string& asked) {
                return asked.find("MTIIMPRT.TXT") != std::string::npos;
            });
        };
        for (auto [name, shown] : {std::pair{"/data/titrip.trp", 1}, std::pair{"/data/TITRIP.TRP", 2},
                                   std::pair{"/data/old.TiTrip.2026.trp", 3}, std::pair{"/data/titrips.trp", 3},
                                   std::pair{"/data/titrip", 3}}) {
            modals.AnswerFile(name);
            dialog.Dispatch(DV_ImportDlg::kBrowse);
            EXPECT_EQ(notices(), shown) << name;
            EXPECT_FALSE(dialog.Format()->CommaSeparated) << name;
        }
        dialog.Format()->Modified = false;
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Tools", "&Import Data..."));
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown()[0].title, "File Format Not Supported");
    EXPECT_EQ(boxes.Shown()[0].text, "STA importing does not support CSV file types");
    EXPECT_EQ(noticeTitle, "MTIIMPRT.TXT");
}

TEST_P(ImportWindowTest, CancelWhileRunningKeepsTheImportedTripsAndDropsTheRoutes) {
    const fs::path file = WriteFile("april.trp", TenTrips());
    // Save and Run, then Cancel as soon as the routing lets the windows work.
    DV_ProcessingDlg::SetWaitScript([this](DV_ProcessingDlg& dialog) {
        if (!dialog.FinalMessage().empty()) {
            decisions_.finalMessage = dialog.FinalMessage();
            dialog.Dispatch(DV_ProcessingDlg::kOk);
            return;
        }
        dialog.Dispatch(DV_ProcessingDlg::kSaveAndRun);
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.Dispatch(DV_ProcessingDlg::kCancel); });
    });
    ImportThroughTheMenu(file);
    EXPECT_EQ(decisions_.finalMessage, "Process cancelled. Report is in april.LOG file.");
    EXPECT_EQ(Count("Trips"), 10);
    EXPECT_EQ(Count("TripStops"), 10);
    EXPECT_EQ(Count("Trips", "Destination = 'Columbus, OH'"), 10) << "the finished trips were kept";
    EXPECT_EQ(Count("TripLegs"), 0);
}

DERVANE_DB_TEST_SUITE(ImportWindowTest);

} // namespace
