// A fleet's quarter as stages a clerk runs in the program, one after the other: the GPS pings reduced into
// state-mileage files by the routing server beside the program, the unit, state-mileage and fuel-purchase imports,
// the tax base, the returns and the conflict reports. The quarter's files are listed in a small text file, so that
// a clerk program of its own can run one stage of them.
#pragma once

#include "app/quarter/QuarterProgram.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quarter {

struct QuarterFiles {
    int year = 2026;
    int quarter = 2;
    std::filesystem::path units;
    std::vector<std::filesystem::path> pings;   // each reduced into the same name with ".sta"
    std::vector<std::filesystem::path> mileage; // state-mileage files imported as they are
    std::vector<std::filesystem::path> fuel;
    std::string mileageFormat;                  // of the reduced files; empty: the kind's first format
    std::string fuelFormat;                     // empty: the kind's first format
    // The ping files' columns (first column and length of vehicle, time, date, position) and the reduction's
    // span in hours, tolerance and flag, as TKVSReduceTrip takes them.
    int vehicleColumn = 1, vehicleLength = 8, timeColumn = 21, timeLength = 8, dateColumn = 10, dateLength = 10,
        positionColumn = 30, positionLength = 40, spanHours = 120, reduce = 1;
    double tolerance = 0.05;
    std::vector<std::string> returns;           // the tax-form list's entries to open ("IL:", "KY:")

    // The reduced file of a ping file.
    static std::filesystem::path Reduced(const std::filesystem::path& pings);
    [[nodiscard]] bool Write(const std::filesystem::path& file) const;
    static std::optional<QuarterFiles> Read(const std::filesystem::path& file);
};

enum class Stage { Reduce, Units, Mileage, Fuel, Base, Returns, Reports };
inline constexpr Stage kStages[] = {Stage::Reduce, Stage::Units, Stage::Mileage, Stage::Fuel,
                                    Stage::Base,   Stage::Returns, Stage::Reports};
const char* StageName(Stage stage);
std::optional<Stage> StageNamed(const std::string& name);

// Runs the stage through the program; false, saying why, when it did not finish as a clerk expects.
bool RunStage(Program& program, Stage stage, const QuarterFiles& files, std::string& why);

// What the quarter comes to in the database: the IFTA return's figures from fresh base data, and the count and
// sums of the trips, legs and stops, as one text to compare.
std::string QuarterOutcome(Program& program, const QuarterFiles& files);

} // namespace quarter
