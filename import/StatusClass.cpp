#include "import/StatusClass.h"

#include "foundation/util/DateText.h"
#include "foundation/util/TimeText.h"
#include "import/ImportMoment.h"

short StatusClass::BeginTrip(const FuelPurchaseRecord& record, const std::string& tripNumber) {
    if (!KeepTrip()) {
        state_ = 'B';
        return kPreviousNotSaved;
    }
    Reset();
    tripNumber_ = tripNumber;
    if (!keepRows_) {
        record_.CloseTable();
        std::string where;
        DB_Query::MakeCondition(where, "TripNumber", tripNumber_);
        record_.SetWhere(where);
        record_.Read();
    }
    unit_ = record.unitID;
    state_ = 'E';
    startDate_ = endDate_ = record.date;
    startTime_ = endTime_ = record.time;
    return 0;
}

namespace {

// ParseTime of a time: read directly in the form the import writes, by the general reader otherwise.
int Minutes(const std::string& time) {
    const int minutes = ImportMinutes(time);
    return minutes >= 0 ? minutes : ParseTime(time);
}

} // namespace

long StatusClass::AddRecord(const FuelPurchaseRecord& record) {
    long result = 0;
    if (record.unitID != unit_) {
        result |= kAnotherUnit;
    }
    // The three dates compared as numbers that sort as the days do: read directly in the form the import writes
    // them (a fleet's card file adds thousands of purchases a second), else by the general reader.
    int day = ImportDayNumber(record.date), firstDay = ImportDayNumber(startDate_),
        lastDay = ImportDayNumber(endDate_);
    if (day == 0 || firstDay == 0 || lastDay == 0) {
        day = ParseDate(record.date);
        firstDay = ParseDate(startDate_);
        lastDay = ParseDate(endDate_);
    }
    if (day < firstDay) {
        if (state_ == 'E') {
            startDate_ = record.date;
            startTime_ = record.time;
        } else {
            result |= kBeforeStart;
        }
    } else if (day == firstDay && Minutes(record.time) < Minutes(startTime_)) {
        result |= kBeforeStart;
    }
    // A trip that stood in Trips before the import ('S') keeps the end it has there: a purchase that a line names
    // for it past that end does not stretch it, or the unnamed purchases after it would be matched to a trip that
    // does not cover them.
    if (state_ != 'S') {
        if (day > lastDay) {
            endDate_ = record.date;
            endTime_ = record.time;
        } else if (day == lastDay && Minutes(record.time) > Minutes(endTime_)) {
            endTime_ = record.time;
        }
    }
    if (record.volume > 0) {
        taxPaid_ = 'Y';
    }
    ++count_;
    return result;
}

void StatusClass::BeginExisting(const FuelPurchaseRecord& record) {
    startDate_ = endDate_ = record.date;
    startTime_ = endTime_ = record.time;
    state_ = 'D';
}

bool StatusClass::BeginPurchases(const std::string& unit, const std::string& start, const std::string& end,
                                 short lastStop) {
    unit_ = unit;
    count_ = lastStop;
    state_ = 'S';
    const bool first = SplitStored(start, startDate_, startTime_);
    const bool last = SplitStored(end, endDate_, endTime_);
    if (!first) startDate_ = start.substr(0, start.find(' '));
    if (!last) endDate_ = end.substr(0, end.find(' '));
    return first && last;
}

bool StatusClass::BeginPurchases(const std::string& unit, std::int64_t start, std::int64_t end, short lastStop) {
    if (!ImportDateTimeOfMoment(start, startDate_, startTime_) || !ImportDateTimeOfMoment(end, endDate_, endTime_)) {
        // A date the import does not take: as its text reads.
        std::string first, last;
        platform::sql::FormatTimestamp(StoredMomentText(start), first);
        platform::sql::FormatTimestamp(StoredMomentText(end), last);
        return BeginPurchases(unit, first, last, lastStop);
    }
    unit_ = unit;
    count_ = lastStop;
    state_ = 'S';
    return true;
}
