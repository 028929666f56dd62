/*
 * Turns each line of a trip mileage file into rows of the Trips and TripLegs tables. The shared
 * read loop first asks for the two prepared inserts, then hands over each line to be parsed and,
 * unless a fatal bit is set, stored: the line's trip is resolved or created, then its miles become
 * one or two legs. The status object carries the current trip, unit, state and running odometer
 * from line to line, so the order of lines matters. After the user's decision, and before the
 * commit, the imported trips get their end dates.
 */
#include "import/DV_ImportMIL.h"

#include <cctype>
#include <vector>

#include "foundation/db/DBHelpers.h"
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_Query.h"
#include "foundation/util/DbLookups.h"
#include "foundation/util/UnitFleetHistory.h"
#include "import/DV_ImportRouting.h"
#include "import/ImportDateTime.h"
#include "import/ImportFieldReader.h"
#include "platform/os/Utf8Text.h"

// An explicit instantiation needs the definitions of DV_Import's members to be visible at this
// point, so it must stay below the includes.
template class DV_Import<CustomSTARecord, MILStatusClass>;

namespace {

// Bits of status word 0. They are independent, so one line can collect several. kNotWritten equals
// the 0x100 that Import sets for a line that was refused without any other reason.
constexpr std::uint32_t kTripMissing = 1, kUnitMissing = 2, kBadDate = 4, kDateMissing = 8, kBadJurisdiction = 16,
                        kJurisdictionMissing = 32, kNoCurrentTrip = 64, kAnotherUnit = 128, kNotWritten = 256,
                        kUnknownUnit = 512, kTripExists = 4096, kTollMissing = 8192, kBadToll = 0x4000,
                        kNonTollMissing = 0x8000, kBadNonToll = 0x10000, kBadCost = 0x400000,
                        kCostMissing = 0x800000, kBadTaxable = 0x2000000, kTaxableMissing = 0x4000000,
                        kBadTime = 0x80000000u;
// Word 1.
constexpr std::uint32_t kRetired1 = 32, kPermitMissing1 = 0x10000000, kHighwaysMissing1 = 0x20000000,
                        kTimeMissing1 = 0x40000000, kTripNumberTooLong1 = 64;

// Ties one bit of one status word to the string number of its report text.
struct Message {
    int word;
    std::uint32_t bit;
    int message;
};
// LogBadRecord walks this table from the top, so its order is the order of the messages for one
// line. Two bits may share a text: kTripMissing and kNoCurrentTrip both give 282. kNotWritten has
// no entry on purpose of LogBadRecord's fallback line, so a new status bit needs a row here to be
// named in the report.
constexpr Message kMessages[] = {
    {0, kTripMissing, 282},      {0, kUnitMissing, 284},       {0, kUnknownUnit, 283},   {1, kRetired1, 334},
    {0, kBadDate, 162},          {0, kBadTime, 380},           {0, kDateMissing, 296},   {1, kTimeMissing1, 303},
    {0, kBadJurisdiction, 291},  {0, kJurisdictionMissing, 290}, {0, kTollMissing, 152}, {0, kBadToll, 154},
    {0, kNonTollMissing, 153},   {0, kBadNonToll, 155},        {0, kNoCurrentTrip, 282}, {0, kAnotherUnit, 371},
    {0, kBadTaxable, 374},       {0, kTaxableMissing, 1260},   {0, kTripExists, 280},    {0, kBadCost, 299},
    {0, kCostMissing, 298},      {1, kPermitMissing1, 160},    {1, kHighwaysMissing1, 161},
    {1, kTripNumberTooLong1, kTripNumberTooLongMessage},
};

} // namespace

DV_ImportMIL::DV_ImportMIL(ImportProgress& dialog, std::string inputPath, bool runAllowed,
                           const ImportContext* context, const ImportFormat& format)
    : DV_Import(dialog, std::move(inputPath), runAllowed, context, format) {}

// Both inserts stay prepared for the whole import, so they are closed only when the importer goes.
DV_ImportMIL::~DV_ImportMIL() {
    trips_.CloseTable();
    legs_.CloseTable();
}

// Called once before the first line; false makes Import return -1 before a report is opened. The
// values set here are the same for every imported trip and stay in the reused insert, so WriteTrip
// sets only what differs from trip to trip.
bool DV_ImportMIL::Prepare() {
    if (!PrepareInsert(trips_) || !PrepareInsert(legs_)) return false;
    trips_.SetString("TripSource", "B");
    trips_.SetString("UseTrakvel", "N");
    trips_.SetString("BordersOpen", format_.BordersOpen ? "Y" : "N");
    trips_.SetString("CostFormula", std::string(1, format_.RouteType));
    return true;
}

// Only these bits keep a parsed line from being stored. With another one, such as a missing date,
// the line goes on to StoreRecord with the default in place, yet Import still reports it and
// counts it bad because a status bit is set.
bool DV_ImportMIL::IsFatalError() const {
    return (status_[0] & (kUnitMissing | kBadJurisdiction | kJurisdictionMissing | kBadToll | kBadNonToll)) != 0 ||
           (status_[1] & kTripNumberTooLong1) != 0;
}

bool DV_ImportMIL::TripExists(const std::string& tripNumber) { return TripNumberExists(tripNumber); }

// Gives the record its defaults before the line is read, so that a field that is unmapped, missing
// or unreadable keeps them. The unit is the exception: when it is mapped it starts empty, so that
// a line lacking it is never booked to the default unit.
void DV_ImportMIL::ClearRecord(CustomSTARecord& record) {
    record = CustomSTARecord{};
    record.unitID = format_.IsMapped(milfield::kUnit) ? std::string() : format_.DefaultValue(milfield::kUnit);
    record.jurisdiction = format_.DefaultValue(milfield::kJurisdiction);
    record.date = format_.DefaultValue(milfield::kDate);
    record.time = format_.DefaultValue(milfield::kTime);
    record.loaded = format_.DefaultValue(milfield::kLoaded);
    record.taxable = format_.DefaultValue(milfield::kTaxable);
    // The defaults are read like the file's own texts.
    std::string date = record.date;
    // A default that does not read as a date is left as it stands; StoreRecord's check then
    // decides whether the line can be stored.
    if (NormalizeImportDate(date, "YYYYMMDD")) record.date = date;
    std::string time = record.time;
    if (NormalizeImportTime(time, "HHMMAM")) record.time = time;
}

// Reads the mapped fields over the defaults and collects every problem instead of stopping at the
// first, so the report can name them all. The result depends on the fatal bits alone.
bool DV_ImportMIL::ParseLine(const std::string& line, CustomSTARecord& record) {
    for (int word = 0; word < 4; ++word) SetStatus(word, 0, "=");
    ClearRecord(record);
    ImportFieldReader reader(line, format_);
    const auto mapped = [this](int field) { return format_.IsMapped(field); };
    const auto formatOf = [this](int field) {
        const ImpField* f = format_.Field(field);
        return f ? f->FormatString : std::string();
    };
    if (mapped(milfield::kTrip)) {
        if (reader.GetField(milfield::kTrip)) {
            record.tripNumber = reader.Text();
            // The limit is counted in characters, not bytes, so a number with accented letters is
            // not refused for its UTF-8 length.
            if (platform::os::Utf8Characters(record.tripNumber) > kTripNumberChars) SetStatus(1, kTripNumberTooLong1, "|");
        } else SetStatus(0, kTripMissing, "|");
    }
    if (mapped(milfield::kUnit)) {
        if (reader.GetField(milfield::kUnit)) record.unitID = reader.Text();
        else SetStatus(0, kUnitMissing, "|");
    }
    if (mapped(milfield::kDate)) {
        if (!reader.GetField(milfield::kDate)) {
            SetStatus(0, kDateMissing, "|");
        } else {
            std::string date = reader.Text();
            if (NormalizeImportDate(date, formatOf(milfield::kDate))) record.date = date;
            else SetStatus(0, kBadDate, "|");
        }
    }
    if (mapped(milfield::kTime)) {
        if (!reader.GetField(milfield::kTime)) {
            SetStatus(1, kTimeMissing1, "|");
        } else {
            std::string time = reader.Text();
            if (NormalizeImportTime(time, formatOf(milfield::kTime))) record.time = time;
            else SetStatus(0, kBadTime, "|");
        }
    }
    if (mapped(milfield::kJurisdiction)) {
        if (!reader.GetField(milfield::kJurisdiction)) {
            SetStatus(0, kJurisdictionMissing, "|");
        } else {
            std::string code = reader.Text();
            for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // The list holds each code followed by a space, as in "ME MA ". Searching for "MA "
            // and requiring the list's start or a space before it matches whole codes only; the
            // length test keeps out an empty text or one spanning two codes. Lower case is
            // accepted because the code was raised first.
            const auto at = jurisdictions_.find(code + " ");
            if (code.size() == 2 && at != std::string::npos && (at == 0 || jurisdictions_[at - 1] == ' ')) {
                record.jurisdiction = code;
            } else {
                SetStatus(0, kBadJurisdiction, "|");
            }
        }
    }
    // A missing value sets no bit here, unlike the other mapped fields: the default stays and the
    // line still counts as good.
    if (mapped(milfield::kLoaded) && reader.GetField(milfield::kLoaded)) record.loaded = reader.Text();
    if (mapped(milfield::kPermit)) {
        if (reader.GetField(milfield::kPermit)) record.permitNumber = reader.Text();
        else SetStatus(1, kPermitMissing1, "|");
    }
    if (mapped(milfield::kPermitCost)) {
        if (!reader.GetField(milfield::kPermitCost)) SetStatus(0, kCostMissing, "|");
        else if (!ParseDecimalField(record.permitCost, reader.Text(), milfield::kPermitCost)) SetStatus(0, kBadCost, "|");
    }
    if (mapped(milfield::kHighways)) {
        if (reader.GetField(milfield::kHighways)) record.highways = reader.Text();
        else SetStatus(1, kHighwaysMissing1, "|");
    }
    if (mapped(milfield::kTaxable)) {
        if (!reader.GetField(milfield::kTaxable)) {
            SetStatus(0, kTaxableMissing, "|");
        } else {
            const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(reader.Text()[0])));
            // Only the first letter is judged, and the text is kept as read ("Yes" stays "Yes");
            // WriteLeg reduces it to Y or N.
            if (first == 'Y' || first == 'N') record.taxable = reader.Text();
            else SetStatus(0, kBadTaxable, "|");
        }
    }
    if (mapped(milfield::kToll)) {
        // Without a decimal point, the field's format gives the number of decimals: "125" with
        // format "1" is 12.5 miles, while "125.0" is taken as written. Unreadable miles are fatal,
        // missing ones are not.
        if (!reader.GetField(milfield::kToll)) SetStatus(0, kTollMissing, "|");
        else if (!ParseDecimalField(record.tollMiles, reader.Text(), milfield::kToll)) SetStatus(0, kBadToll, "|");
    }
    if (mapped(milfield::kNonToll)) {
        if (!reader.GetField(milfield::kNonToll)) SetStatus(0, kNonTollMissing, "|");
        else if (!ParseDecimalField(record.nonTollMiles, reader.Text(), milfield::kNonToll)) SetStatus(0, kBadNonToll, "|");
    }
    return !IsFatalError();
}

// Stores one parsed line. The date is checked before the date and time together, so that the
// report blames the right field. Then ResolveTrip decides between adding a leg to a known trip and
// starting a new one.
bool DV_ImportMIL::StoreRecord(CustomSTARecord& record) {
    // A date that did not read, and no default date to take its place: the line is not stored (a trip or leg
    // whose date is no date would be refused by one database and kept as text by the other).
    if (!StorableMoment(record.date)) {
        SetStatus(0, kBadDate, "|");
        return false;
    }
    // Likewise a time that did not read, and a default time that is no time.
    if (!StorableMoment(record.date + " " + record.time)) {
        SetStatus(0, kBadTime, "|");
        return false;
    }
    std::string tripNumber;
    if (ResolveTrip(record, tripNumber)) {
        // 'D' marks a trip that stood before this import and 'B' one refused for its unit; their
        // lines are refused here without a further look at the database.
        switch (statusObject_->TripState(tripNumber)) {
        case 'D': SetStatus(0, kTripExists, "|"); return false;
        case 'B': SetStatus(0, kUnknownUnit, "|"); return false;
        default: return WriteLeg(record, tripNumber);
        }
    }
    if (!WriteTrip(record, tripNumber)) return false;
    // A first line without miles only starts the trip and leaves no leg. Later lines of the same
    // trip become legs even with zero miles, which is how a trip's end can be marked.
    if (record.tollMiles != 0 || record.nonTollMiles != 0) return WriteLeg(record, tripNumber);
    return true;
}

// Finds the trip a line belongs to. True means that tripNumber is set and the status object knows
// the trip, even as a refused one; false sends StoreRecord on to WriteTrip, with tripNumber empty
// when the line gave none.
bool DV_ImportMIL::ResolveTrip(const CustomSTARecord& record, std::string& tripNumber) {
    MILStatusClass& status = *statusObject_;
    if (!record.tripNumber.empty()) {
        tripNumber = record.tripNumber;
        // The status object is asked before the database: a trip this import has itself begun must
        // be continued, not taken by TripExists for one that stood before.
        if (status.CurrentTrip() == tripNumber || status.LoadTrip(tripNumber)) return true;
        if (TripExists(tripNumber)) {
            // A trip that stood before: its records are refused.
            status.SaveTrip();
            status.Reset();
            // The refused trip is made current, so the next lines with its number match at the
            // first test and are refused through state 'D'.
            status.SetCurrentTrip(tripNumber);
            status.SetUnit(record.unitID);
            status.SetState('D');
            return true;
        }
        status.SetState('E');
        return false;
    }
    // From here on the line has no trip number, so the unit must tell the trip. A unit that was
    // just refused stays refused.
    if (record.unitID == status.Unit() && status.State() == 'B') {
        SetStatus(0, kUnknownUnit, "|");
        return false;
    }
    if (format_.IsMapped(milfield::kTrip) && status.CurrentTrip().empty()) {
        SetStatus(0, kNoCurrentTrip, "|");
        return false;
    }
    // The same unit continues the current trip. With units 10, 10, 20, 10 and no trip field, the
    // second line joins the first one's trip and the third starts another; the fourth starts a
    // third trip unless SameUnitOneTrip lets FindTrip find the earlier one.
    if (!status.CurrentTrip().empty() && record.unitID == status.Unit()) {
        tripNumber = status.CurrentTrip();
        return true;
    }
    if (format_.SameUnitOneTrip) return status.FindTrip(record, tripNumber, false);
    return false;
}

// Decides whether a new trip may be written for the unit. A refusal is remembered in the status
// object as state 'B', so that the following lines of that trip or unit are refused too. An empty
// unit sets no bit here; Import then adds the general one.
bool DV_ImportMIL::ValidateUnit(const CustomSTARecord& record, const std::string& tripNumber) {
    MILStatusClass& status = *statusObject_;
    if (!tripNumber.empty() && status.CurrentTrip() == tripNumber && status.State() == 'B') {
        SetStatus(0, kUnknownUnit, "|");
        return false;
    }
    if (record.unitID.empty()) return false;
    // A default unit from the format, used when the file has no unit field, is accepted without
    // being looked up.
    if (!format_.IsMapped(milfield::kUnit) && !format_.DefaultValue(milfield::kUnit).empty()) return true;
    bool active = false;
    if (UnitExists(record.unitID, &active) && active) return true;
    if (!UnitExists(record.unitID)) SetStatus(0, kUnknownUnit, "|");
    else SetStatus(1, kRetired1, "|");
    // The trip that was current keeps its row; the refused unit (and trip) become current, refused.
    status.SaveTrip();
    status.Reset();
    status.SetCurrentTrip(tripNumber);
    status.SetUnit(record.unitID);
    status.SetState('B');
    return false;
}

// Inserts the trip's row and makes the trip current. The end date starts equal to the start date;
// FinishTrip moves it once all legs are known.
bool DV_ImportMIL::WriteTrip(const CustomSTARecord& record, std::string& tripNumber) {
    if (!ValidateUnit(record, tripNumber)) return false;
    // A generated number is only proposed here. Accept confirms it after the insert has succeeded,
    // so a refused trip does not use it up.
    if (tripNumber.empty()) tripNumbers_->Next(tripNumber);
    std::string dateImport, driver, fleet;
    GetDateString(dateImport, true);
    GetUnitDriver(record.unitID, driver);
    const std::string when = record.date + " " + record.time;
    const double odometer = GetUnitOdometerBefore(record.unitID, when, tripNumber.c_str());
    trips_.SetString("Number", tripNumber);
    trips_.SetString("UnitID", record.unitID);
    trips_.SetString("DateImport", dateImport);
    trips_.SetString("StartDate", when);
    trips_.SetString("EndDate", when);
    trips_.SetDouble("StartOdometer", odometer);
    trips_.SetString("Driver", driver);
    // The insert is reused, so without the null a unit that has no fleet would get the fleet of
    // the trip written before.
    if (GetUnitFleetOnDate(record.unitID, fleet, when.c_str())) trips_.SetString("FleetID", fleet);
    else trips_.SetNull("FleetID");
    if (!trips_.Execute()) {
        SetStatus(0, kNotWritten, "|");
        return false;
    }
    tripNumbers_->Accept(tripNumber);
    SetStatus(0, static_cast<std::uint32_t>(statusObject_->BeginTrip(record, tripNumber)), "|");
    // The running odometer and the trip it belongs to are set together; ResumeOdometer trusts the
    // first only while the second matches.
    statusObject_->odometer = odometer;
    odometerTrip_ = tripNumber;
    return true;
}

// Makes the running odometer that of the given trip. It is read from the database only when the
// lines switch to another trip; on false nothing has changed and the caller must write no leg.
bool DV_ImportMIL::ResumeOdometer(const std::string& tripNumber) {
    if (tripNumber == odometerTrip_) return true;
    const std::optional<double> odometer = GetTripEndOdometer(tripNumber);
    if (!odometer) return false;
    statusObject_->odometer = *odometer;
    odometerTrip_ = tripNumber;
    return true;
}

// Writes one leg and leaves the running odometer and record count to WriteLeg, which moves them
// only when the whole record is in. Each value is set on every call because the insert is reused.
bool DV_ImportMIL::InsertLeg(const CustomSTARecord& record, const std::string& tripNumber, short sequence,
                             double exitOdometer, double nonToll, double toll, const std::string& taxable,
                             const std::string& loaded) {
    std::string dateImport;
    GetDateString(dateImport, true);
    legs_.SetString("TripNumber", tripNumber);
    legs_.SetShort("LegSequence", sequence);
    legs_.SetString("DateImport", dateImport);
    legs_.SetString("EnterDate", record.date + " " + record.time);
    legs_.SetDouble("TollMiles", toll);
    legs_.SetDouble("NonTollMiles", nonToll);
    legs_.SetDouble("ExitOdometer", exitOdometer);
    legs_.SetString("Loaded", loaded);
    legs_.SetString("Taxable", taxable);
    legs_.SetString("Jurisdiction", record.jurisdiction);
    legs_.SetString("PermitNumber", record.permitNumber);
    legs_.SetString("MajorHighways", record.highways);
    legs_.SetDouble("PermitCost", record.permitCost);
    if (!legs_.Execute()) {
        SetStatus(0, kNotWritten, "|");
        return false;
    }
    return true;
}

// Writes the record's miles as one leg, or as two for Massachusetts toll miles, and advances the
// odometer and the count only at the end.
bool DV_ImportMIL::WriteLeg(const CustomSTARecord& record, const std::string& tripNumber) {
    MILStatusClass& status = *statusObject_;
    // Only "E" or "e" means empty; every other text, and none at all, counts as loaded.
    const std::string loaded = record.loaded == "E" || record.loaded == "e" ? "N" : "Y";
    // The taxable text is taken by its first letter, the one the line's check accepted it for ("Yes" is "Y"): stored
    // empty, the leg's miles would count as not taxable in the tax base, and the trip sheet, which steps only Y and
    // N, could not make it taxable again.
    const char first = record.taxable.empty() ? '\0'
                                              : static_cast<char>(std::toupper(static_cast<unsigned char>(record.taxable[0])));
    std::string taxable = first == 'Y' ? "Y" : first == 'N' ? "N" : "";
    // The running odometer and the record count grow only by the legs of a record that was written whole: a record
    // the database refuses leaves no leg and no miles behind.
    if (!ResumeOdometer(tripNumber)) {
        SetStatus(0, kNotWritten, "|");
        return false;
    }
    auto sequence = static_cast<short>(status.Count() + 1);
    double odometer = status.odometer;
    double nonToll = record.nonTollMiles;
    // Sequence number of the separate free-miles leg; 0 means that none was written.
    short freeLeg = 0;
    // The split applies only when the file has no taxable field of its own. With the odometer at
    // 100, 5 free and 10 toll miles, leg 1 is 5 taxable miles ending at 105 and leg 2 is 10
    // untaxed miles ending at 115. Without free miles only the toll leg is written.
    if (!format_.IsMapped(milfield::kTaxable) && record.jurisdiction == "MA" && record.tollMiles > 0 &&
        taxable == "Y") {
        // Massachusetts' toll miles are a leg of their own, not taxable; its free miles come first.
        if (nonToll > 0) {
            odometer += nonToll;
            if (!InsertLeg(record, tripNumber, sequence, odometer, nonToll, 0.0, "Y", loaded)) return false;
            freeLeg = sequence++;
            nonToll = 0;
        }
        taxable = "N";
    }
    odometer += nonToll + record.tollMiles;
    if (!InsertLeg(record, tripNumber, sequence, odometer, nonToll, record.tollMiles, taxable, loaded)) {
        // The toll leg was refused, so the free leg is taken back to leave nothing of the record.
        // Only if that fails too is the free leg counted, so that the next leg gets a new sequence
        // number and the right odometer.
        if (freeLeg != 0 && !DeleteLeg(tripNumber, freeLeg)) {
            // The free miles' leg stays: the trip goes on from it.
            status.odometer += record.nonTollMiles;
            SetStatus(0, static_cast<std::uint32_t>(status.AddRecord(record)), "|");
        }
        return false;
    }
    status.odometer = odometer;
    // The record is added once per leg written, because the next sequence number is the count plus
    // one.
    if (freeLeg != 0) SetStatus(0, static_cast<std::uint32_t>(status.AddRecord(record)), "|");
    SetStatus(0, static_cast<std::uint32_t>(status.AddRecord(record)), "|");
    return true;
}

// Runs for both saving decisions (1 and 2) and before the commit, so the ends are stored together
// with the trips. The numbers are gathered first and the trips finished after the walk is over.
void DV_ImportMIL::Finish(int result) {
    if (result != 1 && result != 2) return;
    std::string number, taxPaid, state;
    std::vector<std::string> trips;
    for (bool more = statusObject_->FirstTrip(number, taxPaid, state); more;
         more = statusObject_->NextTrip(number, taxPaid, state)) {
        // Trips that stood before the import and refused ones are left alone: their ends are not
        // this import's to set.
        if (state != "D" && state != "B") trips.push_back(number);
    }
    for (const std::string& trip : trips) {
        if (!FinishTrip(trip)) ReportUnfinishedTrip(trip);
    }
}

// Sets the trip's end to the moment of its last leg and removes that leg if it has no miles. For
// example, with leg 1 of 50 miles entered at 8:00 and leg 2 of 0 miles entered at 17:00, the trip
// ends at 17:00 and only leg 1 stays. False means that the database failed, and Finish reports the
// trip as unfinished.
bool DV_ImportMIL::FinishTrip(const std::string& trip) {
    std::string where;
    DB_Query::MakeCondition(where, "TripNumber", trip);
    DB_Query last("TripLegs", "LegSequence, EnterDate, TollMiles, NonTollMiles", where.c_str(), nullptr, nullptr,
                  "LegSequence DESC");
    if (!last.RunSelect()) return false;
    // A trip without legs has nothing to finish and is no failure; only a failed fetch is.
    if (!last.FetchNext()) return !last.FetchFailed();
    short sequence = 0;
    std::string enter;
    double toll = 0, nonToll = 0;
    last.GetShort(0, sequence);
    last.GetString(1, enter);
    last.GetDouble(2, toll);
    last.GetDouble(3, nonToll);
    last.CloseTable();
    std::string tripWhere;
    DB_Query::MakeCondition(tripWhere, "Number", trip);
    DB_Record row("Trips", "*", tripWhere.c_str());
    // Likewise a row that is simply not there counts as finished, and only a negative SQL code as
    // a failure.
    if (!row.Read()) return DBSqlCode() >= 0;
    // The end is set before the record that only marks it goes: a failure leaves the trip whole, as imported.
    row.SetString("EndDate", enter);
    row.SetModified(true);
    if (!row.Save()) return false;
    if (toll != 0 || nonToll != 0) return true;
    // A last record without miles only marks the trip's end.
    DB_Query::AddCondition(where, "LegSequence", static_cast<long>(sequence));
    // The condition now names the trip and the one sequence number; by the trip alone the delete
    // would take all its legs.
    DB_Query gone("TripLegs", "*", where.c_str());
    gone.BuildDelete();
    return gone.RunStatement();
}

// Writes one report line for each message whose bit is set, so a line with a bad date and a
// missing toll appears twice.
void DV_ImportMIL::LogBadRecord(std::ostream& report, long lineNumber, const std::string& line,
                                const CustomSTARecord&) {
    if (status_[0] == 0 && status_[1] == 0) return;
    bool written = false;
    for (const Message& m : kMessages) {
        if (status_[static_cast<size_t>(m.word)] & m.bit) {
            WriteLogLine(report, lineNumber, m.message, line);
            written = true;
        }
    }
    // A failed write alone has no message of its own: the bare line says so (the database error was shown).
    if (!written) report << "Unknown error. " << "\n";
}

// Import tests for this entry and for LogBadRecord's separately, so one input line can get both.
void DV_ImportMIL::LogGoodRecord(std::ostream& report, long lineNumber, const std::string& line,
                                 const CustomSTARecord&) {
    WriteLogLine(report, lineNumber, 123, line);
}
