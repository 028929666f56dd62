// Every importer against the shipped sample files with their lines garbled at random (a seeded generator, so a
// failure repeats): characters changed, cut, repeated blanks, impossible dates and times, numbers too large, bytes of
// other code pages. Whatever a line holds, the import ends, meets no database error (a bad line is the report's
// business) and leaves no leg or stop without its trip.
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "foundation/db/DB_General.h"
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

class GarbledImportTest : public testsupport::DbTest {};

std::vector<std::string> Lines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One to four changes to the line.
std::string Garble(std::string line, std::mt19937& random) {
    static const char* const kPieces[] = {
        "-", "9999999999", "99/99/9999", "13/32/2026", "02/29/2025", "1299PM", "2599AM", "6:00 A  M", ",", "\"",
        "'", "\t", "0", "-0.0", "1e308", "nan", ".", "-1", "12/31/1899", "01/01/2100", "ZZ", "ma",
        "000000000000000000000", "Caf\xE9", "\x93", "\xFF", "Montr\xC3", "\xC3\xA9",
        "123456789012345678901234"};
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (int change = 0, changes = 1 + static_cast<int>(pick(4)); change < changes; ++change) {
        const std::size_t at = pick(line.size() + 1);
        const std::string piece = kPieces[pick(std::size(kPieces))];
        switch (pick(6)) {
        case 0: if (at < line.size()) line[at] = static_cast<char>(32 + pick(95)); break;
        case 1: line.insert(at, piece); break;
        case 2: line.resize(at); break;
        case 3: if (at < line.size()) line.erase(at, 1 + pick(12)); break;
        case 4: line.insert(at, std::string(pick(120), ' ')); break;
        default: if (at < line.size()) line.replace(at, std::min(piece.size(), line.size() - at), piece); break;
        }
    }
    return line;
}

// Runs the importer of the kind over the file, as a clerk does without "Save and Run".
void Import(int kind, const fs::path& file, const ImportFormat& format) {
    ScriptedProgress progress;
    const std::string path = file.string();
    switch (kind) {
    case importkind::kOriginDestination:
    case importkind::kStateMileage: DV_ImportSTA(progress, path, false, nullptr, format).Run(); break;
    case importkind::kMultiStop: DV_ImportMStop(progress, path, false, nullptr, format).Run(); break;
    case importkind::kCustomMileage: DV_ImportMIL(progress, path, false, nullptr, format).Run(); break;
    case importkind::kFuelPurchases: DV_ImportFP(progress, path, false, nullptr, format).Run(); break;
    case importkind::kUnits: DV_ImportUnit(progress, path, false, nullptr, format).Run(); break;
    case importkind::kNewYorkTolls: DV_ImportNYT(progress, path, false, nullptr, format, 2, 2026).Run(); break;
    case importkind::kTrailers: DV_ImportTrailer(progress, path, false, nullptr, format).Run(); break;
    default: FAIL() << "no importer of kind " << kind;
    }
}

} // namespace

TEST_P(GarbledImportTest, AnyLineIsStoredOrReportedAndNoneMeetsADatabaseError) {
    const struct {
        const char* file;
        int kind;
        bool comma;
    } samples[] = {{"sample.ods", importkind::kOriginDestination, false}, {"sample.trp", importkind::kMultiStop, false},
                   {"sample.csv", importkind::kMultiStop, true},          {"sample.sta", importkind::kStateMileage, false},
                   {"sample.mil", importkind::kCustomMileage, false},     {"sample.fp", importkind::kFuelPurchases, false},
                   {"sample.unt", importkind::kUnits, false},             {"sample.nyt", importkind::kNewYorkTolls, false},
                   {"sample.tra", importkind::kTrailers, false}};
    Exec("insert into Units (ID, ActiveUnit) values ('101', 'Y')");
    Exec("insert into Units (ID, ActiveUnit) values ('102', 'Y')");
    gDatabase.CommitWork();
    std::mt19937 random(20261215);
    for (int round = 0; round < 12; ++round) {
        for (const auto& sample : samples) {
            std::vector<std::string> lines = Lines(fs::path(IMPORT_SAMPLE_DIR) / sample.file);
            ASSERT_FALSE(lines.empty()) << sample.file;
            for (std::string& line : lines) {
                if (random() % 3 == 0) line = Garble(line, random);
            }
            if (random() % 4 == 0) lines.push_back(Garble(lines[random() % lines.size()], random));
            const fs::path file = Database().Folder() / sample.file;
            std::string text;
            {
                std::ofstream out(file, std::ios::binary);
                for (const std::string& line : lines) {
                    out << line << (random() % 8 ? "\n" : "\r\n");
                    text += line + "\n";
                }
            }
            // Each file meets the trips of the last: a trip stored before is refused, not stored twice.
            ImportFormat format("Default", sample.kind);
            format.CommaSeparated = sample.comma;
            boxes.Clear();
            Import(sample.kind, file, format);
            if (random() % 2) gDatabase.CommitWork();
            else gDatabase.RollbackWork();
            for (const auto& box : boxes.Shown()) {
                ADD_FAILURE() << sample.file << ", round " << round << ": " << box.title << ": " << box.text << "\n"
                              << text;
            }
            EXPECT_EQ(DBCountRows("TripLegs", "TripNumber not in (select Number from Trips)"), 0) << text;
            EXPECT_EQ(DBCountRows("TripStops", "TripNumber not in (select Number from Trips)"), 0) << text;
        }
    }
}

TEST_P(GarbledImportTest, NulBytesAndBinaryFilesMeetNoDatabaseError) {
    // A NUL byte ended the text of a statement that quoted the value (a unit looked up by an ID holding one), and a
    // text cut to its column's width inside a character of two bytes was refused by the server.
    Exec("insert into Units (ID, ActiveUnit) values ('101', 'Y')");
    gDatabase.CommitWork();
    const fs::path file = Database().Folder() / "odd.txt";
    const auto importEach = [&](const std::string& what) {
        for (const int kind : {importkind::kMultiStop, importkind::kStateMileage, importkind::kFuelPurchases,
                               importkind::kUnits, importkind::kTrailers}) {
            boxes.Clear();
            Import(kind, file, ImportFormat("Default", kind));
            gDatabase.CommitWork();
            for (const auto& box : boxes.Shown()) ADD_FAILURE() << what << ", kind " << kind << ": " << box.text;
        }
    };
    for (const char* sample : {"sample.trp", "sample.fp", "sample.unt", "sample.tra", "sample.sta"}) {
        std::ifstream in(fs::path(IMPORT_SAMPLE_DIR) / sample, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        for (std::size_t i = 25; i < bytes.size(); i += 37) bytes[i] = '\0';
        std::ofstream(file, std::ios::binary) << bytes;
        importEach(std::string(sample) + " with NUL bytes");
    }
    std::mt19937 random(42);
    std::string bytes;
    for (int i = 0; i < 40000; ++i) bytes += random() % 60 == 0 ? '\n' : static_cast<char>(random() % 256);
    std::ofstream(file, std::ios::binary) << bytes;
    importEach("random bytes");
    // A driver's name with accents, longer than its column: cut before a character, not through it.
    std::ofstream(file, std::ios::binary) << "N7        Fran\xC3\xA7ois-Ren\xC3\xA9 \xC3\x89lo\xC3\xAFse Lafontaine\n";
    importEach("a long name of accented letters");
}

DERVANE_DB_TEST_SUITE(GarbledImportTest);
