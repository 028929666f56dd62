// The trip bookkeeping of an import: which trip the current lines belong to (its number, unit, first and last date
// and time, a state letter, a tax-paid letter and a count of records) and one row per trip of the import in the
// connection's private work table TempTripFuel. After the read loop that table lists the trips the import
// touched: they are routed, their odometers recomputed, and the multi-stop import finishes them.
//
// R is the import's line record; it supplies `unitID`, `date` (month/day/year) and `time` (hour:minutes am/pm).
// A concrete class per import kind says how a trip begins and what adding a record checks.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/db/DB_Record.h"
#include "foundation/util/Messages.h"
#include "foundation/util/TimeText.h"
#include "import/ImportDateTime.h"
#include "import/ImportWorkTable.h"
#include "import/StatusBase.h"
#include "platform/sql/DateText.h"

template <class R>
class DV_StatusClass : public StatusBase {
public:
    // Makes the private work table when needed and empties it: the table holds only this import's trips.
    DV_StatusClass() : record_("TempTripFuel", "*") {
        workTableReady_ = PrepareImportWorkTable() && Clear();
    }

    // The work table was made and emptied: without it, an earlier import's trips would be taken for this one's.
    bool WorkTableReady() const override { return workTableReady_; }

    char TripState(const std::string& tripNumber) override {
        if (tripNumber != tripNumber_ && LoadTrip(tripNumber)) {
            // LoadTrip took the row's letter.
        }
        return state_;
    }

    bool FirstTrip(std::string& number, std::string& taxPaid, std::string& state) override {
        SaveAllTrips();
        record_.CloseTable();
        record_.SetWhere("");
        if (!record_.RunSelect()) {
            return false;
        }
        return NextTrip(number, taxPaid, state);
    }

    // Keeps the rows of the import's trips in memory, for an import whose lines hop between many trips (fuel
    // purchases of many units, in the order they were bought): making another trip current reads and writes no
    // row, and the rows are written to the work table whenever it is read (SaveTrip, FirstTrip, FindTrip).
    void KeepRowsInMemory() { keepRows_ = true; }
    // With the rows kept in memory: the rows of stored trips that only take records ('S') stay in memory until
    // SaveAllTrips (or FirstTrip) writes them, as only a run of the import's trips reads them; a card file's
    // purchases go to a stored trip nearly one a trip, and writing its row cost as much as finding the trip.
    void DeferStoredTripRows() { deferStored_ = true; }

    bool NextTrip(std::string& number, std::string& taxPaid, std::string& state) override {
        if (!record_.FetchNext()) {
            record_.CloseTable();
            return false;
        }
        record_.GetString("TripNumber", number);
        record_.GetString("TaxPaid", taxPaid);
        record_.GetString("OdometerRecords", state);
        return true;
    }

    // The import's trip of the record's unit: the current trip when it is the unit's (with matchDates, only when
    // the record's date and time lie within it), else the unit's row in the work table. False when none.
    bool FindTrip(const R& record, std::string& tripNumber, bool matchDates) {
        if (record.unitID == unit_ && !tripNumber_.empty()) {
            if (!matchDates) {
                tripNumber = tripNumber_;
                return true;
            }
            if (IsInDateTimeRange(record.date, startDate_, endDate_, record.time, startTime_, endTime_)) {
                tripNumber = tripNumber_;
                return true;
            }
        }
        if (keepRows_) {
            return FindKeptTrip(record, tripNumber, matchDates);
        }
        if (!SaveTrip()) {
            return false;
        }
        record_.CloseTable();
        std::string where;
        DB_Query::AddCondition(where, "UnitID", record.unitID);
        if (matchDates) {
            const std::string at = record.date + " " + record.time;
            DB_Query::AddCondition(where, "StartDate", at, nullptr, nullptr, "<=");
            DB_Query::AddCondition(where, "EndDate", at, nullptr, nullptr, ">=");
        }
        record_.SetWhere(where);
        if (!record_.Read()) {
            return false;
        }
        TakeRow();
        unit_ = record.unitID;
        tripNumber = tripNumber_;
        return true;
    }

    virtual short BeginTrip(const R& record, const std::string& tripNumber) = 0;
    virtual long AddRecord(const R& record) = 0;

    void Reset() {
        tripNumber_.clear();
        unit_.clear();
        startDate_.clear();
        endDate_.clear();
        startTime_.clear();
        endTime_.clear();
        state_ = 'E';
        taxPaid_ = 'N';
        count_ = 0;
        counter_ = 0;
    }

    // Reset, then every row of the work table is deleted; false when the rows could not be deleted.
    bool Clear() {
        Reset();
        kept_.clear();
        keptByUnit_.clear();
        unwritten_.clear();
        currentKept_ = nullptr;
        DB_Query rows("TempTripFuel", "*");
        rows.SetStatement("delete from TempTripFuel");
        return rows.RunStatement();
    }

    // Writes the current trip's row when its number, unit and both dates are set (with the rows kept in memory,
    // every row not written yet); false (shown to the user) when a row could not be written.
    bool SaveTrip() {
        if (!keepRows_) {
            return WriteRow(CurrentRow(), record_, true);
        }
        KeepTrip();
        return WriteKeptRows(!deferStored_);
    }

    // SaveTrip, the rows DeferStoredTripRows keeps back written too.
    bool SaveAllTrips() {
        if (!keepRows_) {
            return SaveTrip();
        }
        KeepTrip();
        return WriteKeptRows(true);
    }

    // Makes another trip current from its row; false when the current trip could not be saved, the trip has no
    // row, or its dates do not read.
    bool LoadTrip(const std::string& tripNumber) {
        if (tripNumber == tripNumber_) {
            return true;
        }
        if (keepRows_) {
            KeepTrip();
            const auto kept = kept_.find(tripNumber);
            if (kept == kept_.end()) {
                return false;
            }
            const Row& row = kept->second;
            currentKept_ = &kept->second;
            Reset();
            tripNumber_ = tripNumber;
            unit_ = row.unit;
            startDate_ = row.startDate;
            startTime_ = row.startTime;
            endDate_ = row.endDate;
            endTime_ = row.endTime;
            state_ = row.state;
            taxPaid_ = row.taxPaid;
            count_ = row.count;
            return true;
        }
        if (!SaveTrip()) {
            return false;
        }
        record_.CloseTable();
        std::string where;
        DB_Query::MakeCondition(where, "TripNumber", tripNumber);
        record_.SetWhere(where);
        if (!record_.Read()) {
            return false;
        }
        Reset();
        tripNumber_ = tripNumber;
        return TakeRow();
    }

    // The StartDate text of a Trips (or joined) row as the database gives it.
    static void GetTripStartDate(const DB_Query& trips, std::string& out) { trips.GetString("StartDate", out); }

    const std::string& CurrentTrip() const { return tripNumber_; }
    const std::string& Unit() const { return unit_; }
    const std::string& StartDate() const { return startDate_; }
    const std::string& EndDate() const { return endDate_; }
    const std::string& StartTime() const { return startTime_; }
    const std::string& EndTime() const { return endTime_; }
    char State() const { return state_; }
    char TaxPaid() const { return taxPaid_; }
    short Count() const { return count_; }

    // Set by the importers: the current trip's number, unit and state letter.
    void SetCurrentTrip(const std::string& number) { tripNumber_ = number; }
    void SetUnit(const std::string& unit) { unit_ = unit; }
    void SetState(char state) { state_ = state; }

protected:
    // One row of the work table.
    struct Row {
        std::string number, unit, startDate, startTime, endDate, endTime;
        char state = 'E';
        char taxPaid = 'N';
        short count = 0;
        bool written = false; // the table holds a row of the trip (maybe an older one)
        bool queued = false;  // changed since the table was last written
    };

    Row CurrentRow() const {
        return Row{tripNumber_, unit_, startDate_, startTime_, endDate_, endTime_, state_, taxPaid_, count_,
                   false, false};
    }

    // Before another trip becomes current: the current trip's row is kept in memory, or written.
    bool KeepTrip() {
        if (!keepRows_) {
            return SaveTrip();
        }
        if (tripNumber_.empty() || unit_.empty() || startDate_.empty() || endDate_.empty()) {
            return true;
        }
        // The current trip's row is found without a look-up when it was loaded or kept last.
        if (!currentKept_ || currentKept_->number != tripNumber_) {
            const auto [at, added] = kept_.try_emplace(tripNumber_);
            if (added) keptByUnit_[unit_].push_back(&at->second);
            currentKept_ = &at->second;
        }
        // Assigned field by field: the row's texts keep their storage from one switch of trips to the next.
        Row& row = *currentKept_;
        row.number = tripNumber_;
        row.unit = unit_;
        row.startDate = startDate_;
        row.startTime = startTime_;
        row.endDate = endDate_;
        row.endTime = endTime_;
        row.state = state_;
        row.taxPaid = taxPaid_;
        row.count = count_;
        if (!row.queued) unwritten_.push_back(&row);
        row.queued = true;
        return true;
    }

    // FindTrip with the rows kept in memory: the unit's rows in the order the import began them, the first whose
    // span holds the record's moment (every row with matchDates off). Nothing is written: a file whose purchases
    // mostly fall outside the stored trips asks this for nearly every line.
    bool FindKeptTrip(const R& record, std::string& tripNumber, bool matchDates) {
        KeepTrip();
        const auto rows = keptByUnit_.find(record.unitID);
        if (rows == keptByUnit_.end()) {
            return false;
        }
        std::optional<std::string> at;
        if (matchDates) {
            at = platform::sql::NormalizeDateTime(record.date + " " + record.time);
            if (!at) return false;
        }
        for (const Row* kept : rows->second) {
            const Row& row = *kept;
            if (row.unit != record.unitID) continue;
            if (at) {
                const auto start = platform::sql::NormalizeDateTime(row.startDate + " " + row.startTime);
                const auto end = platform::sql::NormalizeDateTime(row.endDate + " " + row.endTime);
                if (!start || !end || *start > *at || *end < *at) continue;
            }
            if (!LoadTrip(row.number)) return false;
            tripNumber = tripNumber_;
            return true;
        }
        return false;
    }

    // Writes a row: with find through record_ (updated when the table holds it, else inserted), without through
    // target, a prepared insert, for a row known to be new. A failure of record_ is shown here unless the rows are
    // kept in memory (WriteKeptRows shows it once).
    bool WriteRow(const Row& row, DB_Query& target, bool find) {
        if (row.number.empty() || row.unit.empty() || row.startDate.empty() || row.endDate.empty()) {
            return true;
        }
        if (find) {
            record_.CloseTable();
            std::string where;
            DB_Query::MakeCondition(where, "TripNumber", row.number);
            record_.SetWhere(where);
            record_.Read();
        }
        target.SetString("TripNumber", row.number);
        target.SetString("UnitID", row.unit);
        target.SetString("OdometerRecords", std::string(1, row.state));
        target.SetString("TaxPaid", std::string(1, row.taxPaid));
        target.SetString("StartDate", row.startDate + " " + row.startTime);
        target.SetString("EndDate", row.endDate + " " + row.endTime);
        target.SetDouble("Gallons", row.count);
        bool written;
        if (find) {
            record_.SetModified(true);
            written = record_.Save();
        } else {
            written = target.Execute();
        }
        if (!written && find && !keepRows_) {
            ShowError("Could not save record");
        }
        return written;
    }

    // Writes the kept rows not written yet (with stored, those of stored trips that take records too): new ones
    // through one prepared insert.
    bool WriteKeptRows(bool stored) {
        if (unwritten_.empty()) {
            return true;
        }
        bool ok = true;
        DB_Query insert("TempTripFuel", "*");
        bool prepared = false;
        std::vector<Row*> waiting; // rows kept back, or left when the insert could not be prepared
        for (std::size_t n = 0; n < unwritten_.size(); ++n) {
            Row* queued = unwritten_[n];
            Row& row = *queued;
            if (!stored && row.state == 'S') {
                waiting.push_back(queued);
                continue;
            }
            row.queued = false;
            if (row.written) {
                ok = WriteRow(row, record_, true) && ok;
                continue;
            }
            if (!prepared) {
                insert.SetWhere("1 = 0");
                if (insert.RunSelect()) insert.DefaultRecord();
                insert.CloseTable();
                insert.BuildInsert();
                prepared = insert.Prepare();
                if (!prepared) {
                    // This row and the ones after it are tried again at the next save.
                    waiting.insert(waiting.end(), unwritten_.begin() + static_cast<std::ptrdiff_t>(n),
                                   unwritten_.end());
                    row.queued = true;
                    ok = false;
                    break;
                }
            }
            row.written = WriteRow(row, insert, false);
            ok = row.written && ok;
        }
        unwritten_ = std::move(waiting);
        if (!ok) ShowError("Could not save record");
        return ok;
    }

    // Splits a stored date and time ("2026-03-05 07:30:00 am") into the program's date and time texts.
    static bool SplitStored(const std::string& stored, std::string& date, std::string& time) {
        const auto blank = stored.find(' ');
        date = stored.substr(0, blank);
        time = blank == std::string::npos ? std::string("12:00 am") : stored.substr(blank + 1);
        NormalizeImportTime(time, "HHMMAM");
        return NormalizeImportDate(date, "YYYYMMDD");
    }

    // Takes the row the record holds as the current trip.
    bool TakeRow() {
        std::string text;
        record_.GetString("TripNumber", tripNumber_);
        record_.GetString("UnitID", unit_);
        record_.GetString("TaxPaid", text);
        taxPaid_ = text.empty() ? 'N' : text[0];
        record_.GetString("OdometerRecords", text);
        state_ = text.empty() ? 'E' : text[0];
        double count = 0;
        record_.GetDouble("Gallons", count);
        count_ = static_cast<short>(count);
        record_.GetString("StartDate", text);
        const bool start = SplitStored(text, startDate_, startTime_);
        record_.GetString("EndDate", text);
        const bool end = SplitStored(text, endDate_, endTime_);
        return start && end;
    }

    DB_Record record_;
    bool keepRows_ = false;
    bool deferStored_ = false;
    bool workTableReady_ = false;
    std::unordered_map<std::string, Row> kept_; // every row of the import, when kept in memory
    std::vector<Row*> unwritten_;               // kept rows changed since the table was last written
    Row* currentKept_ = nullptr;                // the kept row of the trip loaded or kept last
    // The kept rows by unit, in the order they were first kept.
    std::unordered_map<std::string, std::vector<const Row*>> keptByUnit_;
    std::string tripNumber_;
    std::string unit_;
    std::string startDate_;
    std::string endDate_;
    std::string startTime_;
    std::string endTime_;
    char state_ = 'E';
    char taxPaid_ = 'N';
    short count_ = 0;
    long counter_ = 0;
};
