// Text builders of DB_Query: qualified names, WHERE conditions and BETWEEN ranges with quoted values.
#include "foundation/db/DB_Query.h"

#include "platform/sql/DateText.h"

#include <cctype>

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool IsOrdering(std::string_view op) {
    op = Trim(op);
    return op == "<" || op == ">" || op == "<=" || op == ">=";
}

// Whether a column (or an expression over one) holds dates: every date and timestamp column of the schema has
// "Date" in its name, and no text column that holds date-like values does. A text column's value is compared as
// the text it is, whatever it looks like (the trip number "04-01-05" is no date).
bool NamesDate(std::string_view column) {
    for (size_t i = 0; i + 4 <= column.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(column[i])) == 'd' &&
            std::tolower(static_cast<unsigned char>(column[i + 1])) == 'a' &&
            std::tolower(static_cast<unsigned char>(column[i + 2])) == 't' &&
            std::tolower(static_cast<unsigned char>(column[i + 3])) == 'e') {
            return true;
        }
    }
    return false;
}

// A date or time value compared by order is written in the engines' stored form, so that the comparison goes by
// date and not by the letters of the text ("01/05/2004" < "12/01/2003" as text).
std::string Literal(std::string_view value, bool mayBeDate) {
    if (mayBeDate && (value.find('/') != std::string_view::npos || value.find('-') != std::string_view::npos)) {
        if (auto stored = platform::sql::NormalizeDateTime(value)) return DBQuote(*stored);
    }
    return DBQuote(value);
}

}  // namespace

std::string DBQuote(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    out += '\'';
    for (char c : value) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

void DB_Query::MakeName(std::string& out, std::string_view name, const char* qualifier) {
    out.clear();
    if (qualifier) {
        out += qualifier;
        out += '.';
    }
    out += name;
}

void DB_Query::AddName(std::string& list, std::string_view name, const char* qualifier, std::string_view separator) {
    if (!list.empty()) list += separator;
    std::string item;
    MakeName(item, name, qualifier);
    list += item;
}

void DB_Query::MakeCondition(std::string& out, std::string_view column, std::string_view value, const char* table,
                             const char* table2, std::string_view op) {
    MakeName(out, column, table);
    out += op;
    if (table2) {
        out += table2;
        out += '.';
        out += value;
    } else {
        out += Literal(value, IsOrdering(op) && NamesDate(column));
    }
}

void DB_Query::MakeCondition(std::string& out, std::string_view column, char value, const char* table,
                             const char* table2, std::string_view op) {
    MakeCondition(out, column, std::string_view(&value, 1), table, table2, op);
}

void DB_Query::MakeCondition(std::string& out, std::string_view column, long value, const char* table,
                             const char* table2, std::string_view op) {
    MakeCondition(out, column, std::string_view(std::to_string(value)), table, table2, op);
}

void DB_Query::AppendTerm(std::string& clause, const std::string& term, std::string_view conjunction) {
    // The conjunction goes in as given, between two blanks: callers that pass " and " get doubled blanks, which
    // change nothing in the statement.
    if (!clause.empty()) {
        clause += ' ';
        clause += conjunction;
        clause += ' ';
    }
    clause += term;
}

bool DB_Query::MakeBetween(std::string& out, std::string_view column, std::string_view low, std::string_view high,
                           const char* table) {
    if (column.empty() || low.empty() || high.empty()) return false;
    MakeName(out, column, table);
    out += " BETWEEN ";
    const bool dates = NamesDate(column);
    out += Literal(low, dates);
    out += " AND ";
    out += Literal(high, dates);
    return true;
}

bool DB_Query::MakeBetween(std::string& out, std::string_view column, long low, long high, const char* table) {
    return MakeBetween(out, column, std::to_string(low), std::to_string(high), table);
}

bool DB_Query::AddBetween(std::string& clause, std::string_view column, std::string_view low, std::string_view high,
                          const char* table, std::string_view conjunction) {
    if (conjunction.empty()) return false;
    std::string term;
    if (!MakeBetween(term, column, low, high, table)) return false;
    AppendTerm(clause, term, conjunction);
    return true;
}

bool DB_Query::AddBetween(std::string& clause, std::string_view column, long low, long high, const char* table,
                          std::string_view conjunction) {
    return AddBetween(clause, column, std::to_string(low), std::to_string(high), table, conjunction);
}
