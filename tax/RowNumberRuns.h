// Reads rows of a table in a file database by their row numbers, run after run of the table's stored order. The row
// numbers come from an index alone, which holds each row's number beside its key; each run of numbers close
// together is then read as one range of the table (a step into it and a walk along it) and the rows between them
// not asked for are passed over here, where fetching each row by its number steps into the table from its root once
// a row, a level deeper the larger the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::sql {
class Statement;
}

namespace tripreads {

// The row numbers the first column of `sql` gives (a select of "Table.rowid" that an index answers alone), sorted,
// each once. False when the statement fails (traced and reported as every database error is).
bool ReadRowNumbers(const std::string& sql, std::vector<std::int64_t>& rows);

// Gives `row` the row of `table` whose number is `rows[i]`, with i, for each i whose row meets `filter` (a
// condition over `table`'s columns; none when empty), in the order of `rows` (sorted; a number there twice is given
// twice). The statement's column 0 is the row number and `columns` (a list of `table`'s columns) follow it. A run of
// numbers is read as one range when the rows between its first and last are at most twice as many as it names (and
// a few). False when a statement fails.
bool ReadByRowNumbers(const std::vector<std::int64_t>& rows, const std::string& table, const std::string& columns,
                      const std::string& filter,
                      const std::function<void(std::size_t, const platform::sql::Statement&)>& row);

// The two together: the rows of `table` that meet `term` (a condition over `table` alone that an index answers
// with the row numbers), given to `row` in the table's stored order as ReadByRowNumbers gives them.
bool ReadRowsWhere(const std::string& table, const std::string& term, const std::string& columns,
                   const std::string& filter, const std::function<void(const platform::sql::Statement&)>& row);

} // namespace tripreads
