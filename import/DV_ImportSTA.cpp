#include "import/DV_ImportSTA.h"

#include <cctype>

#include "foundation/db/DBHelpers.h"
#include "foundation/util/DateText.h"
#include "foundation/util/DbLookups.h"
#include "foundation/util/TimeText.h"
#include "foundation/util/UnitFleetHistory.h"
#include "import/DV_ImportRouting.h"
#include "import/ImportDateTime.h"
#include "import/ImportFieldReader.h"
#include "import/ImportLineReader.h"
#include "platform/os/ByteOrderMark.h"
#include "platform/os/Utf8Text.h"

template class DV_Import<STARecord, STAStatusClass>;

namespace {

std::string TrimRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
    return text;
}

// The values of a comma-separated line as the field reader finds them: one more than its commas outside quotes.
std::size_t ValueCount(const std::string& line) {
    std::size_t commas = 0;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) ++commas;
    }
    return commas + 1;
}

// A date and time in one value ("05/04/2026 10:30:00", as the GPS reduction writes them) give the date before the
// blank to the date field and the time after it to the time field; a text without a blank is either whole.
bool HasDateAndTime(const std::string& text) {
    const auto blank = text.find(' ');
    return blank != std::string::npos && text.find_first_of("/-") < blank;
}
std::string DatePart(const std::string& text) { return HasDateAndTime(text) ? text.substr(0, text.find(' ')) : text; }
std::string TimePart(const std::string& text) {
    return HasDateAndTime(text) ? text.substr(text.find_first_not_of(' ', text.find(' '))) : text;
}

constexpr std::uint32_t kTripNotSpecified = 1, kUnitNotSpecified = 2, kInvalidDate = 4, kDateNotSpecified = 8,
                        kInvalidJurisdiction = 16, kJurisdictionNotSpecified = 32,
                        kUnitMissing = 512, kOutOfRange = 1024, kCityNotSpecified = 2048, kTripExists = 4096,
                        kTollNotSpecified = 8192, kBadToll = 0x4000, kNonTollNotSpecified = 0x8000,
                        kBadNonToll = 0x10000, kInvalidTime = 0x80000000u;
constexpr std::uint32_t kTimeNotSpecified1 = 0x40000000u, kUnitDeleted1 = 32, kTripNumberTooLong1 = 64;

struct Message {
    int word;
    std::uint32_t bit;
    int message;
};
constexpr Message kMessages[] = {
    {0, kTripNotSpecified, 282},  {0, kUnitNotSpecified, 284},     {0, kInvalidDate, 162},
    {0, kInvalidTime, 380},       {0, kDateNotSpecified, 296},     {1, kTimeNotSpecified1, 303},
    {0, kCityNotSpecified, 143},  {0, kInvalidJurisdiction, 291},  {0, kJurisdictionNotSpecified, 290},
    {0, kUnitMissing, 283},       {1, kUnitDeleted1, 334},         {0, kOutOfRange, 377},
    {0, kTollNotSpecified, 152},  {0, kBadToll, 154},              {0, kNonTollNotSpecified, 153},
    {0, kBadNonToll, 155},        {0, kTripExists, 280},          {1, kTripNumberTooLong1, kTripNumberTooLongMessage},
};

} // namespace

DV_ImportSTA::DV_ImportSTA(ImportProgress& dialog, std::string inputPath, bool runAllowed,
                           const ImportContext* context, const ImportFormat& format)
    : DV_Import(dialog, std::move(inputPath), runAllowed, context, format),
      defaultStartDate_(format.DefaultValue(stafield::kStartDate)) {
    if (std::string date = defaultStartDate_; NormalizeImportDate(date, "YYYYMMDD")) defaultStartDate_ = date;
    std::ifstream input(inputPath_);
    platform::os::SkipByteOrderMark(input);
    std::string first;
    ImportLineReader(input, kMaxLine).Next(first);
    first = TrimRight(first);
    firstLineLength_ = first.size();
    firstLineValues_ = ValueCount(first);
}

DV_ImportSTA::~DV_ImportSTA() {
    trips_.CloseTable();
    legs_.CloseTable();
}

bool DV_ImportSTA::IsHeaderLine(const std::string& line) const {
    if (runAllowed_) return true;
    const std::string trimmed = TrimRight(line);
    if (format_.CommaSeparated) return ValueCount(trimmed) == firstLineValues_;
    return trimmed.size() == firstLineLength_;
}

bool DV_ImportSTA::IsFatalError() const {
    return (status_[0] & (kUnitNotSpecified | kInvalidJurisdiction | kJurisdictionNotSpecified | kCityNotSpecified |
                          kBadToll | kBadNonToll)) != 0 ||
           (status_[1] & kTripNumberTooLong1) != 0;
}

void DV_ImportSTA::ClearRecord(STARecord& record) const {
    record = STARecord{};
    const auto fallback = [this](int field) {
        return format_.IsMapped(field) ? std::string() : format_.DefaultValue(field);
    };
    record.unitID = fallback(stafield::kUnit);
    record.date = defaultStartDate_;
    record.time = format_.DefaultValue(stafield::kStartTime);
    record.endDate = fallback(stafield::kEndDate);
    record.endTime = fallback(stafield::kEndTime);
    record.loaded = runAllowed_ ? std::string() : fallback(stafield::kLoaded);
}

bool DV_ImportSTA::ParseLine(const std::string& line, STARecord& record) {
    for (int word = 0; word < 4; ++word) SetStatus(word, 0, "=");
    ClearRecord(record);
    if (IsHeaderLine(line)) {
        jurisdictionLine_ = false;
        ParseHeaderLine(line, record);
        if (IsFatalError()) {
            // The trip is not stored: its lines join no trip (not the one before it), as under a refused unit.
            statusObject_->SaveTrip();
            statusObject_->SetCurrentTrip("");
        }
    } else {
        jurisdictionLine_ = true;
        ParseJurisdictionLine(line, record);
    }
    return !IsFatalError();
}

void DV_ImportSTA::LineRefused() {
    statusObject_->SaveTrip();
    statusObject_->SetCurrentTrip("");
}

void DV_ImportSTA::ParseHeaderLine(const std::string& line, STARecord& record) {
    ImportFieldReader reader(line, format_);
    const auto mapped = [this](int field) { return format_.IsMapped(field); };
    const auto formatOf = [this](int field) {
        const ImpField* f = format_.Field(field);
        return f ? f->FormatString : std::string();
    };
    if (mapped(stafield::kTrip)) {
        if (reader.GetField(stafield::kTrip)) {
            record.tripNumber = reader.Text();
            if (platform::os::Utf8Characters(record.tripNumber) > kTripNumberChars) SetStatus(1, kTripNumberTooLong1, "|");
        } else SetStatus(0, kTripNotSpecified, "|");
    }
    if (mapped(stafield::kUnit)) {
        if (reader.GetField(stafield::kUnit)) record.unitID = reader.Text();
        else SetStatus(0, kUnitNotSpecified, "|");
    }
    // Start date and time.
    if (mapped(stafield::kStartDate)) {
        if (reader.GetField(stafield::kStartDate)) {
            std::string date = DatePart(reader.Text());
            if (NormalizeImportDate(date, formatOf(stafield::kStartDate))) record.date = date;
            else SetStatus(0, kInvalidDate, "|");
        } else {
            SetStatus(0, kDateNotSpecified, "|");
        }
    }
    if (mapped(stafield::kStartTime)) {
        if (reader.GetField(stafield::kStartTime)) {
            std::string time = TimePart(reader.Text());
            if (NormalizeImportTime(time, formatOf(stafield::kStartTime))) record.time = time;
            else SetStatus(0, kInvalidTime, "|");
        } else {
            SetStatus(1, kTimeNotSpecified1, "|");
        }
    }
    // End date and time: the start's when not in the format or empty.
    bool endDateRead = true;
    if (!mapped(stafield::kEndDate)) {
        record.endDate = record.date;
    } else if (reader.GetField(stafield::kEndDate)) {
        std::string date = DatePart(reader.Text());
        if (NormalizeImportDate(date, formatOf(stafield::kEndDate))) {
            record.endDate = date;
            if (ParseDate(record.endDate) < ParseDate(record.date)) SetStatus(0, kOutOfRange, "|");
        } else {
            endDateRead = false;
            SetStatus(0, kInvalidDate, "|");
        }
    } else {
        record.endDate = record.date;
        SetStatus(0, kDateNotSpecified, "|");
    }
    if (!mapped(stafield::kEndTime)) {
        record.endTime = record.time;
    } else if (reader.GetField(stafield::kEndTime)) {
        std::string time = TimePart(reader.Text());
        if (NormalizeImportTime(time, formatOf(stafield::kEndTime))) {
            record.endTime = time;
            if (endDateRead && ParseDate(record.endDate) == ParseDate(record.date) &&
                ParseTime(record.endTime) < ParseTime(record.time)) {
                SetStatus(0, kOutOfRange, "|");
            }
        } else {
            SetStatus(0, kInvalidTime, "|");
        }
    } else {
        record.endTime = record.time;
        SetStatus(1, kTimeNotSpecified1, "|");
    }
    // Places.
    if (mapped(stafield::kOrigin)) {
        if (reader.GetField(stafield::kOrigin)) record.origin = PositionPlace(line, stafield::kOrigin, reader.Text());
        else SetStatus(0, kCityNotSpecified, "|");
    }
    if (mapped(stafield::kDestination)) {
        if (reader.GetField(stafield::kDestination)) {
            record.destination = PositionPlace(line, stafield::kDestination, reader.Text());
        } else {
            SetStatus(0, kCityNotSpecified, "|");
        }
    }
}

void DV_ImportSTA::ParseJurisdictionLine(const std::string& line, STARecord& record) {
    ImportFieldReader reader(line, format_);
    if (reader.GetField(stafield::kJurisdiction)) {
        std::string code = reader.Text();
        for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const auto at = jurisdictions_.find(code + " ");
        if (code.size() == 2 && at != std::string::npos && (at == 0 || jurisdictions_[at - 1] == ' ')) {
            record.jurisdiction = code;
        } else {
            SetStatus(0, kInvalidJurisdiction, "|");
        }
    } else {
        SetStatus(0, kJurisdictionNotSpecified, "|");
    }
    if (reader.GetField(stafield::kToll)) {
        if (!ParseDecimalField(record.tollMiles, reader.Text(), stafield::kToll)) SetStatus(0, kBadToll, "|");
    } else {
        SetStatus(0, kTollNotSpecified, "|");
    }
    if (reader.GetField(stafield::kNonToll)) {
        if (!ParseDecimalField(record.nonTollMiles, reader.Text(), stafield::kNonToll)) SetStatus(0, kBadNonToll, "|");
    } else {
        SetStatus(0, kNonTollNotSpecified, "|");
    }
    if (reader.GetField(stafield::kLoaded)) record.loaded = reader.Text();
}

bool DV_ImportSTA::StoreRecord(STARecord& record) {
    const bool stored = jurisdictionLine_ ? WriteLeg(record) : WriteTrip(record);
    if (stored) SetCreated(true);
    return stored;
}

std::string DV_ImportSTA::PositionPlace(const std::string& line, int field, const std::string& text) const {
    // A place written as a position ("41.87810N,87.62980W IL", as the GPS reduction names the ends of a trip)
    // holds a comma of its own: in a comma-separated line its longitude is the next value.
    const ImpField* f = format_.Field(field);
    const bool latitude = text.size() > 1 && (text.back() == 'N' || text.back() == 'S') &&
                          text.find_first_not_of("0123456789.") == text.size() - 1;
    if (!format_.CommaSeparated || !f || !latitude) return text;
    int start = 0, end = -1;
    if (!FindDelimitedField(line, f->ColumnNumber + 1, start, end) || end < start) return text;
    std::string longitude = line.substr(static_cast<size_t>(start), static_cast<size_t>(end - start + 1));
    const auto first = longitude.find_first_not_of(' ');
    longitude = first == std::string::npos ? std::string() : TrimRight(longitude.substr(first));
    // Taken from the line itself, past the field reader: its bytes read as every field's do.
    return text + "," + ImportText(longitude);
}

std::string DV_ImportSTA::PlaceText(const std::string& text) const {
    if (format_.CityStateComma || text.size() < 2) return text;
    const std::string state = text.substr(text.size() - 2);
    const std::string city = TrimRight(text.substr(0, text.size() - 2));
    if (!city.empty() && std::isdigit(static_cast<unsigned char>(city[0]))) return text;
    return city + ", " + state;
}

bool DV_ImportSTA::UnitTripStored(const std::string& unit, const std::string& start, const std::string& end) {
    std::string where;
    DB_Query::MakeCondition(where, "UnitID", unit);
    DB_Query::AddCondition(where, "StartDate", start);
    DB_Query::AddCondition(where, "EndDate", end);
    DB_Query trips("Trips", "Number", where.c_str());
    const bool stored = trips.RunSelect() && trips.FetchNext();
    trips.CloseTable();
    return stored;
}

bool DV_ImportSTA::WriteTrip(STARecord& record) {
    STAStatusClass& status = *statusObject_;
    std::string number = record.tripNumber;
    const bool numbered = !number.empty();
    const std::string start = record.date + " " + record.time;
    const std::string end = record.endDate + " " + record.endTime;
    if (!StorableMoment(start) || !StorableMoment(end)) {
        // A date that did not read, and no default date to take its place: the trip is not stored, nor its legs.
        SetStatus(0, kInvalidDate, "|");
        status.SaveTrip();
        status.SetCurrentTrip("");
        return false;
    }
    // All the trip asks, at once; without an answer, each question on its own.
    const std::string proposal = numbered ? number : tripNumbers_->Proposal();
    const std::optional<NewTripLookup::Answer> answer = lookup_.Ask(record.unitID, start, end, proposal);
    // A numbered trip is stored already under its number; a numberless one when its unit has a trip of the same
    // start and end.
    const bool stored = answer ? (numbered ? answer->numberStored : answer->momentsStored)
                               : (numbered ? TripNumberExists(number) : UnitTripStored(record.unitID, start, end));
    if (stored) {
        SetStatus(0, kTripExists, "|");
        status.SaveTrip();
        status.SetCurrentTrip("");
        return false;
    }
    if (!numbered) {
        tripNumbers_->Next(number, [&](const std::string& next) {
            return answer && next == proposal ? answer->numberStored : TripNumberExists(next);
        });
    }
    if (record.unitID != status.Unit() && format_.IsMapped(stafield::kUnit)) {
        bool active = answer && answer->unitActive;
        const bool exists = answer ? answer->unitExists : UnitExists(record.unitID, &active);
        if (!exists || !active) {
            if (!exists) SetStatus(0, kUnitMissing, "|");
            else SetStatus(1, kUnitDeleted1, "|");
            status.SaveTrip();
            status.Reset();
            status.SetCurrentTrip(number);
            status.SetUnit(record.unitID);
            status.SetState('B');
            return false;
        }
    } else if (record.unitID == status.Unit() && status.State() == 'B') {
        SetStatus(0, kUnitMissing, "|");
        return false;
    }
    std::string driver, fleet;
    // The moment of the import, for the trip and its legs.
    GetDateString(dateImport_, true);
    const std::string& dateImport = dateImport_;
    double odometer = 0;
    bool hasFleet = false;
    if (answer) {
        odometer = answer->odometer;
        driver = answer->driver;
        hasFleet = answer->hasFleet;
        fleet = answer->fleet;
    } else {
        odometer = GetUnitOdometerBefore(record.unitID, start, number.c_str());
        GetUnitDriver(record.unitID, driver);
        hasFleet = GetUnitFleetOnDate(record.unitID, fleet, end.c_str());
    }
    trips_.SetString("Number", number);
    trips_.SetString("UnitID", record.unitID);
    trips_.SetString("DateImport", dateImport);
    trips_.SetString("StartDate", start);
    trips_.SetDouble("StartOdometer", odometer);
    trips_.SetString("EndDate", end);
    trips_.SetString("Origin", PlaceText(record.origin));
    trips_.SetString("Destination", PlaceText(record.destination));
    trips_.SetString("Driver", driver);
    if (hasFleet) trips_.SetString("FleetID", fleet);
    else trips_.SetNull("FleetID");
    if (!trips_.Execute()) {
        return false;
    }
    tripNumbers_->Accept(number);
    record.tripNumber = number;
    SetStatus(0, static_cast<std::uint32_t>(status.BeginTrip(record, number)), "|");
    status.odometer = odometer;
    return true;
}

bool DV_ImportSTA::InsertLeg(const STARecord& record, short sequence, double exitOdometer, double nonToll,
                             double toll, const char* taxable) {
    STAStatusClass& status = *statusObject_;
    // Only the texts "E" and "N" mark a leg empty; "L", "Y" and anything else (none, "e", "Empty") is loaded.
    const bool empty = record.loaded == "E" || record.loaded == "N";
    legs_.SetString("TripNumber", status.CurrentTrip());
    legs_.SetShort("LegSequence", sequence);
    legs_.SetString("Jurisdiction", record.jurisdiction);
    legs_.SetString("DateImport", dateImport_);
    legs_.SetString("EnterDate", status.StartDate() + " " + status.StartTime());
    legs_.SetDouble("NonTollMiles", nonToll);
    legs_.SetDouble("TollMiles", toll);
    legs_.SetDouble("ExitOdometer", exitOdometer);
    legs_.SetString("Loaded", empty ? "N" : "Y");
    legs_.SetString("Taxable", taxable);
    return legs_.Execute();
}

bool DV_ImportSTA::WriteLeg(const STARecord& record) {
    STAStatusClass& status = *statusObject_;
    if (status.CurrentTrip().empty() || status.State() == 'B') {
        SetStatus(0, kUnitMissing, "|");
        return false;
    }
    // The running odometer and the leg count grow only by the legs of a line that was written whole: a line the
    // database refuses leaves no leg and no miles behind, and the next line's legs run on from the last one written.
    auto sequence = static_cast<short>(status.Legs() + 1);
    double odometer = status.odometer;
    double nonToll = record.nonTollMiles;
    const char* taxable = "Y";
    short freeLeg = 0;
    if (record.jurisdiction == "MA" && record.tollMiles > 0) {
        // Massachusetts' toll miles are a leg of their own, not taxable; its free miles come first.
        if (nonToll > 0) {
            odometer += nonToll;
            if (!InsertLeg(record, sequence, odometer, nonToll, 0.0, "Y")) return false;
            freeLeg = sequence++;
            nonToll = 0;
        }
        taxable = "N";
    }
    odometer += nonToll + record.tollMiles;
    if (!InsertLeg(record, sequence, odometer, nonToll, record.tollMiles, taxable)) {
        if (freeLeg != 0 && !DeleteLeg(status.CurrentTrip(), freeLeg)) {
            // The free miles' leg stays: the trip goes on from it.
            status.odometer += record.nonTollMiles;
            status.AddRecord(record);
        }
        return false;
    }
    status.odometer = odometer;
    if (freeLeg != 0) status.AddRecord(record);
    status.AddRecord(record);
    return true;
}

void DV_ImportSTA::LogBadRecord(std::ostream& report, long lineNumber, const std::string& line, const STARecord&) {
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

void DV_ImportSTA::LogGoodRecord(std::ostream& report, long lineNumber, const std::string& line, const STARecord&) {
    // The report line every importer writes for a record it created, its message looked up and padded once per
    // file: a quarter's batch has hundreds of thousands of lines.
    if (createdMessage_.empty()) createdMessage_ = FormatText("%40s", importloop::Message(123));
    report << "Line " << lineNumber << "\t : " << createdMessage_ << " : " << line << "\n";
}

bool DV_ImportSTA::Prepare() {
    if (!PrepareInsert(trips_) || !PrepareInsert(legs_)) {
        return false;
    }
    // Only the run after saving reads the trips' work rows: an import that cannot run them writes none.
    if (!runAllowed_) statusObject_->SkipWorkRows();
    trips_.SetString("TripSource", "M");
    trips_.SetString("UseTrakvel", "N");
    trips_.SetString("BordersOpen", format_.BordersOpen ? "Y" : "N");
    trips_.SetString("CostFormula", std::string(1, format_.RouteType));
    return true;
}
