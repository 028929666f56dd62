#include "import/DV_ImportFP.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>

#include "platform/sql/DateText.h"
#include "foundation/db/DBHelpers.h"
#include "foundation/util/DbLookups.h"
#include "foundation/util/TimeText.h"
#include "import/ImportDateTime.h"
#include "import/ImportMoment.h"
#include "foundation/util/UnitFleetHistory.h"
#include "foundation/util/Conversions.h"

const char* const DV_ImportFP::kAlreadyStored = "Fuel purchase already in the database";

DV_ImportFP::DV_ImportFP(ImportProgress& dialog, std::string inputPath, bool runAllowed,
                         const ImportContext* context, const ImportFormat& format)
    // The trip numbers it proposes read once, with the format's prefix: a reading without one would go through
    // every trip number of the database.
    : DV_ImportMStop(dialog, std::move(inputPath), runAllowed, context, format,
                     format.DefaultValue(fpfield::kTrip).c_str()) {
    volumeNeededWhenMapped_ = true;
    // Purchases of many units alternate between the units' trips: the trips' rows stay in memory.
    statusObject_->KeepRowsInMemory();
    statusObject_->DeferStoredTripRows();
}

int DV_ImportFP::RunTrips() {
    // The stored trips that took purchases are listed in the run's report too.
    if (!statusObject_->SaveAllTrips()) {
        return -1;
    }
    return DV_ImportMStop::RunTrips();
}

namespace {

// The order of a unit's trips: by end, then start, then number.
bool TripBefore(const DV_ImportFP::UnitTrip& a, const DV_ImportFP::UnitTrip& b) {
    return std::tie(a.end, a.start, a.number) < std::tie(b.end, b.start, b.number);
}

} // namespace

const std::optional<std::vector<DV_ImportFP::UnitTrip>>& DV_ImportFP::TripsOfUnit(const std::string& unit,
                                                                                   std::int64_t at) {
    // Only the trips that overlap the purchase's month: every trip that embraces the purchase is among them, and
    // a card file of a month reads no more of a unit's history than that month.
    const int month = MonthNumber(at);
    std::vector<MonthTrips>& months = unitTrips_[unit];
    for (const MonthTrips& known : months) {
        if (known.month == month) return known.trips;
    }
    // One statement for every unit and month of the file, prepared at the first purchase: preparing it anew for
    // each unit cost as much as reading the trips. Each trip's highest stop by its own look-up in the stops' key,
    // not by joining the unit's trips to every stop: a planner that does not know the stops' spread yet would
    // read all of them for every unit.
    if (!unitTripsFailed_ && !unitTripsQuery_) {
        const std::string sql = gDatabase.Dialect().Markers(
            "select Trips.Number, Trips.StartDate, Trips.EndDate, (select max(TripStops.StopSequence) from "
            "TripStops where TripStops.TripNumber = Trips.Number) from Trips where Trips.UnitID = ? and "
            "Trips.EndDate >= ? and Trips.StartDate < ?");
        unitTripsFailed_ = gDatabase.Connection()->Prepare(sql, unitTripsQuery_).IsError();
        if (unitTripsFailed_) unitTripsQuery_.reset();
    }
    // None when the statement or a date of a trip does not read: each purchase then asks the database, which
    // reports the engine's error.
    std::optional<std::vector<UnitTrip>> trips;
    if (unitTripsQuery_) {
        const ImportMonth span = ImportMonthOf(at);
        platform::sql::Statement& query = *unitTripsQuery_;
        query.BindText(0, unit);
        // The first days in the stored form of a midnight ("yyyy-mm-dd"), which SQLite compares as text.
        query.BindText(1, span.first);
        query.BindText(2, span.next);
        platform::sql::Result fetched = query.Open(false);
        if (!fetched.IsError()) trips.emplace();
        while (trips) {
            fetched = query.Fetch();
            if (fetched.code != 0) break;
            const auto start = MomentOf(query.GetText(1));
            const auto end = MomentOf(query.GetText(2));
            if (!start || !end) {
                trips.reset();
                break;
            }
            // The highest stop is a smallint on PostgreSQL and a whole number of any width on SQLite: read as a
            // number, whatever type the engine gives it (none for a trip without stops).
            trips->push_back(
                UnitTrip{std::string(query.GetText(0)), *start, *end, static_cast<long>(query.GetDouble(3))});
        }
        if (fetched.IsError()) trips.reset();
        query.Close();
    }
    if (trips) std::sort(trips->begin(), trips->end(), TripBefore);
    months.push_back({month, std::move(trips)});
    return months.back().trips;
}

void DV_ImportFP::AddUnitTrip(const std::string& unit, const std::string& number, const std::string& when) {
    const auto moment = MomentOf(when);
    if (!moment) {
        // A trip whose date cannot be placed in a month: the unit's trips are read again when next needed.
        unitTrips_.erase(unit);
        return;
    }
    const auto months = unitTrips_.find(unit);
    if (months == unitTrips_.end()) {
        return;
    }
    const auto known = std::find_if(months->second.begin(), months->second.end(),
                                    [&](const MonthTrips& m) { return m.month == MonthNumber(*moment); });
    if (known == months->second.end() || !known->trips) {
        return;
    }
    std::vector<UnitTrip>& trips = *known->trips;
    UnitTrip trip{number, *moment, *moment, 0};
    trips.insert(std::upper_bound(trips.begin(), trips.end(), trip, TripBefore), std::move(trip));
}

bool DV_ImportFP::IsFatalError() const {
    // A trip number longer than a trip's number holds stops the line as in a multi-stop file: the trip it names
    // could not be told from another that shares its first characters.
    return Raised(kUnitNotSpecified) || Raised(kInvalidJurisdiction) || Raised(kJurisdictionNotSpecified) ||
           Raised(kUnknownVolumeUnits) || Raised(kBadVolume) || Raised(kTripNumberTooLong);
}

double DV_ImportFP::StoredGallons(const FuelPurchaseRecord& record) {
    // As WriteStop stores the volume.
    const bool litres =
        !record.volumeUnits.empty() && std::toupper(static_cast<unsigned char>(record.volumeUnits[0])) == 'L';
    return litres ? ConvertVolume(record.volume, 'L', 'G', false) : record.volume;
}

const std::optional<std::string>& DV_ImportFP::NamedTripUnit(const std::string& tripNumber) {
    if (namedTrip_ != tripNumber || !namedTripRead_) {
        namedTrip_ = tripNumber;
        namedTripRead_ = true;
        namedTripUnit_.reset();
        std::string where;
        DB_Query::MakeCondition(where, "Number", tripNumber);
        DB_Query trip("Trips", "UnitID", where.c_str());
        std::string unit;
        if (trip.RunSelect() && trip.FetchNext()) {
            trip.GetString(0, unit);
            namedTripUnit_ = unit;
        }
        trip.CloseTable();
    }
    return namedTripUnit_;
}

bool DV_ImportFP::AlreadyStored(const FuelPurchaseRecord& record, const std::optional<std::int64_t>& at,
                                double gallons) {
    // A stop is kept under the unit of its trip: a line that names a trip of another unit (stored with "Another
    // unit in trip") is looked for under that unit as well, or the file imported again would store it again.
    std::string tripUnit;
    if (!record.tripNumber.empty()) {
        const std::optional<std::string>& unit = NamedTripUnit(record.tripNumber);
        if (unit && *unit != record.unitID) tripUnit = *unit;
    }
    // A line without a time of its own takes the format's default, the clock's time when the format was read: the
    // same file imported at another hour would put its purchases at other moments. Its purchase is looked for on
    // its whole day, as the lines of one such file, all at the same time of day, are looked for among each other.
    const bool wholeDay = !record.timeRead;
    // The month's stops are read once, for every line that falls in it.
    if (at) {
        std::optional<bool> held =
            stored_.Holds(record.unitID, *at, gallons, record.invoiceNumber, record.jurisdiction, wholeDay);
        if (held && !*held && !tripUnit.empty()) {
            held = stored_.Holds(tripUnit, *at, gallons, record.invoiceNumber, record.jurisdiction, wholeDay);
        }
        if (held) {
            return *held;
        }
    }
    // A moment that does not read, or a month the engine did not give: the database is asked for this line, and
    // reports its error.
    std::string where;
    DB_Query::MakeCondition(where, "UnitID", record.unitID, "Trips");
    if (!tripUnit.empty()) {
        std::string named;
        DB_Query::MakeCondition(named, "Number", record.tripNumber, "Trips");
        where = "(" + where + " or " + named + ")";
    }
    if (wholeDay) {
        DB_Query::AddBetween(where, "StopDate", record.date, record.date + " 11:59:59 pm", "TripStops");
    } else {
        DB_Query::AddCondition(where, "StopDate", record.date + " " + record.time, "TripStops");
    }
    DB_Query stops("TripStops INNER JOIN Trips ON Trips.Number = TripStops.TripNumber",
                   "TripStops.Gallons, TripStops.InvoiceNumber, TripStops.Jurisdiction", where.c_str());
    bool stored = false;
    if (stops.RunSelect()) {
        while (!stored && stops.FetchNext()) {
            double volume = 0;
            std::string invoice, jurisdiction;
            stops.GetDouble(0, volume);
            stops.GetString(1, invoice);
            stops.GetString(2, jurisdiction);
            stored = std::fabs(volume - gallons) < 1e-6 && invoice == record.invoiceNumber &&
                     jurisdiction == record.jurisdiction;
        }
    }
    stops.CloseTable();
    return stored;
}

const std::optional<std::int64_t>& DV_ImportFP::LineMoment(const FuelPurchaseRecord& record) {
    if (!lineMomentRead_) {
        lineMoment_ = ImportLineMoment(record.date, record.time);
        lineMomentRead_ = true;
    }
    return lineMoment_;
}

void DV_ImportFP::ClearRecord(FuelPurchaseRecord& record) {
    duplicate_ = false;
    lineMomentRead_ = false;
    DV_ImportMStop::ClearRecord(record);
}

void DV_ImportFP::LogBadRecord(std::ostream& report, long lineNumber, const std::string& line,
                               const FuelPurchaseRecord& record) {
    if (duplicate_) {
        WriteLogText(report, lineNumber, kAlreadyStored, line);
        return;
    }
    DV_ImportMStop::LogBadRecord(report, lineNumber, line, record);
}

bool DV_ImportFP::StoreRecord(FuelPurchaseRecord& record) {
    // A date that did not read, and no default date to take its place: the line is not stored.
    if (!StorableMoment(record.date + " " + record.time)) {
        Raise(kInvalidDate);
        return false;
    }
    std::string tripNumber;
    // A purchase the database holds already (the same file imported again, or an import run again after it was
    // interrupted once its work was saved) is refused, so that no fuel is counted twice.
    const std::optional<std::int64_t> at = LineMoment(record);
    const double gallons = StoredGallons(record);
    duplicate_ = AlreadyStored(record, at, gallons);
    if (duplicate_) {
        Raise(kNotStored);
        return false;
    }
    if (ResolveTrip(record, tripNumber)) {
        switch (statusObject_->TripState(tripNumber)) {
        case 'B': Raise(kUnitMissing); return false;
        case 'C': Raise(kTrailerMissing); return false;
        default: break;
        }
    } else if (WriteTrip(record, tripNumber)) {
        SetCreated(true);
    } else {
        return false;
    }
    if (record.tripNumber.empty()) record.tripNumber = tripNumber;
    if (!WriteStop(record, tripNumber)) {
        return false;
    }
    // The same purchase further down the file is refused too; it is kept under the unit of the trip that took it,
    // as the database keeps it.
    if (at) stored_.Add(statusObject_->Unit(), *at, gallons, record.invoiceNumber, record.jurisdiction);
    return true;
}

bool DV_ImportFP::ResolveTrip(const FuelPurchaseRecord& record, std::string& tripNumber) {
    StatusClass& status = *statusObject_;
    if (!record.tripNumber.empty()) {
        tripNumber = record.tripNumber;
        if (status.CurrentTrip() == tripNumber || status.LoadTrip(tripNumber)) {
            return true;
        }
        return FindExistingTrip(record, tripNumber, false);
    }
    if (format_.MatchExistingTrips) {
        // Copies: the current trip's dates and times are read in the program's forms.
        std::string firstDate = status.StartDate(), lastDate = status.EndDate();
        std::string firstTime = status.StartTime(), lastTime = status.EndTime();
        if (!status.CurrentTrip().empty() && record.unitID == status.Unit()) {
            NormalizeImportDate(firstDate, "MMDDYY");
            NormalizeImportDate(lastDate, "MMDDYY");
            NormalizeImportTime(firstTime, "HHMMAM");
            NormalizeImportTime(lastTime, "HHMMAM");
            if (IsInDateTimeRange(record.date, firstDate, lastDate, record.time, firstTime, lastTime)) {
                tripNumber = status.CurrentTrip();
                return true;
            }
        }
        if (FindExistingTrip(record, tripNumber, true)) {
            return true;
        }
        tripNumber.clear();
        return status.FindTrip(record, tripNumber, true);
    }
    return status.FindTrip(record, tripNumber, false);
}

bool DV_ImportFP::FindExistingTrip(const FuelPurchaseRecord& record, std::string& tripNumber, bool keepLoaded) {
    std::string number, unit, start, end;
    const UnitTrip* found = nullptr; // the unit's trip read with its month
    const std::optional<std::int64_t> at =
        tripNumber.empty() && format_.MatchExistingTrips ? LineMoment(record) : std::nullopt;
    const std::optional<std::vector<UnitTrip>>* unitTrips = at ? &TripsOfUnit(record.unitID, *at) : nullptr;
    if (unitTrips && *unitTrips) {
        // The unit's first trip, by end, that embraces the purchase.
        const std::vector<UnitTrip>& trips = **unitTrips;
        auto trip = std::lower_bound(trips.begin(), trips.end(), *at,
                                     [](const UnitTrip& t, std::int64_t moment) { return t.end < moment; });
        while (trip != trips.end() && trip->start > *at) ++trip;
        if (trip == trips.end()) {
            return false;
        }
        found = &*trip;
        number = trip->number;
    } else {
        std::string where;
        if (!tripNumber.empty()) {
            DB_Query::MakeCondition(where, "Number", tripNumber);
        } else {
            DB_Query::MakeCondition(where, "UnitID", record.unitID);
            if (format_.MatchExistingTrips) {
                const std::string when = record.date + " " + record.time;
                DB_Query::AddCondition(where, "StartDate", when, nullptr, nullptr, "<=");
                DB_Query::AddCondition(where, "EndDate", when, nullptr, nullptr, ">=");
            }
        }
        DB_Query trip("Trips", "Number, UnitID, StartDate, EndDate", where.c_str());
        if (!trip.RunSelect() || !trip.FetchNext()) {
            trip.CloseTable();
            return false;
        }
        trip.GetString(0, number);
        trip.GetString(1, unit);
        trip.GetString(2, start);
        trip.GetString(3, end);
        trip.CloseTable();
    }
    if (tripNumber.empty()) tripNumber = number;
    StatusClass& status = *statusObject_;
    if (keepLoaded && status.LoadTrip(tripNumber)) {
        return true;
    }
    SetStatus(0, static_cast<std::uint32_t>(status.BeginTrip(record, tripNumber)), "|");
    // A trip that stood in Trips before always takes the purchases as a trip of its own ('S'), stops or none:
    // it is never routed again nor given the dates of its purchases.
    bool datesRead;
    if (found) {
        // A trip read with its month: its dates and highest stop as read, without texts.
        datesRead = status.BeginPurchases(record.unitID, found->start, found->end, static_cast<short>(found->lastStop));
    } else {
        std::string stopWhere;
        DB_Query::MakeCondition(stopWhere, "TripNumber", tripNumber);
        DB_Query stops("TripStops", "MAX(StopSequence)", stopWhere.c_str());
        double highest = 0;
        if (stops.RunSelect() && stops.FetchNext()) stops.GetDouble(0, highest);
        stops.CloseTable();
        datesRead = status.BeginPurchases(unit, start, end, static_cast<short>(highest));
    }
    if (!datesRead) {
        Raise(kInvalidDate);
    }
    return true;
}

bool DV_ImportFP::ValidateUnit(const FuelPurchaseRecord& record, const std::string& tripNumber) {
    if (record.unitID.empty()) {
        Raise(kUnitNotSpecified);
        return false;
    }
    if (!format_.StoreBadRecords) {
        Raise(kTripNotCreated);
        return false;
    }
    return DV_ImportMStop::ValidateUnit(record, tripNumber);
}

bool DV_ImportFP::WriteTrip(const FuelPurchaseRecord& record, std::string& tripNumber) {
    std::string when;
    if (!PrepareTrip(record, tripNumber, when)) {
        return false;
    }
    trips_.SetDouble("StartOdometer", GetUnitOdometerBefore(record.unitID, when, tripNumber.c_str()));
    trips_.SetString("Origin", "");
    trips_.SetString("Destination", "");
    if (!trips_.Execute()) {
        Raise(kNotStored);
        return false;
    }
    AddUnitTrip(record.unitID, tripNumber, when);
    // The trip a line names may be this one now.
    namedTripRead_ = false;
    SetStatus(0, static_cast<std::uint32_t>(statusObject_->BeginTrip(record, tripNumber)), "|");
    return true;
}

void DV_ImportFP::Finish(int result) {
    if (result != 1 && result != 2) {
        return;
    }
    statusObject_->SaveTrip();
    // Only the trips this import created ('E') take the span of their purchases; the engines share no UPDATE
    // with a join, so the dates come from correlated sub-selects.
    DB_Query update;
    update.SetStatement(
        "update Trips set "
        "StartDate = (select max(w.StartDate) from TempTripFuel w where w.TripNumber = Trips.Number), "
        "EndDate = (select max(w.EndDate) from TempTripFuel w where w.TripNumber = Trips.Number) "
        "where Number in (select TripNumber from TempTripFuel where OdometerRecords = 'E')");
    if (update.RunStatement()) return;
    // The created trips keep the moment of their first purchase as start and end.
    DB_Query created("TempTripFuel", "TripNumber", "OdometerRecords = 'E'", nullptr, nullptr, "TripNumber");
    std::vector<std::string> trips;
    if (created.RunSelect()) {
        std::string number;
        while (created.FetchNext()) {
            created.GetString(0, number);
            trips.push_back(number);
        }
        created.CloseTable();
    }
    for (const std::string& trip : trips) ReportUnfinishedTrip(trip);
}
