#include "import/TripOdometers.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/db/DB_General.h"
#include "foundation/util/TextFormat.h"
#include "platform/sql/DateText.h"
#include "platform/sql/Engine.h"

namespace {

// The markers: unit, number (the trips that ended last), then unit, start, start, number (when that was). A trip
// that has legs ends at its last leg's exit, one without at its start; a missing reading counts 0.
constexpr const char* kBefore =
    "select exists (select 1 from TripLegs AnyLeg where AnyLeg.TripNumber = Ended.Number), "
    "(select LastLeg.ExitOdometer from TripLegs LastLeg where LastLeg.TripNumber = Ended.Number "
    "order by LastLeg.LegSequence desc limit 1), Ended.StartOdometer "
    "from Trips Ended where Ended.UnitID = ? and Ended.Number <> ? and Ended.EndDate = "
    "(select max(Latest.EndDate) from Trips Latest where Latest.UnitID = ? and Latest.EndDate <= ? and "
    "Latest.StartDate < ? and Latest.Number <> ?)";
constexpr const char* kSetStart = "update Trips set StartOdometer = ? where Number = ?";
constexpr const char* kLegs =
    "select LegSequence, TollMiles, NonTollMiles from TripLegs where TripNumber = ? order by LegSequence";
constexpr const char* kSetExit = "update TripLegs set ExitOdometer = ? where TripNumber = ? and LegSequence = ?";

// An exists() value: 1 on one engine, "t" on the other.
bool Yes(const platform::sql::Statement& s, int column) {
    const std::string_view text = s.GetText(column);
    return text == "1" || text == "t" || text == "true";
}

double Reading(const platform::sql::Statement& s, int column) { return s.IsNull(column) ? 0.0 : s.GetDouble(column); }

// A reading as the layer's statements wrote it: a number to four decimals, read by the engine.
std::string Written(double odometer) { return FormatText("%.4f", odometer); }

} // namespace

TripOdometers::TripOdometers() = default;
TripOdometers::~TripOdometers() = default;

bool TripOdometers::Prepare() {
    if (before_) return true;
    platform::sql::Connection& connection = *gDatabase.Connection();
    const auto& dialect = gDatabase.Dialect();
    const std::pair<const char*, std::unique_ptr<platform::sql::Statement>*> statements[] = {
        {kBefore, &before_}, {kSetStart, &setStart_}, {kLegs, &legs_}, {kSetExit, &setExit_}};
    for (const auto& [sql, statement] : statements) {
        if (connection.Prepare(dialect.Markers(sql), *statement).IsError()) {
            before_.reset();
            return false;
        }
    }
    return true;
}

bool TripOdometers::StartOdometer(const std::string& number, const std::string& unit, const std::string& start,
                                  double& odometer) {
    const auto stored = platform::sql::NormalizeDateTime(start);
    const std::string at = stored ? *stored : start;
    platform::sql::Statement& s = *before_;
    int index = 0;
    for (const std::string* value : {&unit, &number, &unit, &at, &at, &number}) {
        s.BindText(index++, *value);
    }
    odometer = 0;
    platform::sql::Result fetched = s.Open(false);
    while (!fetched.IsError()) {
        fetched = s.Fetch();
        if (fetched.IsError() || fetched.code != 0) break;
        odometer = std::max(odometer, Yes(s, 0) ? Reading(s, 1) : Reading(s, 2));
    }
    s.Close();
    return !fetched.IsError();
}

bool TripOdometers::WriteLegs(const std::string& number, double odometer) {
    std::vector<std::pair<std::int64_t, double>> exits;
    legs_->BindText(0, number);
    platform::sql::Result fetched = legs_->Open(false);
    while (!fetched.IsError()) {
        fetched = legs_->Fetch();
        if (fetched.IsError() || fetched.code != 0) break;
        odometer += Reading(*legs_, 1) + Reading(*legs_, 2);
        exits.emplace_back(legs_->GetInt(0), odometer);
    }
    legs_->Close();
    if (fetched.IsError()) return false;
    for (const auto& [sequence, exit] : exits) {
        setExit_->BindText(0, Written(exit));
        setExit_->BindText(1, number);
        setExit_->BindInt(2, sequence);
        if (setExit_->Execute().IsError()) return false;
    }
    return true;
}

bool TripOdometers::Update(const std::string& number, const std::string& unit, const std::string& start) {
    if (failed_) return false;
    if (!Prepare()) {
        failed_ = true;
        return false;
    }
    double odometer = 0;
    bool done = StartOdometer(number, unit, start, odometer);
    if (done) {
        setStart_->BindText(0, Written(odometer));
        setStart_->BindText(1, number);
        done = !setStart_->Execute().IsError() && WriteLegs(number, odometer);
    }
    failed_ = !done;
    return done;
}
