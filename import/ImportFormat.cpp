/*
 * Keeps the layout of an import format, one ImpField for each column of its kind, and moves it
 * between memory and the ImportFormats table. Construction reads the system defaults, then the
 * columns of the kind, then this format's own rows, each step using the one before. The layout
 * last known to be in the table is held in stored_, with the number of its rows in storedRows_.
 * Store compares against both to skip needless writes, and TakeBack to tell whether a change is
 * still unsaved. The system defaults are shared by the formats of the whole process until
 * ResetSystemDefaults clears them.
 */
#include "import/ImportFormat.h"

#include <ctime>
#include <initializer_list>
#include <string_view>

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/util/Messages.h"
#include "foundation/util/TextFormat.h"
#include "import/ImportKinds.h"
#include "shell/DV_Application.h"

namespace {

// Empty means not known yet, which is what ReadSystemDefaults tests before it reads.
std::string gFuelUnitsDefault;
std::string gBulkFuelDefault;
std::string gDistUnitsDefault;

// Reads the settings row only while one of the three values is empty, and fills only the empty
// ones. A setting that is blank in the database is therefore looked up again for the next format;
// a failed read leaves the values as they were.
void ReadSystemDefaults() {
    if (!gFuelUnitsDefault.empty() && !gBulkFuelDefault.empty() && !gDistUnitsDefault.empty()) {
        return;
    }
    DB_Record settings("SystemSettings", "FuelUnitsDefault, BulkFuelDefault, DistUnitsDefault");
    if (!settings.Read()) {
        return;
    }
    if (gFuelUnitsDefault.empty()) settings.GetString("FuelUnitsDefault", gFuelUnitsDefault);
    if (gBulkFuelDefault.empty()) settings.GetString("BulkFuelDefault", gBulkFuelDefault);
    if (gDistUnitsDefault.empty()) settings.GetString("DistUnitsDefault", gDistUnitsDefault);
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    for (auto candidate : names) {
        if (name == candidate) return true;
    }
    return false;
}

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The year counts from 1900 and the month from 0, so March 2026 arrives as 126 and 2.
    localtime_r(&now, &local);
    return FormatText("%4d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Hours 0 and 12 are both shown as 12: five past midnight is "12:05 am", and 13:07 is " 1:07
    // pm".
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    return FormatText("%2d:%02d %s", hour, local.tm_min, local.tm_hour < 12 ? "am" : "pm");
}

// Takes the lowest ID among the active units; the result is empty when there is none or the query
// fails.
std::string FirstActiveUnit() {
    DB_Query units("Units", "ID", "ActiveUnit = 'Y'", nullptr, nullptr, "ID");
    std::string id;
    if (units.RunSelect() && units.FetchNext()) {
        units.GetString("ID", id);
    }
    units.CloseTable();
    return id;
}

// The condition that finds the rows of one format of one kind.
std::string FormatCondition(int kind, const std::string& id) {
    std::string where;
    DB_Query::AddCondition(where, "DescriptionID", std::string(importkind::Code(kind)));
    DB_Query::AddCondition(where, "ID", id);
    return where;
}

} // namespace

// The order matters: LoadFields fills defaults from the system settings and matches rows to the
// names that LoadColumns found.
ImportFormat::ImportFormat(std::string id, int kind) : id_(std::move(id)), kind_(kind) {
    ReadSystemDefaults();
    LoadColumns();
    LoadFields();
    SetDefaultOptions();
}

ImportFormat ImportFormat::Detached(int kind, std::string id) {
    return ImportFormat(NoDatabase{}, std::move(id), kind);
}

ImportFormat::ImportFormat(const ImportFormat& other) { *this = other; }

ImportFormat& ImportFormat::operator=(const ImportFormat& other) {
    if (this != &other) {
        id_ = other.id_;
        kind_ = other.kind_;
        Fields = other.Fields;
        stored_ = other.stored_;
        storedRows_ = other.storedRows_;
        SameUnitOneTrip = other.SameUnitOneTrip;
        MatchExistingTrips = other.MatchExistingTrips;
        StoreBadRecords = other.StoreBadRecords;
        CityStateComma = other.CityStateComma;
        RouteType = other.RouteType;
        BordersOpen = other.BordersOpen;
    }
    // The copy counts as unmodified whatever the source was, which is why TakeBack works the flag
    // out again after assigning.
    Modified = false;
    return *this;
}

// Returns to the values of an earlier copy but keeps this object's own record of what the table
// holds, since a store may have happened after the copy was made. If a column number was 3 in the
// copy and 5 was stored later, the field goes back to 3, stored_ still says 5, and the format
// counts as modified.
void ImportFormat::TakeBack(const ImportFormat& earlier) {
    if (this == &earlier) return;
    std::vector<ImpField> stored = std::move(stored_);
    const int storedRows = storedRows_;
    const bool comma = CommaSeparated;
    *this = earlier;
    stored_ = std::move(stored);
    storedRows_ = storedRows;
    CommaSeparated = comma;
    Modified = !MatchesStoredRows();
}

bool ImportFormat::IsMapped(int position) const {
    const ImpField* field = Field(position);
    if (!field) return false;
    // Fixed columns need both a start and a length: start 5 with length 0 is not mapped.
    return CommaSeparated ? field->ColumnNumber != 0 : field->StartColumn != 0 && field->FieldLength != 0;
}

std::string ImportFormat::DefaultValue(int position) const {
    const ImpField* field = Field(position);
    return field ? field->DefaultValue : std::string();
}

// Takes the column names from the rows of every format of this kind, not just this one, so a
// format with a new ID still gets its fields. FieldOrder decides their positions. A failed query
// leaves the list empty.
void ImportFormat::LoadColumns() {
    Fields.clear();
    std::string where;
    DB_Query::AddCondition(where, "DescriptionID", std::string(importkind::Code(kind_)));
    DB_Query columns("ImportFormats", "DISTINCT ColumnName, FieldOrder", where.c_str(), nullptr, nullptr,
                     "FieldOrder");
    if (!columns.RunSelect()) {
        return;
    }
    while (columns.FetchNext()) {
        ImpField field;
        columns.GetString(0, field.ColumnName);
        Fields.push_back(std::move(field));
    }
    columns.CloseTable();
}

void ImportFormat::LoadFields() {
    const std::string where = FormatCondition(kind_, id_);
    DB_Query rows("ImportFormats", "ColumnName, StartColumn, FieldLength, FormatString, ColumnNumber", where.c_str());
    // Defaults come first because the stored rows then replace the format strings among them; in
    // the other order a stored date format would be overwritten by "MM/DD/YY".
    for (int i = 0; i < FieldCount(); ++i) {
        SetDefaultValue(i);
    }
    if (!rows.RunSelect()) {
        return;
    }
    while (rows.FetchNext()) {
        std::string name;
        rows.GetString("ColumnName", name);
        for (auto& field : Fields) {
            if (field.ColumnName != name) continue;
            // Counts the rows that belong to a known field; a row whose column name matches none
            // changes nothing.
            ++storedRows_;
            rows.GetShort("StartColumn", field.StartColumn);
            rows.GetShort("FieldLength", field.FieldLength);
            rows.GetString("FormatString", field.FormatString);
            rows.GetShort("ColumnNumber", field.ColumnNumber);
        }
    }
    rows.CloseTable();
    // This copy is equal to Fields even when no row was read, so only storedRows_ tells a new
    // format from a stored one.
    stored_ = Fields;
}

// Tells whether a save would change nothing. The row count must match too: a new format with eight
// fields equals its copy in stored_, but with 0 rows stored it still has to be written. Only the
// values that Save writes for an existing row are compared.
bool ImportFormat::MatchesStoredRows() const {
    if (storedRows_ != FieldCount() || stored_.size() != Fields.size()) return false;
    for (size_t i = 0; i < Fields.size(); ++i) {
        const ImpField& a = Fields[i];
        const ImpField& b = stored_[i];
        if (a.StartColumn != b.StartColumn || a.FieldLength != b.FieldLength || a.ColumnNumber != b.ColumnNumber ||
            a.FormatString != b.FormatString) {
            return false;
        }
    }
    return true;
}

// Writes one row for each field, without committing; Store does that. After a failure the
// remaining rows are still tried, but the result is false and the record of the stored layout
// stays as it was.
bool ImportFormat::Save() {
    bool saved = true;
    for (int i = 0; i < FieldCount(); ++i) {
        const ImpField& field = Fields[i];
        std::string where = FormatCondition(kind_, id_);
        DB_Query::AddCondition(where, "ColumnName", field.ColumnName);
        DB_Record row("ImportFormats", "*", where.c_str());
        row.Read();
        // Only a new row gets its keys and its FieldOrder, counted from 1; an existing row keeps
        // the order it has.
        if (!row.IsFound()) {
            row.SetString("ID", id_);
            row.SetString("DescriptionID", importkind::Code(kind_));
            row.SetString("ColumnName", field.ColumnName);
            row.SetShort("FieldOrder", static_cast<short>(i + 1));
        }
        row.SetShort("StartColumn", field.StartColumn);
        row.SetShort("FieldLength", field.FieldLength);
        row.SetString("FormatString", field.FormatString);
        row.SetShort("ColumnNumber", field.ColumnNumber);
        row.SetModified(true);
        // Save comes first in the expression so that an earlier failure does not skip this row.
        saved = row.Save() && saved;
    }
    if (saved) {
        stored_ = Fields;
        storedRows_ = FieldCount();
    }
    return saved;
}

bool ImportFormat::Store() {
    // A newly loaded format is already marked as modified by SetDefaultOptions, so the comparison
    // is what spares its rows from being written again.
    if (!Modified || MatchesStoredRows()) {
        Modified = false;
        return true;
    }
    // The rows written are kept as stored only once committed: the rollback takes them back, and the next store
    // must write them again rather than find them equal and report them stored.
    std::vector<ImpField> stored = stored_;
    const int storedRows = storedRows_;
    // Reached also when Save succeeds and the commit fails. Modified stays set on failure, so a
    // later call tries again.
    if (Save() && gDatabase.CommitWork()) {
        Modified = false;
        return true;
    }
    gDatabase.RollbackWork();
    stored_ = std::move(stored);
    storedRows_ = storedRows;
    ShowError("The import format '%s' could not be saved.", id_);
    return false;
}

// Removes the rows of this format without a commit call of its own. If the statement fails, the
// object is left untouched; after success the row count of 0 makes a format with fields differ
// from the table again.
bool ImportFormat::Delete() {
    DB_Query rows("ImportFormats", "*", FormatCondition(kind_, id_).c_str());
    rows.BuildDelete();
    if (!rows.RunStatement()) {
        return false;
    }
    for (int i = 0; i < FieldCount(); ++i) {
        SetDefaultValue(i);
    }
    storedRows_ = 0;
    return true;
}

// Chooses default, input format and greatest length by the column's name. Branches that set no
// default or format string leave the present one, so a field starts from what ImpField gives it. A
// name that is not listed gets length 10.
void ImportFormat::SetDefaultValue(int position) {
    ImpField* field = Field(position);
    if (!field) return;
    const std::string_view name = field->ColumnName;
    if (OneOf(name, {"Date", "StartDate", "FleetDate", "EndDate", "EffectiveDate", "LicEndDate"})) {
        field->DefaultValue = Today();
        field->FormatString = "MM/DD/YY";
        // Room for the ten characters that Today() writes, such as 2026/03/05; the 8 below
        // likewise fits " 1:07 pm" from Now().
        field->MaxLength = 10;
    } else if (OneOf(name, {"Time", "StartTime", "FleetTime", "EndTime"})) {
        field->DefaultValue = Now();
        field->FormatString = "HHMMAM";
        field->MaxLength = 8;
    } else if (OneOf(name, {"Volume", "Cost", "Toll", "PermitCost", "NonToll", "Non-Toll"})) {
        field->DefaultValue = "0";
        field->FormatString = "0";
        field->MaxLength = 10;
    } else if (OneOf(name, {"ValidReceipt", "Taxable", "TaxPaid", "Bulk"})) {
        // The choice goes by position, counted from 0, and not by name, so a change in FieldOrder
        // can give another column the system's default.
        field->DefaultValue = position == 15 ? gBulkFuelDefault : "Y";
        field->MaxLength = 1;
    } else if (name == "TripID") {
        field->DefaultValue = "FP-";
        field->MaxLength = 16;
    } else if (name == "VolumeUnits") {
        field->DefaultValue = gFuelUnitsDefault;
        field->MaxLength = 1;
    } else if (name == "OdometerRec") {
        field->DefaultValue = gDistUnitsDefault;
        field->MaxLength = 1;
    } else if (name == "Loaded") {
        field->DefaultValue = kind_ == 1 ? "Y" : "L";
        field->MaxLength = 1;
    } else if (name == "StopType") {
        field->DefaultValue = "A";
        field->MaxLength = 2;
    } else if (name == "UnitType") {
        field->DefaultValue = "Truck";
        field->MaxLength = 20;
    } else if (name == "UnitMake") {
        field->DefaultValue = "Other";
        field->MaxLength = 50;
    } else if (name == "FuelType") {
        field->DefaultValue = "Diesel";
        field->MaxLength = 15;
    } else if (OneOf(name, {"UnitID", "ID"})) {
        field->DefaultValue = FirstActiveUnit();
        field->MaxLength = 16;
    } else if (OneOf(name, {"Origin", "Destination", "City/Zip", "Vendor", "Highways"})) {
        field->MaxLength = 40;
    } else if (name == "Jurisdiction") {
        field->DefaultValue.clear();
        field->MaxLength = 2;
    } else if (OneOf(name, {"Invoice#", "Number", "TrailerNumber"})) {
        field->MaxLength = 16;
    } else if (OneOf(name, {"VehicleID", "SerialNumber"})) {
        field->MaxLength = 18;
    } else if (OneOf(name, {"FleetID", "TrailerType", "LicensePlate"})) {
        field->MaxLength = 20;
    } else if (OneOf(name, {"Driver", "Owner"})) {
        field->MaxLength = 50;
    } else if (name == "LicenseNumber") {
        field->MaxLength = 14;
    } else if (name == "Comments") {
        field->MaxLength = 80;
    } else if (name == "Age") {
        field->MaxLength = 1;
    } else {
        field->MaxLength = 10;
    }
}

// Sets the options that LoadFields does not read from the table.
void ImportFormat::SetDefaultOptions() {
    SameUnitOneTrip = MatchExistingTrips = StoreBadRecords = CityStateComma = true;
    RouteType = 'P';
    BordersOpen = true;
    // Without a running application the values set above stay: route type 'P' and open borders.
    if (const DV_Application* app = DV_Application::Instance()) {
        RouteType = app->Settings().defaultCostFormula;
        BordersOpen = app->Settings().defaultBordersOpen == 'Y';
    }
    Modified = true;
}

// Makes the next format built from the database read the settings again; formats that already
// exist keep the defaults they were given.
void ImportFormat::ResetSystemDefaults() {
    gFuelUnitsDefault.clear();
    gBulkFuelDefault.clear();
    gDistUnitsDefault.clear();
}

// True when at least one field has a column number and none has a fixed place. A single field with
// both start and length settles it as false, and so does a format that places nothing.
// CommaSeparated is not consulted.
bool ImportFormat::PlacesValuesOnly() const {
    bool values = false;
    for (const ImpField& field : Fields) {
        if (field.StartColumn != 0 && field.FieldLength != 0) return false;
        values = values || field.ColumnNumber != 0;
    }
    return values;
}
