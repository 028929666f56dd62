// Every shipped sample imported twice, by a clerk who lost track of what was imported: the second import stores
// nothing, changes nothing and refuses each line. The kinds follow one another as a first day's work does, so each
// meets what the last stored (the toll month finds the state-mileage trips, the fuel purchases name the multi-stop
// trips, one of them a trip of another unit).
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "import/DV_ImportFP.h"
#include "import/DV_ImportMIL.h"
#include "import/DV_ImportMStop.h"
#include "import/DV_ImportNYT.h"
#include "import/DV_ImportSTA.h"
#include "import/DV_ImportTrailer.h"
#include "import/DV_ImportUnit.h"
#include "import/ImportFormat.h"
#include "import/ImportKinds.h"
#include "import/ImportTestSupport.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;
using importtest::ScriptedProgress;

namespace {

class ImportTwiceTest : public testsupport::DbTest {};

std::string Rows(const char* table, const char* columns, const char* order) {
    DB_Query rows(table, columns, nullptr, nullptr, nullptr, order);
    std::string text;
    if (!rows.RunSelect()) return "(not read)";
    while (rows.FetchNext()) {
        for (int i = 0; i < rows.GetFieldCount(); ++i) {
            std::string value;
            rows.GetString(i, value);
            text += value + "|";
        }
        text += "\n";
    }
    return text;
}

std::string Snapshot() {
    return Rows("Trips", "Number, UnitID, StartDate, EndDate, StartOdometer, Destination", "Number") +
           Rows("TripLegs", "TripNumber, LegSequence, Jurisdiction, TollMiles, NonTollMiles, ExitOdometer, EnterDate",
                "TripNumber, LegSequence") +
           Rows("TripStops", "TripNumber, StopSequence, StopType, Gallons, StopDate", "TripNumber, StopSequence") +
           Rows("Units", "ID, ActiveUnit", "ID") + Rows("UnitHistory", "UnitID, AssignmentDate, FleetName", "UnitID") +
           Rows("Trailers", "Number", "Number");
}

std::pair<long, long> Import(int kind, const fs::path& file, const ImportFormat& format) {
    ScriptedProgress progress;
    const std::string path = file.string();
    std::pair<long, long> counts;
    const auto run = [&](auto&& importer) {
        importer.Run();
        counts = {importer.GoodCount(), importer.BadCount()};
    };
    switch (kind) {
    case importkind::kOriginDestination:
    case importkind::kStateMileage: run(DV_ImportSTA(progress, path, false, nullptr, format)); break;
    case importkind::kMultiStop: run(DV_ImportMStop(progress, path, false, nullptr, format)); break;
    case importkind::kCustomMileage: run(DV_ImportMIL(progress, path, false, nullptr, format)); break;
    case importkind::kFuelPurchases: run(DV_ImportFP(progress, path, false, nullptr, format)); break;
    case importkind::kUnits: run(DV_ImportUnit(progress, path, false, nullptr, format)); break;
    case importkind::kNewYorkTolls: run(DV_ImportNYT(progress, path, false, nullptr, format, 5, 2026)); break;
    case importkind::kTrailers: run(DV_ImportTrailer(progress, path, false, nullptr, format)); break;
    default: ADD_FAILURE() << "no importer of kind " << kind;
    }
    return counts;
}

} // namespace

TEST_P(ImportTwiceTest, EverySampleImportedAgainChangesNothing) {
    const struct {
        const char* file;
        int kind;
        bool comma;
    } samples[] = {{"sample.unt", importkind::kUnits, false},     {"sample.tra", importkind::kTrailers, false},
                   {"sample.sta", importkind::kStateMileage, false}, {"sample.nyt", importkind::kNewYorkTolls, false},
                   {"sample.ods", importkind::kOriginDestination, false}, {"sample.trp", importkind::kMultiStop, false},
                   {"sample.csv", importkind::kMultiStop, true},    {"sample.mil", importkind::kCustomMileage, false},
                   {"sample.fp", importkind::kFuelPurchases, false}};
    for (const auto& sample : samples) {
        const fs::path file = Database().Folder() / sample.file;
        fs::copy_file(fs::path(IMPORT_SAMPLE_DIR) / sample.file, file, fs::copy_options::overwrite_existing);
        ImportFormat format("Default", sample.kind);
        format.CommaSeparated = sample.comma;
        const auto first = Import(sample.kind, file, format);
        ASSERT_TRUE(gDatabase.CommitWork());
        const std::string before = Snapshot();
        const auto second = Import(sample.kind, file, format);
        ASSERT_TRUE(gDatabase.CommitWork());
        EXPECT_EQ(Snapshot(), before) << sample.file;
        // The mileage file gives no times, so its trips start at the time of day they were imported: trip 3001
        // starts in the morning, whatever the hour of the run, so that the toll file's evening tickets fall in it.
        if (sample.kind == importkind::kStateMileage) {
            Exec("update Trips set StartDate = '2026-05-11 08:00:00' where Number = '3001'");
            ASSERT_TRUE(gDatabase.CommitWork());
        }
        EXPECT_GT(first.first, 0) << sample.file;
        // Every line is refused the second time, except a toll month's, which is applied again to the same legs.
        if (sample.kind != importkind::kNewYorkTolls) {
            EXPECT_EQ(second.first, 0) << sample.file;
            EXPECT_EQ(second.second, first.first + first.second) << sample.file;
        } else {
            EXPECT_EQ(second, first);
        }
        for (const auto& box : boxes.Shown()) ADD_FAILURE() << sample.file << ": " << box.title << ": " << box.text;
        boxes.Clear();
    }
}

DERVANE_DB_TEST_SUITE(ImportTwiceTest);
