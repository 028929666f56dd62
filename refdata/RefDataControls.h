// Loading the data-bound controls of the reference-data dialogs: list-only combo boxes that keep a stored value
// missing from their list, and lists filled from one column of a table.
#pragma once

#include <optional>
#include <string>
#include <vector>

class DB_ComboBox;
namespace platform {
class ComboBox;
}

namespace refdata {

// Shows the field; a value that the list lacks is added first, so that storing never blanks it.
void LoadCombo(DB_ComboBox* combo);
// Every value of one text column of a table, in the order of `orderBy` (none: the table's order).
std::vector<std::string> ReadColumn(const char* table, const char* column, const char* where = nullptr,
                                    const char* orderBy = nullptr);
// Empties the combo box and adds the values, sorted first when asked.
void FillCombo(platform::ComboBox* combo, std::vector<std::string> values, bool sorted);
// Whether a row of the table holds the value in the column; nothing when the rows cannot be read (the database
// layer has told why).
std::optional<bool> ValueInUse(const char* table, const char* column, const std::string& value);
// The jurisdiction codes that lists offer: every code but the old "PQ" and "NF", in code order.
std::vector<std::string> OfferedJurisdictions();

} // namespace refdata
