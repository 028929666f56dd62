// A clerk's long day with the program open from morning to evening: the same round of work again and again (trip
// sheets opened, saved and closed with their stops window and trip list, a report generated, saved and closed, an
// import, the base data and a return opened, saved and opened again from its file, every data-entry dialog opened
// and cancelled), and after each round what the running program holds: heap, open files, threads, objects and
// windows, temporary files, the connection's work tables and statements, the settings file. Whatever keeps growing
// round after round is lost while the program runs, though freed at its end.
#pragma once

#include "app/quarter/QuarterProgram.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quarter {

// What the running program holds at one moment. A count that cannot be taken on this engine is -1.
struct Gauges {
    long heapKb = 0;         // live heap (the sanitizer's count in a sanitized build, else malloc's)
    long residentKb = 0;     // resident memory after malloc_trim
    long sqliteKb = 0;       // memory SQLite holds for the whole process
    int files = 0;           // open file descriptors
    int threads = 0;
    int windowObjects = 0;   // objects under the main window, at any depth
    int appObjects = 0;      // objects whose parent is the application object
    int topLevels = 0;       // top-level widgets
    int tempFiles = 0;       // entries in the temporary folder, at any depth
    int folderFiles = 0;     // entries in the working folder, at any depth
    int workTables = -1;     // temporary tables of the connection
    int prepared = -1;       // statements prepared on the server for this session
    int sessions = -1;       // sessions on the server's database
    long settingsBytes = 0;  // the settings file

    static std::string Heading();
    std::string Line() const;
};

// Measures the program now (after letting deferred deletions run and handing freed memory back).
Gauges Measure(Program& program, const std::filesystem::path& workFolder, const std::filesystem::path& tempFolder);

// One round of a clerk's day; `round` numbers the trips it imports so that each round's are new. The steps that
// did not do what a clerk sees them do, one a line (empty when all did).
// `done`, when given, is called after each step with the step's name.
using StepDone = std::function<void(const char* step)>;
std::string ClerksRound(Program& program, const std::filesystem::path& workFolder, int round,
                        const StepDone& done = {});

// Rows the long day needs before its first round: a unit, trips of the quarter it works in, the tax rates there.
[[nodiscard]] bool PrepareLongDay();

} // namespace quarter
