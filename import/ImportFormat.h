// An import format in memory: the fields of its kind in their fixed order with their positions, formats, default
// values and length limits, and the import options (four switches, the route type, the borders-open flag). The
// positions are stored in ImportFormats (one row per kind, format and field); the options and default values live
// only in this object.
#pragma once

#include <string>
#include <vector>

#include "import/ImpField.h"

class ImportFormat {
public:
    // Loads the format `id` of the kind: the kind's field list (every ColumnName stored for the kind, in
    // FieldOrder), the defaults of every field, the stored positions of this format, and the default options. A
    // format without rows has every position 0. The object starts modified (it may differ from the table).
    ImportFormat(std::string id, int kind);
    // A format of the kind with no fields and the default options, built without the database (fields are then
    // given by the caller).
    static ImportFormat Detached(int kind = 1, std::string id = "Default");
    // Copies ID, kind, fields and options; the copy is not modified, and CommaSeparated is not copied.
    ImportFormat(const ImportFormat& other);
    ImportFormat& operator=(const ImportFormat& other);
    // Writes nothing: the owner stores a modified format at its own boundary (Store).
    ~ImportFormat() = default;

    const std::string& ID() const { return id_; }
    int Kind() const { return kind_; }

    std::vector<ImpField> Fields;
    bool CommaSeparated = false;
    bool SameUnitOneTrip = true;
    bool MatchExistingTrips = true;
    bool StoreBadRecords = true;
    bool CityStateComma = true;
    char RouteType = 'P';
    bool BordersOpen = true;
    bool Modified = true;

    int FieldCount() const { return static_cast<int>(Fields.size()); }
    // The field at a position, or null outside the list.
    const ImpField* Field(int position) const {
        return position >= 0 && position < FieldCount() ? &Fields[static_cast<size_t>(position)] : nullptr;
    }
    ImpField* Field(int position) {
        return position >= 0 && position < FieldCount() ? &Fields[static_cast<size_t>(position)] : nullptr;
    }

    // Whether the field is specified: comma-separated, its ColumnNumber is not 0; fixed columns, its StartColumn
    // and FieldLength are both not 0. False for a position outside the list.
    bool IsMapped(int position) const;
    // Whether the format places fields only as comma-separated values: some field has a column number and none
    // has fixed columns (how the state-mileage kind, whose files are read by fixed columns, knows a format made for
    // comma-separated files).
    bool PlacesValuesOnly() const;
    // The default value of a field ("" outside the list).
    std::string DefaultValue(int position) const;

    // Writes every field's row (update or insert); no commit. False when a row could not be written (the database
    // layer has reported it).
    [[nodiscard]] bool Save();
    // Whether the rows of ImportFormats hold this format's fields as they are now.
    bool MatchesStoredRows() const;
    // When modified and different from its rows: Save, then commit; a failure is rolled back and reported to the
    // user. Clears Modified when stored. True when nothing needed storing or it was stored.
    [[nodiscard]] bool Store();
    // Takes the fields, options and defaults of an earlier copy of this format back (not CommaSeparated). The rows
    // as stored now stay what the format compares with, so a format whose stored positions differ from the copy's
    // is modified, and the next Store writes the copy's positions back.
    void TakeBack(const ImportFormat& earlier);
    // Deletes the format's rows (no commit) and resets every field's default; true when the statement ran.
    bool Delete();
    // Sets DefaultValue, FormatString and MaxLength of the field from its ColumnName.
    void SetDefaultValue(int position);
    // The option defaults: the four switches on, the route type and borders flag of the program's settings.
    void SetDefaultOptions();

    // The process-wide system defaults read from SystemSettings (fuel units, bulk fuel, distance units); emptied
    // at each Tools > Import Data... (and by tests) so that the next format reads them again.
    static void ResetSystemDefaults();

private:
    struct NoDatabase {};
    ImportFormat(NoDatabase, std::string id, int kind) : id_(std::move(id)), kind_(kind) { SetDefaultOptions(); }
    void LoadColumns();
    void LoadFields();

    std::string id_;
    int kind_ = 0;
    // The fields as the table held them when they were last loaded or saved.
    std::vector<ImpField> stored_;
    int storedRows_ = 0;
};
