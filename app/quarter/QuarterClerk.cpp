// One clerk of an office that shares a database server, as a program of its own: the program's main window in the
// clerk's working folder, doing one clerk's part of the quarter's work while the other clerks do theirs.
//
//   quarter_clerk import  <shared folder>     (the quarter listed in "<shared folder>/import/quarter.txt")
//   quarter_clerk edit    <shared folder> <first trip> ... <last trip> -- <held trip>
//   quarter_clerk returns <shared folder>
//   quarter_clerk stage   <folder> <stage>
//   quarter_clerk file    <folder> <data file> <import kind>
//
// A stage runs one stage of the quarter listed in "<folder>/quarter.txt" (QuarterStages.h) with the program started
// in that folder (in its "routing" for the pings' reduction), and writes "<folder>/started" when the program is up and the stage begins.
// A file is one data file imported through Tools > Import Data... with the program started in the folder, and saved
// ("Save Data "); it ends with 0 when the import finished.
// The clerks meet at files in the shared folder ("editor-holds", "closed-out", "<role>-done"). Each writes what it
// saw to "<role>.out" and ends with 0 when everything it did went as a clerk expects, 1 (saying why) when not.
#include "app/quarter/QuarterProgram.h"
#include "app/quarter/QuarterStages.h"

#include "import/DV_ProcessingDlg.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "import/ImportKinds.h"
#include "platform/window/Application.h"
#include "shell/DV_TripSheetID.h"
#include "tax/DV_TaxCalcs.h"

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace fs = std::filesystem;
using quarter::Program;

namespace {

fs::path gShared;
int gFailures = 0;

void Fail(const std::string& what) {
    std::cerr << "FAILED: " << what << std::endl;
    ++gFailures;
}

void Signal(const std::string& name) { std::ofstream(gShared / name) << "1"; }

bool Signalled(const std::string& name) { return fs::exists(gShared / name); }

// Waits, with the program's events running, until the other clerk signals; false after two minutes.
bool WaitFor(const std::string& name) {
    for (int i = 0; i < 2400; ++i) {
        if (Signalled(name))
            return true;
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Fail("no \"" + name + "\" from the other clerk");
    return false;
}

int Importer(Program& program, std::ostream& out) {
    const auto files = quarter::QuarterFiles::Read(gShared / "import" / "quarter.txt");
    if (!files) {
        Fail("no quarter to import");
        return 1;
    }
    const auto counts = [] {
        DB_Query q;
        q.SetStatement("select (select count(*) from Trips), (select count(*) from TripLegs), "
                       "(select count(*) from TripStops), (select count(*) from Units)");
        std::string text;
        if (q.Prepare() && q.Declare() && q.OpenTable() && q.DescribeAlloc() && q.FetchNext()) {
            for (int i = 0; i < 4; ++i) {
                long value = 0;
                q.GetLong(i, value);
                text += (i ? " " : "") + std::to_string(value);
            }
        }
        q.CloseTable();
        gDatabase.RollbackWork();
        return text;
    };
    using quarter::Stage;
    for (Stage stage : {Stage::Reduce, Stage::Units, Stage::Mileage, Stage::Fuel}) {
        std::string why;
        if (!quarter::RunStage(program, stage, *files, why))
            Fail(std::string(quarter::StageName(stage)) + ": " + why);
    }
    out << "imported " << counts() << "\n";
    // The state-mileage and fuel files again, as a clerk who lost track does: every line is refused.
    for (Stage stage : {Stage::Mileage, Stage::Fuel}) {
        std::string why;
        if (!quarter::RunStage(program, stage, *files, why))
            Fail(std::string(quarter::StageName(stage)) + " again: " + why);
    }
    out << "again " << counts() << "\n";
    return 0;
}

int Editor(Program& program, const std::vector<std::string>& trips, const std::string& held, std::ostream& out) {
    for (const std::string& trip : trips) {
        if (!program.TypeHeader("TripID", trip) || program.TripSheet()->GetTripNumber() != trip) {
            Fail("trip " + trip + " did not open:\n" + program.BoxTexts());
            continue;
        }
        if (!program.TypeLeg(1, DV_TripSheetBody::kDistNonToll, "110"))
            Fail("trip " + trip + " took no distance");
        if (!program.Save())
            Fail("trip " + trip + " was not saved:\n" + program.BoxTexts());
        out << "edited " << trip << "\n";
        QApplication::processEvents();
    }
    if (!program.boxes.Shown().empty())
        Fail("boxes while editing:\n" + program.BoxTexts());
    // A trip open here while the returns clerk closes the quarter out: the second leg's jurisdiction is changed on
    // the sheet, so the closed-out leg would be written over. The save refuses and says why.
    if (!program.TypeHeader("TripID", held) || program.TripSheet()->GetTripNumber() != held) {
        Fail("trip " + held + " did not open");
        return 1;
    }
    if (!program.TypeLeg(2, DV_TripSheetBody::kJurisdiction, "NJ"))
        Fail("the held trip's leg took no jurisdiction:\n" + program.BoxTexts());
    Signal("editor-holds");
    WaitFor("closed-out");
    program.boxes.Clear();
    if (program.Save())
        Fail("the trip was saved over the closed-out leg");
    out << "told: " << program.BoxTexts();
    // Back to the stored jurisdiction: the save now keeps the close-out stamp.
    program.boxes.Clear();
    program.TypeLeg(2, DV_TripSheetBody::kJurisdiction, "PA");
    if (!program.Save())
        Fail("the held trip was not saved once its leg was back:\n" + program.BoxTexts());
    program.CloseAll();
    return 0;
}

int Returns(Program& program, std::ostream& out) {
    bool closedOut = false;
    // Only a guard against a clerk that hangs, well inside the test's own limit: the importer reduces every ping
    // file by routing it, which on a loaded two-core machine, under the sanitizers, before the road network's
    // hierarchy is ready, can take several minutes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    for (int round = 0;; ++round) {
        if (std::chrono::steady_clock::now() > deadline) {
            Fail("the other clerks did not finish");
            break;
        }
        const bool last = Signalled("edit-done") && Signalled("import-done") && closedOut;
        DV_TaxCalcs* calcs = program.GenerateBaseData(2, 2026);
        if (!calcs) {
            Fail("no base data in round " + std::to_string(round) + ":\n" + program.BoxTexts());
            break;
        }
        out << (last ? "final " : "round ") << quarter::IftaFigures(*calcs).Text() << "\n";
        // The quarter's conflict reports beside the returns (a quarter without conflicts says so in a box).
        program.Report("Trip Conflicts", 2, 2026);
        program.Report("Fuel Purchase Conflicts", 2, 2026);
        program.CloseAll();
        if (last)
            break;
        if (!closedOut && Signalled("editor-holds")) {
            const std::string state = program.CloseOut(2, 2026, "07/05/2026 9:00:00 am");
            if (state != "Re-update Late Data")
                Fail("the quarter was not closed out: " + state + "\n" + program.BoxTexts());
            closedOut = true;
            Signal("closed-out");
        }
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (const auto& box : program.boxes.Shown()) {
        if (box.text.rfind("No trip conflicts", 0) != 0 && box.text.rfind("No fuel conflicts", 0) != 0)
            Fail("box: " + box.title + ": " + box.text);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: quarter_clerk import|edit|returns <shared folder> ...\n";
        return 2;
    }
    const std::string role = argv[1];
    gShared = argv[2];
    std::vector<std::string> rest(argv + 3, argv + argc);
    int qtArgc = 1;
    platform::Application::Ensure(qtArgc, argv);
    if (role == "stage") {
        const auto files = quarter::QuarterFiles::Read(gShared / "quarter.txt");
        const auto stage = rest.empty() ? std::nullopt : quarter::StageNamed(rest[0]);
        if (!files || !stage) {
            std::cerr << "no quarter or no such stage\n";
            return 2;
        }
        // The routing server's road network is loaded only for the stage that needs it.
        Program program(*stage == quarter::Stage::Reduce && fs::exists(gShared / "routing") ? gShared / "routing"
                                                                                           : gShared);
        if (!program.Ok()) {
            std::cerr << "the program did not start: " << program.Problem() << "\n";
            return 1;
        }
        Signal("started");
        std::string why;
        if (!quarter::RunStage(program, *stage, *files, why)) {
            std::cerr << "the stage failed: " << why << "\n";
            return 1;
        }
        return 0;
    }
    if (role == "file") {
        if (rest.size() < 2) {
            std::cerr << "no data file or no import kind\n";
            return 2;
        }
        Program program(gShared);
        if (!program.Ok()) {
            std::cerr << "the program did not start: " << program.Problem() << "\n";
            return 1;
        }
        const std::string message = program.Import(rest[0], std::atoi(rest[1].c_str()), DV_ProcessingDlg::kSaveData);
        if (message.rfind("Process finished.", 0) != 0) {
            std::cerr << "the import ended with \"" << message << "\"\n" << program.BoxTexts() << "\n";
            return 1;
        }
        return 0;
    }
    std::ofstream out(gShared / (role + ".out"));
    {
        Program program(gShared / role);
        if (!program.Ok()) {
            std::cerr << "the program did not start: " << program.Problem() << "\n";
            return 1;
        }
        if (role == "import") {
            Importer(program, out);
        } else if (role == "edit") {
            std::vector<std::string> trips;
            std::string held;
            for (std::size_t i = 0; i < rest.size(); ++i) {
                if (rest[i] == "--" && i + 1 < rest.size()) {
                    held = rest[i + 1];
                    break;
                }
                trips.push_back(rest[i]);
            }
            Editor(program, trips, held, out);
        } else if (role == "returns") {
            Returns(program, out);
        } else {
            Fail("unknown role " + role);
        }
    }
    Signal(role + "-done");
    out.flush();
    return gFailures == 0 ? 0 : 1;
}
