// What the import tests share: a progress dialog that answers as told, lines of the shipped multi-stop format,
// import files written and reports read back, another user's view of the rows an import holds, and a watch on the
// boxes shown.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/util/TextFormat.h"
#include "import/ImportProgress.h"
#include "shell/DV_TKVServer.h"
#include "testsupport/TestDatabase.h"

namespace importtest {

// Answers the decision with `decision` (-1 don't save, 0 save, 1 save and run) and commits when the engine asks, as
// the dialog does; cancels when the step count reaches cancelAt.
struct ScriptedProgress : ImportProgress {
    int decision = 0;
    long cancelAt = -1;
    bool fuel = false;
    bool running = false;
    long lastGood = 0, lastBad = 0, lastSteps = 0, gaugeMaximum = 0;
    double lastTotal = 0;
    int decisions = 0;

    bool UpdateCounts(long good, long bad, double total, long steps) override {
        lastGood = good, lastBad = bad, lastTotal = total, lastSteps = steps;
        return cancelAt >= 0 && steps >= cancelAt;
    }
    void ShowFuelLabel(bool isFuel) override { fuel = isFuel; }
    int WaitForDecision() override {
        ++decisions;
        return decision;
    }
    void SetGauge(long, long maximum) override { gaugeMaximum = maximum; }
    void BeginRunningTrips() override { running = true; }
    bool CommitImported() override { return gDatabase.CommitWork(); }
};

// Whether another user, on a second connection, finds a row held: read under a lock, as a trip sheet or a save
// reads the row it is about to write (on SQLite the held thing is the whole database). A second connection that
// cannot be opened counts as held.
inline bool HeldForOthers(const testsupport::TestDatabase& database, const char* table, const std::string& where) {
    DB_General other;
    database.Configure(other);
    if (!other.OpenDB()) return true;
    DB_Record row(table, "*", where.c_str());
    row.UseDatabase(other);
    other.SetTempIsolation2();
    bool locked = false;
    {
        DBQuietLocks quiet;  // a held row is the answer here, not an error to show
        row.Read(&locked);
    }
    other.SetTempIsolation0();
    other.RollbackWork();
    other.CloseDB();
    return locked;
}

// While alive, shows every box to `watch` first (which may look at the database while the box is up), then lets the
// handler that was in place before answer it.
class BoxWatch {
public:
    explicit BoxWatch(std::function<void(const platform::BoxRequest&)> watch) : watch_(std::move(watch)) {
        previous_ = platform::SetMessageBoxHandler([this](const platform::BoxRequest& box) {
            watch_(box);
            return previous_ ? previous_(box) : platform::DefaultAnswer(box.buttons);
        });
    }
    ~BoxWatch() { platform::SetMessageBoxHandler(std::move(previous_)); }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

private:
    std::function<void(const platform::BoxRequest&)> watch_;
    platform::BoxHandler previous_;
};

// One line of the shipped multi-stop format (fixed columns): trip 1-10, unit 11-20, date 21-30, time 31-38, city
// 39-68, volume 69-76.
inline std::string TrpLine(const std::string& trip, const std::string& unit, const std::string& date,
                           const std::string& time, const std::string& city, const std::string& volume = "") {
    return FormatText("%-10s%-10s%-10s%-8s%-30s%8s", trip, unit, date, time, city, volume);
}

// One line of the shipped fuel purchase format (fixed columns): trip 1-10, unit 11-20, date 21-30, time 31-38,
// vendor 39-58, city 59-88, volume 89-96, cost 97-104, invoice 105-114.
inline std::string FpLine(const std::string& trip, const std::string& unit, const std::string& date,
                          const std::string& time, const std::string& city, const std::string& volume,
                          const std::string& cost = "1", const std::string& vendor = "Pilot",
                          const std::string& invoice = "INV") {
    return FormatText("%-10s%-10s%-10s%-8s%-20s%-30s%8s%8s%-10s", trip, unit, date, time, vendor, city, volume,
                      cost, invoice);
}

// Writes `lines` into the file at `path`, each ended by a line break; answers the path.
inline std::filesystem::path WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::ofstream out(path);
    for (const auto& line : lines) out << line << "\n";
    return path;
}

// The whole text of a file (an import's report); empty when there is none.
inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace importtest

// A routing server that answers from a script: places found unless they name "Nowhere", no route through
// "Blocked", and a state report of Massachusetts (toll and free miles), New York (no miles) and Connecticut, ended
// by a total line.
namespace fakeroute {
inline std::vector<std::string> stops;
inline std::vector<std::string> calls;
inline int calcType = -1;
inline std::int32_t Lookup(std::int32_t, const char* place, std::int32_t) {
    return std::string(place).find("Nowhere") == std::string::npos ? 1 : 0;
}
inline std::string lastLookup;
inline std::int32_t LookupKeep(std::int32_t trip, const char* place, std::int32_t mode) {
    lastLookup = place;
    return Lookup(trip, place, mode);
}
inline std::int32_t FmtMatch(std::int32_t, std::int32_t, char* buffer, std::int32_t length, std::int32_t, std::int32_t,
                      std::int32_t) {
    // Postal code (7), a blank, the place (38), a blank, the state, ", " and the county.
    const std::string place = lastLookup.substr(0, lastLookup.find(','));
    std::string text = std::string(7, ' ') + " " + place + std::string(38 - place.size(), ' ') + " MA, County";
    std::snprintf(buffer, static_cast<size_t>(length), "%s", text.c_str());
    return static_cast<std::int32_t>(text.size());
}
inline void ClearStops(std::int32_t) { stops.clear(); }
inline std::int32_t AddStop(std::int32_t, const char* place) {
    stops.emplace_back(place);
    return 1;
}
inline std::int32_t Calculate(std::int32_t) {
    for (const auto& stop : stops)
        if (stop.find("Blocked") != std::string::npos) return -1;
    return 1234;
}
inline std::int32_t NumLegs(std::int32_t) { return static_cast<std::int32_t>(stops.size()) - 1; }
inline const char* const kReport[] = {"MA 50.0 40.0 10.0", "NY 0.0 0.0 0.0", "CT 1,020.5 0.0 1,020.5",
                               "TOTAL 1070.5 40 1030.5", "VT 5.0 0.0 5.0"};
inline std::int32_t NumRptLines(std::int32_t trip, std::int32_t) { return NumLegs(trip) + 6 + 5; }
inline std::int32_t GetRptLine(std::int32_t trip, std::int32_t, std::int32_t line, char* buffer, std::int32_t length) {
    const int first = NumLegs(trip) + 6;
    const std::string text = line < first ? std::string("Header line") : std::string(kReport[line - first]);
    std::snprintf(buffer, static_cast<size_t>(length), "%s", text.c_str());
    return static_cast<std::int32_t>(text.size());
}
inline void SetCalcType(std::int32_t, std::int16_t type) { calcType = type; }
inline void Flag(std::int32_t, std::int32_t) {}
inline void Trip(std::int32_t) {}
// The scripted answers on every function the routing of imported trips calls.
inline void Install(DV_TKVServer& server) {
    server.TKVSLookup = LookupKeep;
    server.TKVSGetFmtMatch = FmtMatch;
    server.TKVSClearStops = ClearStops;
    server.TKVSAddStop = AddStop;
    server.TKVSCalculate = Calculate;
    server.TKVSNumLegs = NumLegs;
    server.TKVSNumRptLines = NumRptLines;
    server.TKVSGetRptLine = GetRptLine;
    server.TKVSSetCalcType = SetCalcType;
    server.TKVSSetBordersOpen = Flag;
    server.TKVSSetAlphaOrder = Flag;
    server.TKVSTranslateAlias = Flag;
    server.TKVSSetMiles = Trip;
}
} // namespace fakeroute
