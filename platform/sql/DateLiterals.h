// Date texts written into the SQL text itself ("StartDate = '01/05/2004 8:00 am'"): an engine that keeps dates as
// text (SQLite) compares them letter by letter, so every date literal that is compared with, assigned to or
// inserted into a date or timestamp column is rewritten into the stored form before the statement is prepared.
#pragma once

#include "platform/sql/Engine.h"

#include <functional>
#include <string>
#include <string_view>

namespace platform::sql {

// The declared kind of a column by its name (without table qualifier, any case): Date, Timestamp, or anything
// else for a column that holds no dates.
using ColumnKindOf = std::function<ColumnKind(std::string_view column)>;

// The statement with each quoted literal that is a date text (NormalizeDateTime) written in the stored form when
// it stands where a date or timestamp column takes it: on either side of a comparison (=, ==, <>, !=, <, <=, >,
// >=), in BETWEEN ... AND ..., in an IN list, in SET col = ..., or in the VALUES of an INSERT with a column list; a script may hold several statements.
// Date columns take the date alone, as an engine with a date type keeps it. Other literals, comments and quoted
// names stay as they are; kindOf is asked only when the statement has a date literal.
std::string NormalizeDateLiterals(std::string_view sql, const ColumnKindOf& kindOf);

}  // namespace platform::sql
