// Importing fuel purchases against existing trips: 100,000 purchases of 200 units, each matched by its date and
// time to one of 20,000 existing trips (100 a unit, a day each) and written as the trip's next stop, through the
// fuel purchase importer (parsing, matching, stop numbering, report, decision) against plain SQL that reads the
// same fields, finds the same trip and its highest stop with one prepared select and inserts the same stop with one
// prepared insert. Each side runs on a fresh copy of the trips, in turn, over several rounds; both sides must give
// the same stops (each new stop's trip, sequence, gallons and date; compared outside the timed work). Goal: the
// import at most 2 times the plain SQL's time.
// Arguments: the number of purchases (default 100000) and of rounds (default 3). Runs on SQLite.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/SavingProgress.h"
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/util/TextFormat.h"
#include "import/DV_ImportFP.h"
#include "import/ImportFormat.h"
#include "platform/sql/Engine.h"
#include "platform/window/Application.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kUnits = 200, kTripsPerUnit = 100;

double Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Exec(const std::string& sql) { gDatabase.Connection()->ExecuteScript(sql); }

// The trips: unit u's trip k runs on day k of 2026 from midnight to 11:59 pm, with one stop already.
void ResetTrips() {
    Exec("delete from TripStops");
    Exec("delete from Trips");
    gDatabase.CommitWork();
    std::unique_ptr<platform::sql::Statement> trip, stop;
    gDatabase.Connection()->Prepare("insert into Trips (Number, UnitID, StartDate, EndDate) values (?, ?, ?, ?)", trip);
    gDatabase.Connection()->Prepare(
        "insert into TripStops (TripNumber, StopSequence, StopType, Gallons) values (?, 1, 'RV', 0)", stop);
    for (int u = 0; u < kUnits; ++u) {
        for (int k = 0; k < kTripsPerUnit; ++k) {
            const std::string number = FormatText("T%d-%d", u, k);
            const int month = 1 + k / 28, day = 1 + k % 28;
            trip->BindText(0, number);
            trip->BindText(1, FormatText("U%d", u));
            trip->BindText(2, FormatText("2026-%02d-%02d 00:00:00", month, day));
            trip->BindText(3, FormatText("2026-%02d-%02d 23:59:00", month, day));
            trip->Execute();
            stop->BindText(0, number);
            stop->Execute();
        }
    }
    gDatabase.CommitWork();
}

// Fixed columns of the shipped fuel purchase format without a trip number: unit 11-20, date 21-30, time 31-38,
// vendor 39-58, city 59-88, volume 89-96, cost 97-104, invoice 105-114.
std::string WriteFile(const fs::path& folder, long purchases) {
    const fs::path path = folder / "bench.fp";
    std::ofstream out(path);
    static const char* const kTimes[] = {"0600AM", "0900AM", "1200PM", "0300PM", "0600PM"};
    for (long n = 0; n < purchases; ++n) {
        const int u = static_cast<int>(n % kUnits);
        const long i = n / kUnits;
        const int k = static_cast<int>((i / 5) % kTripsPerUnit);
        const int month = 1 + k / 28, day = 1 + k % 28;
        out << FormatText("%-10s%-10s%02d/%02d/2026%-8s%-20s%-30s%8s%8s%-10s\n", "", FormatText("U%d", u), month,
                          day, kTimes[i % 5], "Pilot", "Gary, IN", FormatText("%ld", 10 + n % 90), "100.00",
                          FormatText("I%ld", n));
    }
    return path.string();
}

struct Outcome {
    long stops = 0;
    double gallons = 0;
    std::size_t rows = 0; // a hash of every new stop's trip, sequence, gallons and date, in order
    bool operator==(const Outcome& o) const { return stops == o.stops && gallons == o.gallons && rows == o.rows; }
};

Outcome NewStops() {
    std::unique_ptr<platform::sql::Statement> stops;
    gDatabase.Connection()->Prepare("select TripNumber, StopSequence, Gallons, StopDate from TripStops where "
                                    "StopSequence > 1 order by TripNumber, StopSequence",
                                    stops);
    Outcome outcome;
    if (!stops->Open(false).IsError()) {
        std::string text;
        while (stops->Fetch().code == 0) {
            ++outcome.stops;
            outcome.gallons += stops->GetDouble(2);
            text = FormatText("%s|%lld|%.3f|%s", std::string(stops->GetText(0)),
                              static_cast<long long>(stops->GetInt(1)), stops->GetDouble(2),
                              std::string(stops->GetText(3)));
            outcome.rows = outcome.rows * 1000003u ^ std::hash<std::string>{}(text);
        }
    }
    stops->Close();
    return outcome;
}

void ByImporter(const std::string& path) {
    ImportFormat format("Default", 4);
    ImpField& trip = format.Fields[fpfield::kTrip];
    trip.StartColumn = trip.FieldLength = trip.ColumnNumber = 0;
    bench::SavingProgress progress;
    DV_ImportFP importer(progress, path, false, nullptr, format);
    importer.Run();
}

void ByPlainSql(const std::string& path) {
    std::unique_ptr<platform::sql::Statement> find, insert;
    gDatabase.Connection()->Prepare(
        "select t.Number, (select max(StopSequence) from TripStops s where s.TripNumber = t.Number) from Trips t "
        "where t.UnitID = ? and t.StartDate <= ? and t.EndDate >= ?",
        find);
    gDatabase.Connection()->Prepare("insert into TripStops (TripNumber, StopSequence, StopType, Gallons, StopDate, "
                                    "Vendor, CityZip, Cost, InvoiceNumber) values (?, ?, 'FP', ?, ?, ?, ?, ?, ?)",
                                    insert);
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto field = [&line](size_t start, size_t length) {
            std::string text = line.substr(start, length);
            const auto first = text.find_first_not_of(' ');
            const auto last = text.find_last_not_of(' ');
            return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        };
        const std::string unit = field(10, 10), date = field(20, 10), time = field(30, 8);
        const int hour = std::atoi(time.substr(0, 2).c_str()) % 12 + (time.substr(4, 2) == "PM" ? 12 : 0);
        const std::string at = date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2) +
                               FormatText(" %02d:%s:00", hour, time.substr(2, 2));
        find->BindText(0, unit);
        find->BindText(1, at);
        find->BindText(2, at);
        if (find->Open(false).IsError() || find->Fetch().code != 0) {
            find->Close();
            continue;
        }
        const std::string trip(find->GetText(0));
        const int64_t last = find->GetInt(1);
        find->Close();
        insert->BindText(0, trip);
        insert->BindInt(1, last + 1);
        insert->BindDouble(2, std::atof(field(88, 8).c_str()));
        insert->BindText(3, at);
        insert->BindText(4, field(38, 20));
        insert->BindText(5, field(58, 30));
        insert->BindDouble(6, std::atof(field(96, 8).c_str()));
        insert->BindText(7, field(104, 10));
        insert->Execute();
    }
    gDatabase.CommitWork();
}

} // namespace

int main(int argc, char** argv) {
    platform::Application::Ensure(argc, argv);
    const long purchases = argc > 1 ? std::atol(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    testsupport::TestDatabase database(testsupport::Engine::SQLite);
    if (!database.Ready()) {
        std::fprintf(stderr, "no database: %s\n", database.Problem().c_str());
        return 1;
    }
    DBSetMessageLevel(0);
    database.Configure(gDatabase);
    if (!gDatabase.OpenDB()) return 1;
    for (int u = 0; u < kUnits; ++u) Exec(FormatText("insert into Units (ID) values ('U%d')", u));
    gDatabase.CommitWork();
    const std::string path = WriteFile(database.Folder(), purchases);
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        Outcome imported, plain;
        ResetTrips();
        const double importTime = Seconds([&] { ByImporter(path); });
        imported = NewStops();
        ResetTrips();
        const double plainTime = Seconds([&] { ByPlainSql(path); });
        plain = NewStops();
        if (!(imported == plain) || imported.stops != purchases) {
            std::fprintf(stderr, "the sides differ: import %ld stops %.0f gallons, plain %ld stops %.0f gallons\n",
                         imported.stops, imported.gallons, plain.stops, plain.gallons);
            return 1;
        }
        std::printf("round %d: import %.2f s, plain SQL %.2f s\n", round + 1, importTime, plainTime);
        ratios.push_back(importTime / plainTime);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("fuel purchases against existing trips: time ratio median %.2fx (spread %.2fx to %.2fx over %zu "
                "rounds), goal at most 2.00x: %s\n",
                median, ratios.front(), ratios.back(), ratios.size(), median <= 2.0 ? "met" : "NOT met");
    gDatabase.CloseDB();
    return 0;
}
