// The generated fleet of the report benchmarks: 1,000 units (a tenth of them light vans that do not qualify), 50
// trips each with 10 legs (every fiftieth with a permit) and 2 purchases, over 120 days from the first of January,
// in a fresh SQLite file or PostgreSQL database (when DERVANE_PG_PORT names a server) that gDatabase then opens.
#pragma once

#include <functional>
#include <string>

namespace reports::bench {

std::string Env(const char* name);
// Runs one statement on a PostgreSQL database of the server the environment names.
bool PgCommand(const std::string& database, const std::string& sql);

// `fleet` replaces the statements that make the fleet after the days (nullptr: the fleet above); `name` names the
// bench's file or database.
bool OpenSqlite(const char* fleet = nullptr, const std::string& name = "txd");
// `analyze` (PostgreSQL) gathers the planner's statistics of the filled database; without it the tables start
// without any, as in a database the program has just made.
bool OpenPg(const char* fleet = nullptr, const std::string& name = "txd", bool analyze = true);
// Closes gDatabase and removes the bench database.
void CloseSqlite();
void ClosePg();

// Makes the fleet on SQLite and then on PostgreSQL (skipped when no server is named) and runs `measure` with the
// engine's name on each; `only` ("SQLite", "PostgreSQL" or empty for both) picks one. 0, or 1 when a fleet could not
// be made on SQLite or a measure failed.
int MeasureOnEachEngine(const char* fleet, const std::string& name, const std::string& only,
                        const std::function<bool(const std::string& engine)>& measure);

} // namespace reports::bench
