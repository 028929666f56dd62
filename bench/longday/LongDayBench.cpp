// A clerk's long day: the program's main window on a fresh database (SQLite, then PostgreSQL when DERVANE_PG_PORT
// names a server), the same round of work run again and again, and after each round one line of what the program
// holds (quarter::Gauges). A column that keeps growing is lost while the program runs.
//   longday_bench [--rounds=30] [--engine=SQLite|PostgreSQL] [--steps]
// --steps adds a line after each step of a round; --profile=N prints the live heap by stack after round N and
// after the last (sanitized builds).
#include "app/quarter/LongDay.h"
#include "shell/DV_MainWindow.h"
#include "foundation/db/DB_General.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

// In a sanitized build: the live heap by allocating stack, to stderr (--profile=N: after round N and the last).
extern "C" void __sanitizer_print_memory_profile(size_t top_percent, size_t max_number_of_contexts)
    __attribute__((weak));

int main(int argc, char** argv) {
    int rounds = 30;
    bool steps = false;
    int profile = 0;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--rounds=", 0) == 0)
            rounds = std::atoi(arg.c_str() + 9);
        else if (arg.rfind("--engine=", 0) == 0)
            only = arg.substr(9);
        else if (arg.rfind("--profile=", 0) == 0)
            profile = std::atoi(arg.c_str() + 10);
        else if (arg == "--steps")
            steps = true;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A temporary folder of the run's own, so that what the program leaves there is counted alone.
    char pattern[] = "/tmp/longday-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path temp = pattern;
    setenv("TMPDIR", temp.c_str(), 1);
    if (std::getenv("DERVANE_PG_PASSWORD"))
        setenv("PGPASSWORD", std::getenv("DERVANE_PG_PASSWORD"), 1);
    int status = 0;
    const auto day = [&](const std::string& engine) {
        const bool server = engine == "PostgreSQL";
        testsupport::TestDatabase database(server ? testsupport::Engine::PostgreSQL : testsupport::Engine::SQLite);
        if (!database.Ready()) {
            std::fprintf(stderr, "no database: %s\n", database.Problem().c_str());
            status = 1;
            return;
        }
        const fs::path work = database.Folder() / "clerk";
        quarter::WriteSettings(work, database.SettingsKeys(), false);
        // The program runs in its working folder (on a server, the maintenance log and notes are written there).
        const fs::path folder = fs::current_path();
        fs::current_path(work);
        struct Back {
            fs::path to;
            ~Back() { fs::current_path(to); }
        } back{folder};
        gDatabase.SetServerMode(0);
        quarter::Program program(work);
        if (!program.Ok()) {
            std::fprintf(stderr, "the program did not start: %s\n", program.Problem().c_str());
            status = 1;
            return;
        }
        program.Window().show();
        if (!quarter::PrepareLongDay()) {
            std::fprintf(stderr, "the day's rows could not be written\n");
            status = 1;
            return;
        }
        std::printf("%s, %d rounds\nround %s\n", engine.c_str(), rounds, quarter::Gauges::Heading().c_str());
        std::printf("%5d %s\n", 0, quarter::Measure(program, work, temp).Line().c_str());
        for (int round = 1; round <= rounds; ++round) {
            quarter::StepDone stepDone;
            if (steps)
                stepDone = [&](const char* step) {
                    std::printf("%5s %s  %s\n", "", quarter::Measure(program, work, temp).Line().c_str(), step);
                };
            const std::string faults = quarter::ClerksRound(program, work, round, stepDone);
            if (!faults.empty()) {
                std::printf("round %d:\n%s%s", round, faults.c_str(), program.BoxTexts().c_str());
                status = 1;
            }
            program.boxes.Clear();
            std::printf("%5d %s\n", round, quarter::Measure(program, work, temp).Line().c_str());
            std::fflush(stdout);
            if (profile > 0 && (round == profile || round == rounds) && __sanitizer_print_memory_profile) {
                std::fprintf(stderr, "=== profile after round %d\n", round);
                __sanitizer_print_memory_profile(100, 100000);
                std::fprintf(stderr, "=== end\n");
            }
        }
    };
    if (only.empty() || only == "SQLite")
        day("SQLite");
    if (only == "PostgreSQL" || (only.empty() && std::getenv("DERVANE_PG_PORT")))
        day("PostgreSQL");
    // What the program left in the temporary folder once closed.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec))
        std::printf("left in the temporary folder: %s\n", it->path().lexically_relative(temp).c_str());
    fs::remove_all(temp, ec);
    return status;
}
