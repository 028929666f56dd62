// The unit importer (kind 5, "Unit/Equipment(*.unt)"): every line describes one truck. A new unit is inserted
// with the line's values and the columns' defaults; an existing unit is updated in the columns the line gives and
// keeps every other column (comments among them) and its active or retired state. With a fleet field, the unit's
// fleet from the assignment date on is kept in UnitHistory (AssignUnitToFleet); without one, the import only adds
// new units.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "import/DV_Import.h"
#include "import/UNTStatusClass.h"
#include "import/UnitRecord.h"

namespace platform::sql {
class Statement;
}

using UNTStatusClass = NoTripsStatusClass<UnitRecord>;

class DV_ImportUnit : public DV_Import<UnitRecord, UNTStatusClass> {
public:
    DV_ImportUnit(ImportProgress& dialog, std::string inputPath, bool runAllowed, const ImportContext* context,
                  const ImportFormat& format);
    ~DV_ImportUnit() override;

    bool ParseLine(const std::string& line, UnitRecord& record) override;
    std::uint32_t StatusWord(int word) const { return status_[static_cast<size_t>(word)]; }

protected:
    bool StoreRecord(UnitRecord& record) override;
    bool AmountIsFuel(const UnitRecord&) override { return false; }
    double Amount(const UnitRecord&) override { return 0.0; }
    void LogBadRecord(std::ostream& report, long lineNumber, const std::string& line,
                      const UnitRecord& record) override;
    void LogGoodRecord(std::ostream& report, long lineNumber, const std::string& line,
                       const UnitRecord& record) override;
    bool Prepare() override;

    virtual void ClearRecord(UnitRecord& record);
    virtual bool FleetExists(const std::string& fleet);
    virtual bool WriteUnit(UnitRecord& record);
    virtual bool IsFatalError() const;

private:
    // A question of one value asked for every line, by a statement prepared at its first line and kept for the
    // whole file: one exchange with the database a line, not a statement made and parsed anew.
    struct Question {
        std::unique_ptr<platform::sql::Statement> statement;
        bool failed = false;  // could not be prepared: asked by a select of its own for the rest of the file
    };
    // The first column of the row the question finds: "" for no row, else "=" and the column's text (NULL reads
    // as ""); nothing when the engine could not answer.
    static std::optional<std::string> AskOne(Question& question, const char* sql, const std::string& value);

    // The unit's row: "" none, else its ActiveUnit ("N" retired).
    std::string FindUnit(const std::string& id);
    void SetColumns(DB_Query& row, const UnitRecord& record, bool all);

    // The unit types, makes or fuel types a line may name: the entries' texts upper-cased, each followed by one
    // blank (a value passes when it is part of this text), and each entry's stored value with the texts that name
    // it (a fuel type by its abbreviation or its name).
    struct NameList {
        struct Entry {
            std::string stored;
            std::vector<std::string> names;  // upper-cased
        };
        std::string text;
        std::vector<Entry> entries;
    };
    static NameList ReadNames(const char* table, const char* columns, int storedColumn);
    // The stored value of the entry a text names: the one it equals in any case, else the only one it is part of;
    // nothing when it names none or several.
    static std::optional<std::string> Resolve(const NameList& list, const std::string& text);

    NameList unitTypes_, unitMakes_, fuelTypes_;
    DB_Record units_{"Units", "*"};
    Question findUnit_, findFleet_;
};
