#include "import/DV_ImportUnit.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "foundation/db/DBPrepared.h"
#include "foundation/db/DB_General.h"
#include "foundation/util/UnitFleetHistory.h"
#include "import/DV_ImportRouting.h"
#include "import/ImportFieldReader.h"
#include "platform/os/Utf8Text.h"

template class DV_Import<UnitRecord, UNTStatusClass>;

namespace {

constexpr std::uint32_t kIdMissing = 0x2, kBadDate = 0x4, kDateMissing = 0x8, kNotWritten = 0x100,
                        kBadTime = 0x80000000u;
// Word 1.
constexpr std::uint32_t kTypeMissing = 0x40, kBadType = 0x80, kMakeMissing = 0x100, kBadMake = 0x200,
                        kModelYearMissing = 0x400, kBadModelYear = 0x800, kAxlesMissing = 0x1000,
                        kBadAxles = 0x2000, kFuelMissing = 0x4000, kBadFuel = 0x8000, kCGMissing = 0x10000,
                        kBadCG = 0x20000, kGMissing = 0x40000, kBadG = 0x80000, kUMissing = 0x100000,
                        kBadU = 0x200000, kOdometerMissing = 0x400000, kBadOdometer = 0x800000,
                        kFleetMissing = 0x1000000, kBadFleet = 0x2000000, kDriverMissing = 0x4000000,
                        kLicenseMissing = 0x8000000, kExists = 0x10000000, kRetired = 0x20000000,
                        kVehicleMissing = 0x40000000, kBadValue = 0x80000000u;
// Word 2: the time field mapped but empty; an ID longer than a unit's ID holds (refused, not cut: two IDs alike in
// their first 20 characters would be one unit).
constexpr std::uint32_t kTimeMissing2 = 0x1, kIdTooLong2 = 0x2;
constexpr std::size_t kUnitIdChars = 20;  // Units.ID

struct Message {
    int word;
    std::uint32_t bit;
    int message;
};
constexpr Message kMessages[] = {
    {0, kIdMissing, 284},        {0, kBadDate, 162},          {0, kBadTime, 380},         {0, kDateMissing, 296},
    {2, kTimeMissing2, 303},     {1, kTypeMissing, 159},      {1, kBadType, 389},         {1, kMakeMissing, 361},
    {1, kExists, 252},           {1, kRetired, 257},          {1, kBadMake, 362},         {1, kDriverMissing, 363},
    {1, kLicenseMissing, 364},   {1, kVehicleMissing, 365},   {1, kModelYearMissing, 366}, {1, kBadModelYear, 367},
    {1, kAxlesMissing, 368},     {1, kBadAxles, 369},         {1, kFuelMissing, 370},     {1, kBadFuel, 227},
    {1, kCGMissing, 228},        {1, kBadCG, 229},            {1, kGMissing, 221},        {1, kBadG, 222},
    {1, kUMissing, 223},         {1, kBadU, 224},             {1, kBadOdometer, 387},     {1, kOdometerMissing, 388},
    {1, kFleetMissing, 225},     {1, kBadFleet, 226},         {1, 0x1, 752},              {1, 0x2, 753},
    {1, 0x4, 754},               {1, 0x8, 755},               {1, 0x10, 756},             {1, 0x20, 757},
    {1, kBadValue, 751},         {2, kIdTooLong2, 1264},
};

// The stored distance unit of an odometer text: the letter alone in either case is "K" or "M"; any other text of
// kilometres ("km", "Kilometers") is "K", since stored empty it would read as miles; any other text is empty, which
// reads as miles ("Miles").
std::string OdometerLetter(const std::string& text) {
    if (text == "k" || text == "K") return "K";
    if (text == "m" || text == "M") return "M";
    if (!text.empty() && (text[0] == 'k' || text[0] == 'K')) return "K";
    return {};
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

DV_ImportUnit::DV_ImportUnit(ImportProgress& dialog, std::string inputPath, bool runAllowed,
                             const ImportContext* context, const ImportFormat& format)
    : DV_Import(dialog, std::move(inputPath), runAllowed, context, format),
      unitTypes_(ReadNames("UnitTypes", "Description", 0)), unitMakes_(ReadNames("UnitMakes", "Description", 0)),
      fuelTypes_(ReadNames("FuelTypes", "Abbreviation, Name", 1)) {}

DV_ImportUnit::NameList DV_ImportUnit::ReadNames(const char* table, const char* columns, int storedColumn) {
    NameList list;
    DB_Query rows(table, columns);
    if (!rows.RunSelect()) return list;
    while (rows.FetchNext()) {
        NameList::Entry entry;
        for (int i = 0; i < rows.GetFieldCount(); ++i) {
            std::string value;
            rows.GetString(i, value);
            if (i == storedColumn) entry.stored = value;
            entry.names.push_back(Upper(value));
            list.text += entry.names.back() + " ";
        }
        list.entries.push_back(std::move(entry));
    }
    rows.CloseTable();
    return list;
}

std::optional<std::string> DV_ImportUnit::Resolve(const NameList& list, const std::string& text) {
    const std::string upper = Upper(text);
    // An empty text names no entry: it is part of every one, and would be the entry of a one-entry list.
    if (upper.find_first_not_of(' ') == std::string::npos) return std::nullopt;
    for (const NameList::Entry& entry : list.entries) {
        for (const std::string& name : entry.names) {
            if (name == upper) return entry.stored;
        }
    }
    const NameList::Entry* only = nullptr;
    for (const NameList::Entry& entry : list.entries) {
        for (const std::string& name : entry.names) {
            if (name.find(upper) == std::string::npos) continue;
            if (only) return std::nullopt;
            only = &entry;
            break;
        }
    }
    if (only) return only->stored;
    return std::nullopt;
}

bool DV_ImportUnit::Prepare() {
    PrepareInsert(units_);
    units_.SetString("ActiveUnit", "Y");
    units_.SetString("Comments", "");
    return true;
}

bool DV_ImportUnit::IsFatalError() const {
    return (status_[0] & kIdMissing) != 0 || (status_[2] & kIdTooLong2) != 0;
}

void DV_ImportUnit::ClearRecord(UnitRecord& record) {
    record = UnitRecord{};
    record.ID = format_.DefaultValue(unitfield::kID);
    record.OdometerRecords = format_.DefaultValue(unitfield::kOdometer);
    record.AssignmentDate = format_.DefaultValue(unitfield::kAssignDate);
    record.AssignmentTime = format_.DefaultValue(unitfield::kAssignTime);
    // The defaults are stored as the entries they name, as a line's values are.
    const auto listDefault = [this](const NameList& list, int field) {
        std::string value = format_.DefaultValue(field);
        return Resolve(list, value).value_or(value);
    };
    record.UnitType = listDefault(unitTypes_, unitfield::kType);
    record.UnitMake = listDefault(unitMakes_, unitfield::kMake);
    record.FuelType = listDefault(fuelTypes_, unitfield::kFuel);
    // Defaults written as the field's own text are read like the file's (a time written "7:05 pm").
    if (!record.AssignmentDate.empty() && !NormalizeImportDate(record.AssignmentDate, "YYYYMMDD")) {
        record.AssignmentDate.clear();
    }
    if (!record.AssignmentTime.empty() && !NormalizeImportTime(record.AssignmentTime, "HHMMAM")) {
        record.AssignmentTime.clear();
    }
}

bool DV_ImportUnit::ParseLine(const std::string& line, UnitRecord& record) {
    for (int word = 0; word < 4; ++word) SetStatus(word, 0, "=");
    ClearRecord(record);
    ImportFieldReader reader(line, format_);
    const auto formatOf = [this](int field) {
        const ImpField* f = format_.Field(field);
        return f ? f->FormatString : std::string();
    };
    const auto give = [&record](int field) { record.given |= 1ul << field; };
    static constexpr int kOrder[] = {0, 14, 15, 4, 5, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22, 23};
    for (const int field : kOrder) {
        if (!format_.IsMapped(field)) continue;
        const bool present = reader.GetField(field);
        const std::string& text = reader.Text();
        const auto missing = [&](int word, std::uint32_t bit) {
            if (!present) SetStatus(word, bit, "|");
            return !present;
        };
        const auto textField = [&](std::string& member, int word, std::uint32_t bit) {
            if (missing(word, bit)) return;
            member = text;
            give(field);
        };
        // A value is stored as the entry it names ("d" and "diesel" as "Diesel", "tractor" as "Tractor"): the tax
        // base reaches a unit's fuel through the fuel type's name, and the weight-distance taxes tell a tractor by
        // its type, so a unit stored with another spelling would drop out of the one or be counted as a straight
        // truck by the other. A fuel type that names no entry alone (a part of several) is no fuel type; a type or
        // make of that kind is kept as read.
        const auto listField = [&](std::string& member, const NameList& list, std::uint32_t empty, std::uint32_t bad,
                                   bool mustName) {
            if (missing(1, empty)) return;
            const std::optional<std::string> named = Resolve(list, text);
            if (list.text.find(Upper(text)) == std::string::npos || (mustName && !named)) {
                SetStatus(1, bad, "|");
                return;
            }
            member = named.value_or(text);
            give(field);
        };
        // The five numbers of small-integer columns: one beyond 16 bits would be stored as another number (70000
        // as 4464), so it is no valid value and the member is 0, as for a text that is no number.
        const auto intField = [&](int& member, std::uint32_t empty, std::uint32_t bad) {
            if (missing(1, empty)) return;
            if (ParseIntField(member, text, field) && member <= std::numeric_limits<std::int16_t>::max()) {
                give(field);
            } else {
                member = 0;
                SetStatus(1, bad, "|");
            }
        };
        const auto longField = [&](long& member, std::uint32_t empty, std::uint32_t bad) {
            if (missing(1, empty)) return;
            if (ParseLongField(member, text, field)) give(field);
            else SetStatus(1, bad, "|");
        };
        const auto dateField = [&](std::string& member) {
            if (missing(0, kDateMissing)) return;
            std::string date = text;
            if (NormalizeImportDate(date, formatOf(field))) {
                member = date;
                give(field);
            } else {
                SetStatus(0, kBadDate, "|");
            }
        };
        switch (field) {
        case unitfield::kID:
            if (!missing(0, kIdMissing)) record.ID = text;
            if (platform::os::Utf8Characters(record.ID) > kUnitIdChars) SetStatus(2, kIdTooLong2, "|");
            break;
        case unitfield::kDriver: textField(record.Driver, 1, kDriverMissing); break;
        case unitfield::kLicense: textField(record.LicenseNumber, 1, kLicenseMissing); break;
        case unitfield::kVehicle: textField(record.VehicleID, 1, kVehicleMissing); break;
        case unitfield::kFleet: textField(record.FleetID, 1, kFleetMissing); break;
        case unitfield::kType: listField(record.UnitType, unitTypes_, kTypeMissing, kBadType, false); break;
        case unitfield::kMake: listField(record.UnitMake, unitMakes_, kMakeMissing, kBadMake, false); break;
        case unitfield::kFuel: listField(record.FuelType, fuelTypes_, kFuelMissing, kBadFuel, true); break;
        case unitfield::kModelYear: intField(record.ModelYear, kModelYearMissing, kBadModelYear); break;
        case unitfield::kAxles: intField(record.AxleCount, kAxlesMissing, kBadAxles); break;
        case unitfield::kYearAcquired: intField(record.YearAcquired, 0x8, kBadValue); break;
        case unitfield::kWheel1: intField(record.Wheel1, 0x10, kBadValue); break;
        case unitfield::kWheel2: intField(record.Wheel2, 0x20, kBadValue); break;
        case unitfield::kCGWeight: longField(record.CGWeight, kCGMissing, kBadCG); break;
        case unitfield::kGWeight: longField(record.GWeight, kGMissing, kBadG); break;
        case unitfield::kUWeight: longField(record.UWeight, kUMissing, kBadU); break;
        case unitfield::kPrice: longField(record.PurchasePrice, 0x2, kBadValue); break;
        case unitfield::kCostNew: longField(record.CostNew, 0x4, kBadValue); break;
        case unitfield::kOdometer: {
            if (missing(1, kOdometerMissing)) break;
            // A text of miles or kilometres is known by its first letter; the letter stored is OdometerLetter's.
            const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
            if (letter == 'M' || letter == 'K') {
                record.OdometerRecords = text;
                give(field);
            } else {
                SetStatus(1, kBadOdometer, "|");
            }
            break;
        }
        case unitfield::kAge: {
            if (missing(1, 0x1)) break;
            const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
            if (letter == 'N' || letter == 'U') {
                record.Age = std::string(1, letter);
                give(field);
            } else {
                SetStatus(1, kBadValue, "|");
            }
            break;
        }
        case unitfield::kAssignDate: dateField(record.AssignmentDate); break;
        case unitfield::kEffective: dateField(record.EffectiveDate); break;
        case unitfield::kLicEnd: dateField(record.LicEndDate); break;
        case unitfield::kAssignTime: {
            if (missing(2, kTimeMissing2)) break;
            std::string time = text;
            if (NormalizeImportTime(time, formatOf(field))) record.AssignmentTime = time;
            else SetStatus(0, kBadTime, "|");
            break;
        }
        default: break;
        }
    }
    return !IsFatalError();
}

DV_ImportUnit::~DV_ImportUnit() = default;

std::optional<std::string> DV_ImportUnit::AskOne(Question& question, const char* sql, const std::string& value) {
    if (question.failed) return std::nullopt;
    if (!DBPrepareOnce(question.statement, sql)) {
        question.failed = true;
        return std::nullopt;
    }
    question.statement->BindText(0, value);
    const auto answer = DBFirstText(*question.statement);
    if (!answer) return std::nullopt;
    return *answer ? "=" + **answer : std::string();
}

std::string DV_ImportUnit::FindUnit(const std::string& id) {
    // Asked by a statement prepared once for the file; where it cannot be asked, by a select of its own, which
    // reports the error.
    if (const auto row = AskOne(findUnit_, "select ActiveUnit from Units where ID = ?", id)) {
        if (row->empty()) return {};
        return row->size() > 1 ? row->substr(1) : "Y";
    }
    std::string where;
    DB_Query::MakeCondition(where, "ID", id);
    DB_Query unit("Units", "ActiveUnit", where.c_str());
    std::string active;
    if (unit.RunSelect() && unit.FetchNext()) {
        unit.GetString(0, active);
        if (active.empty()) active = "Y";
    }
    unit.CloseTable();
    return active;
}

bool DV_ImportUnit::FleetExists(const std::string& fleet) {
    if (const auto row = AskOne(findFleet_, "select 1 from Fleets where FleetName = ?", fleet)) return !row->empty();
    std::string where;
    DB_Query::MakeCondition(where, "FleetName", fleet);
    return DBCountRows("Fleets", where.c_str()) > 0;
}

bool DV_ImportUnit::StoreRecord(UnitRecord& record) {
    std::string assignment = record.AssignmentDate;
    if (!assignment.empty() && !record.AssignmentTime.empty()) assignment += " " + record.AssignmentTime;
    const char* when = assignment.empty() ? nullptr : assignment.c_str();
    record.found = FindUnit(record.ID);
    if (!format_.IsMapped(unitfield::kFleet)) {
        // Without a fleet field an import only adds units.
        if (!record.found.empty()) {
            SetStatus(1, record.found == "N" ? kRetired : kExists, "|");
            return false;
        }
        return WriteUnit(record);
    }
    if (!record.FleetID.empty() && !FleetExists(record.FleetID)) {
        SetStatus(1, kBadFleet, "|");
        if (!record.found.empty()) return false;
        // A new unit is made without a fleet, and no history is written for it.
        record.FleetID.clear();
        record.given &= ~(1ul << unitfield::kFleet);
        return WriteUnit(record);
    }
    if (!WriteUnit(record)) return false;
    // A fleet history the database refused counts the line as not written: the unit is not all the line asked.
    if (!AssignUnitToFleet(record.ID, when, record.FleetID.empty() ? nullptr : record.FleetID.c_str())) {
        SetStatus(0, kNotWritten, "|");
        return false;
    }
    return true;
}

void DV_ImportUnit::SetColumns(DB_Query& row, const UnitRecord& record, bool all) {
    const auto put = [&](int field) { return all || (record.given & (1ul << field)) != 0; };
    const auto text = [&](int field, const char* column, const std::string& value) {
        if (put(field)) row.SetString(column, value);
    };
    const auto nullable = [&](int field, const char* column, const std::string& value) {
        if (!put(field)) return;
        if (value.empty()) row.SetNull(column);
        else row.SetString(column, value);
    };
    const auto small = [&](int field, const char* column, int value) {
        if (put(field)) row.SetShort(column, static_cast<short>(value));
    };
    const auto wide = [&](int field, const char* column, long value) {
        if (put(field)) row.SetLong(column, value);
    };
    text(unitfield::kDriver, "Driver", record.Driver);
    text(unitfield::kLicense, "LicenseNumber", record.LicenseNumber);
    text(unitfield::kVehicle, "VehicleID", record.VehicleID);
    text(unitfield::kType, "UnitType", record.UnitType);
    text(unitfield::kMake, "UnitMake", record.UnitMake);
    small(unitfield::kModelYear, "ModelYear", record.ModelYear);
    small(unitfield::kAxles, "AxleCount", record.AxleCount);
    text(unitfield::kFuel, "FuelType", record.FuelType);
    wide(unitfield::kCGWeight, "CGWeight", record.CGWeight);
    wide(unitfield::kGWeight, "GWeight", record.GWeight);
    wide(unitfield::kUWeight, "UWeight", record.UWeight);
    // An odometer unit that does not read keeps the format's default (a new unit) or the unit's own.
    text(unitfield::kOdometer, "OdometerRecords", OdometerLetter(record.OdometerRecords));
    nullable(unitfield::kFleet, "FleetID", record.FleetID);
    text(unitfield::kAge, "Age", record.Age);
    wide(unitfield::kPrice, "PurchasePrice", record.PurchasePrice);
    wide(unitfield::kCostNew, "CostNew", record.CostNew);
    small(unitfield::kYearAcquired, "YearAcquired", record.YearAcquired);
    small(unitfield::kWheel1, "Wheel1", record.Wheel1);
    small(unitfield::kWheel2, "Wheel2", record.Wheel2);
    nullable(unitfield::kEffective, "EffectiveDate", record.EffectiveDate);
    nullable(unitfield::kLicEnd, "LicEndDate", record.LicEndDate);
}

bool DV_ImportUnit::WriteUnit(UnitRecord& record) {
    if (record.ID.empty()) {
        return false;
    }
    bool written = false;
    if (record.found.empty()) {
        // A new unit: the line's values, the defaults of the format's fields, the columns' own defaults.
        units_.SetString("ID", record.ID);
        SetColumns(units_, record, true);
        written = units_.Execute();
    } else {
        // An existing unit changes only in the columns the line gives (its comments and the rest kept); a retired
        // unit that a line gives a fleet is in service again.
        std::string where;
        DB_Query::MakeCondition(where, "ID", record.ID);
        DB_Record row("Units", "*", where.c_str());
        if (row.Read()) {
            SetColumns(row, record, false);
            if (record.found == "N") row.SetString("ActiveUnit", "Y");
            row.SetModified(true);
            written = row.Save();
        }
    }
    if (!written) SetStatus(0, kNotWritten, "|");
    return written;
}

void DV_ImportUnit::LogBadRecord(std::ostream& report, long lineNumber, const std::string& line, const UnitRecord&) {
    if (!AnyStatus()) return;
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

void DV_ImportUnit::LogGoodRecord(std::ostream& report, long lineNumber, const std::string& line, const UnitRecord&) {
    WriteLogLine(report, lineNumber, 123, line);
}
