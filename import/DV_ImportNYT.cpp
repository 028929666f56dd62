#include "import/DV_ImportNYT.h"

#include <algorithm>
#include <vector>

#include "foundation/db/DBHelpers.h"
#include "foundation/util/DateText.h"
#include "foundation/util/DbLookups.h"
#include "import/DV_ImportRouting.h"
#include "import/ImportDateTime.h"
#include "import/ImportFieldReader.h"

template class DV_Import<NYTollRecord, NYTStatusClass>;

namespace {

constexpr std::uint32_t kNoTrip = 0x1, kUnitMissing = 0x2, kBadDate = 0x4, kDateMissing = 0x8, kDbFailed = 0x100,
                        kUnknownUnit = 0x200, kTollMissing = 0x2000, kBadToll = 0x4000, kTooManyMiles = 0x8000,
                        kBadFlag = 0x10000, kNoLoadedLeg = 0x20000, kFiledLeg = 0x40000, kBadTime = 0x80000000u;
constexpr std::uint32_t kRetired1 = 0x20, kTimeMissing1 = 0x40000000u;

struct Message {
    int word;
    std::uint32_t bit;
    int message;
};
constexpr Message kMessages[] = {
    {0, kUnitMissing, 284}, {0, kUnknownUnit, 283}, {1, kRetired1, 334},   {0, kBadDate, 162},
    {0, kBadTime, 380},     {0, kDateMissing, 296}, {1, kTimeMissing1, 303}, {0, kTollMissing, 152},
    {0, kBadToll, 154},     {0, kTooManyMiles, 163}, {0, kBadFlag, 164},   {0, kNoLoadedLeg, 770},
    {0, kNoTrip, 144},
};

const char* const kNotFiled = "(CloseOutQuarter IS NULL OR CloseOutQuarter = 0) AND "
                              "(CloseOutWDMonth IS NULL OR CloseOutWDMonth = 0)";

int LastDay(int month, int year) {
    switch (month) {
    case 2: return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
    }
}

bool RunSql(const std::string& statement) {
    DB_Query query;
    query.SetStatement(statement);
    return query.RunStatement();
}

} // namespace

DV_ImportNYT::DV_ImportNYT(ImportProgress& dialog, std::string inputPath, bool runAllowed,
                           const ImportContext* context, const ImportFormat& format, int month, int year)
    : DV_Import(dialog, std::move(inputPath), runAllowed, context, format),
      tollMonthStart_(FormatText("%d/1/%d", month, year)),
      tollMonthEnd_(FormatText("%d/%d/%d", month, LastDay(month, year), year)) {}

bool DV_ImportNYT::Prepare() { return UpdateNYTollMiles(); }

std::string DV_ImportNYT::InMonth() const {
    // To the last second of the month: a leg entered in its last minute (a routed leg carries seconds) belongs to it,
    // and left out its toll miles would be counted again by the month's next import.
    std::string between;
    DB_Query::MakeBetween(between, "EnterDate", tollMonthStart_, tollMonthEnd_ + " 11:59:59 pm");
    return between;
}

bool DV_ImportNYT::UpdateNYTollMiles() {
    // The month's loaded and empty New York legs give their toll miles back to their non-toll miles (both values
    // are the row's own before the update); filed legs stay as they were filed, and a leg of another loaded letter,
    // which no toll record can split again, keeps its toll miles.
    std::string where;
    DB_Query::MakeCondition(where, "Jurisdiction", "NY");
    where += " AND " + InMonth() + " AND Loaded IN ('Y', 'N') AND " + kNotFiled;
    return RunSql("UPDATE TripLegs SET NonTollMiles = NonTollMiles + TollMiles, TollMiles = 0 WHERE " + where);
}

bool DV_ImportNYT::IsFatalError() const { return (status_[0] & (kUnitMissing | kBadToll)) != 0; }

void DV_ImportNYT::ClearRecord(NYTollRecord& record) {
    record = NYTollRecord{};
    record.UnitID = format_.IsMapped(0) ? std::string() : format_.DefaultValue(0);
    record.TollDate = format_.DefaultValue(1);
    record.TollTime = format_.DefaultValue(2);
    record.LoadedFlag = format_.DefaultValue(4);
    // The default date ("2026/03/15", year first) is read into the form the file's dates take, and the default time
    // like the file's own times ("7 pm" is 7:00 pm); one that does not read stays as it is and refuses the record
    // that takes it (StoreRecord).
    std::string date = record.TollDate;
    if (NormalizeImportDate(date, "YYYYMMDD")) record.TollDate = date;
    std::string time = record.TollTime;
    if (NormalizeImportTime(time, "HHMMAM")) record.TollTime = time;
}

bool DV_ImportNYT::ParseLine(const std::string& line, NYTollRecord& record) {
    for (int word = 0; word < 4; ++word) SetStatus(word, 0, "=");
    ClearRecord(record);
    ImportFieldReader reader(line, format_);
    const auto formatOf = [this](int field) {
        const ImpField* f = format_.Field(field);
        return f ? f->FormatString : std::string();
    };
    if (format_.IsMapped(0)) {
        if (reader.GetField(0)) record.UnitID = reader.Text();
        else SetStatus(0, kUnitMissing, "|");
    }
    if (format_.IsMapped(1)) {
        if (!reader.GetField(1)) {
            SetStatus(0, kDateMissing, "|");
        } else {
            std::string date = reader.Text();
            if (NormalizeImportDate(date, formatOf(1))) record.TollDate = date;
            else SetStatus(0, kBadDate, "|");
        }
    }
    if (format_.IsMapped(2)) {
        if (!reader.GetField(2)) {
            SetStatus(1, kTimeMissing1, "|");
        } else {
            std::string time = reader.Text();
            if (NormalizeImportTime(time, formatOf(2))) record.TollTime = time;
            else SetStatus(0, kBadTime, "|");
        }
    }
    if (format_.IsMapped(4) && reader.GetField(4)) record.LoadedFlag = reader.Text();
    if (format_.IsMapped(3)) {
        if (!reader.GetField(3)) SetStatus(0, kTollMissing, "|");
        else if (!ParseDecimalField(record.TollMiles, reader.Text(), 3)) SetStatus(0, kBadToll, "|");
    }
    return !IsFatalError();
}

bool DV_ImportNYT::IsDateInMonth(const NYTollRecord& record) const {
    std::string date = record.TollDate;
    if (!NormalizeImportDate(date, "MMDDYY")) return false;
    const int day = ParseDate(date);
    return day >= ParseDate(tollMonthStart_) && day <= ParseDate(tollMonthEnd_);
}

bool DV_ImportNYT::StoreRecord(NYTollRecord& record) {
    if (!IsDateInMonth(record)) {
        SetStatus(0, kBadDate, "|");
        return false;
    }
    bool active = false;
    if (!UnitExists(record.UnitID, &active)) {
        SetStatus(0, kUnknownUnit, "|");
        return false;
    }
    if (!active) {
        SetStatus(1, kRetired1, "|");
        return false;
    }
    // The moment the trips are searched at: the date as the month test read it, and a time the database reads (a
    // default time that is no time would be refused by one database and compared as text by the other).
    NormalizeImportDate(record.TollDate, "MMDDYY");
    if (!StorableMoment(record.TollDate + " " + record.TollTime)) {
        SetStatus(0, kBadTime, "|");
        return false;
    }
    std::string trip;
    if (!FindTollTrip(record, trip)) {
        SetStatus(0, kNoTrip, "|");
        return false;
    }
    return ApplyTollMiles(record, trip);
}

bool DV_ImportNYT::FindTollTrip(const NYTollRecord& record, std::string& tripNumber) {
    const std::string moment = record.TollDate + " " + record.TollTime;
    std::string where;
    DB_Query::MakeCondition(where, "UnitID", record.UnitID, "Trips");
    DB_Query::AddCondition(where, "StartDate", moment, "Trips", nullptr, "<=");
    DB_Query::AddCondition(where, "EndDate", moment, "Trips", nullptr, ">=");
    DB_Query::AddCondition(where, "Jurisdiction", "NY", "TripLegs");
    DB_Query trips("TripLegs JOIN Trips ON Trips.Number = TripLegs.TripNumber", "Trips.Number", where.c_str(),
                   nullptr, nullptr, "Trips.StartDate, Trips.Number");
    const bool found = trips.RunSelect() && trips.FetchNext();
    if (found) trips.GetString(0, tripNumber);
    trips.CloseTable();
    return found;
}

bool DV_ImportNYT::ApplyTollMiles(const NYTollRecord& record, const std::string& tripNumber) {
    const auto failed = [this] {
        SetStatus(0, kDbFailed, "|");
        return false;
    };
    std::string loaded;
    if (record.LoadedFlag == "L" || record.LoadedFlag == "l") loaded = "Y";
    else if (record.LoadedFlag == "E" || record.LoadedFlag == "e") loaded = "N";
    else {
        SetStatus(0, kBadFlag, "|");
        return false;
    }
    std::string where;
    DB_Query::MakeCondition(where, "TripNumber", tripNumber);
    DB_Query::AddCondition(where, "Jurisdiction", "NY");
    DB_Query::AddCondition(where, "Loaded", loaded);
    struct Leg {
        long sequence = 0;
        double nonToll = 0, toll = 0;
        bool filed = false;
        std::string taxable, permit;
    };
    std::vector<Leg> legs;
    const auto readLegs = [&legs](const std::string& condition) {
        DB_Query rows("TripLegs",
                      "LegSequence, NonTollMiles, TollMiles, CloseOutQuarter, CloseOutWDMonth, Taxable, PermitNumber",
                      condition.c_str(), nullptr, nullptr, "LegSequence");
        if (!rows.RunSelect()) return false;
        while (rows.FetchNext()) {
            Leg leg;
            short sequence = 0, quarter = 0, month = 0;
            rows.GetShort(0, sequence);
            leg.sequence = sequence;
            rows.GetDouble(1, leg.nonToll);
            rows.GetDouble(2, leg.toll);
            rows.GetShort(3, quarter);
            rows.GetShort(4, month);
            leg.filed = quarter != 0 || month != 0;
            if (!rows.IsNull(5)) rows.GetString(5, leg.taxable);
            if (!rows.IsNull(6)) rows.GetString(6, leg.permit);
            legs.push_back(leg);
        }
        rows.CloseTable();
        return true;
    };
    // The legs of the month the reset gave back, where the trip has any: a leg of another month keeps its miles in
    // its own month (and quarter), a filed leg of an earlier quarter does not stop this month's toll, and the month
    // imported again finds its legs as the reset left them. A trip whose legs all carry an earlier day (a routed trip
    // is entered at its start) takes the toll on those legs, as a trip over the month's end always did.
    const std::string inMonth = where + " AND " + InMonth();
    if (!readLegs(inMonth)) return failed();
    if (!legs.empty()) where = inMonth;
    else if (!readLegs(where)) return failed();
    if (legs.empty()) {
        SetStatus(0, kNoLoadedLeg, "|");
        return false;
    }
    // Only legs of one kind merge: a leg off the public roads (not taxable) or under a trip permit keeps its own
    // row and miles. Toll-road miles are taxable miles driven on the carrier's own credentials, so the toll goes to
    // the first taxable leg without a permit and the legs like it; a trip whose taxable legs here all carry a permit
    // takes it on the first of them, and a trip with no taxable leg here on its first leg and the legs like that one.
    const auto taxable = [](const Leg& leg) { return leg.taxable == "Y"; };
    auto kind =
        std::find_if(legs.begin(), legs.end(), [&](const Leg& leg) { return taxable(leg) && leg.permit.empty(); });
    if (kind == legs.end()) kind = std::find_if(legs.begin(), legs.end(), taxable);
    const Leg chosen = kind != legs.end() ? *kind : legs.front();
    std::erase_if(legs, [&chosen](const Leg& leg) {
        return leg.taxable != chosen.taxable || leg.permit != chosen.permit;
    });
    double nonToll = 0, toll = 0;
    for (const Leg& leg : legs) {
        if (leg.filed) {
            // A filed leg keeps the miles it was filed with: the record is reported, nothing changes.
            SetStatus(0, kFiledLeg, "|");
            return false;
        }
        nonToll += leg.nonToll;
        toll += leg.toll;
    }
    const double remainder = nonToll - record.TollMiles;
    if (remainder < -1e-9) {
        SetStatus(0, kTooManyMiles, "|");
        return false;
    }
    const long first = legs.front().sequence;
    if (legs.size() > 1) {
        std::string others;
        for (size_t i = 1; i < legs.size(); ++i) others += FormatText(i == 1 ? "%ld" : ",%ld", legs[i].sequence);
        std::string merged;
        DB_Query::MakeCondition(merged, "TripNumber", tripNumber);
        if (!RunSql("DELETE FROM TripLegs WHERE " + merged + " AND LegSequence IN (" + others + ")")) return failed();
    }
    std::string dateImport;
    GetDateString(dateImport, true);
    std::string firstLeg;
    DB_Query::MakeCondition(firstLeg, "TripNumber", tripNumber);
    DB_Query::AddCondition(firstLeg, "LegSequence", first);
    DB_Record leg("TripLegs", "*", firstLeg.c_str());
    if (!leg.Read()) return failed();
    // The merged leg keeps every mile of the legs it replaces.
    leg.SetDouble("NonTollMiles", remainder < 0 ? 0.0 : remainder);
    leg.SetDouble("TollMiles", toll + record.TollMiles);
    leg.SetString("DateImport", dateImport);
    leg.SetModified(true);
    if (!leg.Save()) return failed();
    // The later legs close up behind the merged one.
    std::vector<long> later;
    {
        std::string after;
        DB_Query::MakeCondition(after, "TripNumber", tripNumber);
        DB_Query::AddCondition(after, "LegSequence", first, nullptr, nullptr, ">");
        DB_Query rows("TripLegs", "LegSequence", after.c_str(), nullptr, nullptr, "LegSequence");
        if (!rows.RunSelect()) return failed();
        while (rows.FetchNext()) {
            short sequence = 0;
            rows.GetShort(0, sequence);
            later.push_back(sequence);
        }
        rows.CloseTable();
    }
    long next = first;
    for (const long sequence : later) {
        ++next;
        if (sequence == next) continue;
        std::string key;
        DB_Query::MakeCondition(key, "TripNumber", tripNumber);
        DB_Query::AddCondition(key, "LegSequence", sequence);
        if (!RunSql(FormatText("UPDATE TripLegs SET LegSequence = %ld WHERE ", next) + key)) return failed();
    }
    return RecomputeExitOdometers(tripNumber) || failed();
}

bool DV_ImportNYT::RecomputeExitOdometers(const std::string& tripNumber) {
    std::string where;
    DB_Query::MakeCondition(where, "Number", tripNumber);
    DB_Record trip("Trips", "StartOdometer", where.c_str());
    double odometer = 0;
    if (!trip.Read()) return false;
    trip.GetDouble("StartOdometer", odometer);
    std::string legWhere;
    DB_Query::MakeCondition(legWhere, "TripNumber", tripNumber);
    std::vector<std::pair<long, double>> exits;
    {
        DB_Query legs("TripLegs", "LegSequence, TollMiles, NonTollMiles", legWhere.c_str(), nullptr, nullptr,
                      "LegSequence");
        if (!legs.RunSelect()) return false;
        while (legs.FetchNext()) {
            short sequence = 0;
            double toll = 0, nonToll = 0;
            legs.GetShort(0, sequence);
            legs.GetDouble(1, toll);
            legs.GetDouble(2, nonToll);
            odometer += toll + nonToll;
            exits.emplace_back(sequence, odometer);
        }
        legs.CloseTable();
    }
    for (const auto& [sequence, exit] : exits) {
        std::string key = legWhere;
        DB_Query::AddCondition(key, "LegSequence", sequence);
        if (!RunSql(FormatText("UPDATE TripLegs SET ExitOdometer = %.4f WHERE ", exit) + key)) return false;
    }
    return true;
}

void DV_ImportNYT::LogBadRecord(std::ostream& report, long lineNumber, const std::string& line,
                                const NYTollRecord&) {
    if (!AnyStatus()) return;
    bool written = false;
    for (const Message& m : kMessages) {
        if (status_[static_cast<size_t>(m.word)] & m.bit) {
            WriteLogLine(report, lineNumber, m.message, line);
            written = true;
        }
    }
    if (status_[0] & kFiledLeg) {
        WriteLogText(report, lineNumber, "New York leg is filed, not changed", line);
        written = true;
    }
    // A failed write alone has no message of its own: the bare line says so (the database error was shown).
    if (!written) report << "Unknown error. " << "\n";
}
