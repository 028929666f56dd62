// One SQL statement over the program's connection: the clauses of a select, the statement text built from them or
// given directly, the prepared statement and its cursor, and the row storage (DataArea) into which rows are
// fetched and from which INSERT and UPDATE take their values. Fields are read and set by column name or position.
#pragma once

#include "foundation/db/DB_General.h"
#include "foundation/db/DataArea.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <string_view>

namespace platform::sql {
class Statement;
}

// An SQL string literal: the value in single quotes, every single quote inside it doubled. Every value that the
// program writes into a statement goes through this function.
std::string DBQuote(std::string_view value);

class DB_Query {
public:
    DB_Query();
    DB_Query(const char* table, const char* columns, const char* where = nullptr, const char* on = nullptr,
             const char* groupBy = nullptr, const char* orderBy = nullptr);
    virtual ~DB_Query();
    DB_Query(const DB_Query&) = delete;
    DB_Query& operator=(const DB_Query&) = delete;

    // The connection the statement runs on: gDatabase unless another is given (a second connection).
    void UseDatabase(DB_General& database) { db_ = &database; }
    long Id() const { return id_; }

    // Clauses; a null or empty text leaves the clause out of the built statement.
    void SetTable(std::string_view table) { table_ = table; }
    void SetColumns(std::string_view columns) { columns_ = columns; }
    void SetWhere(std::string_view where) { where_ = where; }
    void SetOn(std::string_view on) { on_ = on; }
    void SetGroupBy(std::string_view groupBy) { groupBy_ = groupBy; }
    void SetOrderBy(std::string_view orderBy) { orderBy_ = orderBy; }
    void SetTable(const char* table) { SetTable(OrEmpty(table)); }
    void SetColumns(const char* columns) { SetColumns(OrEmpty(columns)); }
    void SetWhere(const char* where) { SetWhere(OrEmpty(where)); }
    void SetOn(const char* on) { SetOn(OrEmpty(on)); }
    void SetGroupBy(const char* groupBy) { SetGroupBy(OrEmpty(groupBy)); }
    void SetOrderBy(const char* orderBy) { SetOrderBy(OrEmpty(orderBy)); }
    const std::string& GetTable() const { return table_; }
    const std::string& GetColumns() const { return columns_; }
    const std::string& GetWhere() const { return where_; }
    void SetStatement(std::string_view statement);
    void SetStatement(const char* statement) { SetStatement(OrEmpty(statement)); }
    const std::string& GetStatement() const { return statement_; }
    // 2 makes every field a string of at most 99 characters at the next describe; anything else each column's type.
    void SetFillMethod(short method);
    short GetFillMethod() const { return fillMethod_; }

    // Statement builders; each replaces the statement text and traces it at level 1.
    void BuildSelect();
    void BuildUpdate();  // "update T set A=?,B=? where ..." over the fields of the row storage
    void BuildInsert();  // "insert into T (A,B) values (?,?)"
    void BuildDelete();

    // Statement life; each returns true on success and reports engine errors (box and trace).
    bool Prepare();
    bool DropStatement();
    bool Declare();
    bool OpenTable();
    bool ExplainPlan();
    bool DescribeAlloc();
    // True with a row; false at the end of the rows (SQL code 100) or on an error.
    bool FetchNext();
    // As FetchNext, but the row is not copied into the row storage: until the next fetch or close, the getters
    // read it straight from the cursor and give what FetchNext would have stored (one copy of each value, for a
    // loop that takes every row's values once). Setting a field, running the statement or closing the cursor
    // copies the row into the storage first. At the end of the rows the storage holds what it held before.
    bool FetchRow();
    // True when the last FetchNext or FetchRow answered false because the fetch failed (reported as every
    // error), not because the rows were done: a loop over the rows checks it before it trusts what it summed.
    bool FetchFailed() const { return fetchFailed_; }
    bool CloseTable();
    // Runs the prepared statement with the fields as the values of its markers.
    bool Execute();
    // BuildSelect, Prepare, Declare, OpenTable, DescribeAlloc; the cursor stands before the first row.
    bool RunSelect();
    // Prepare of the current statement text, then Execute.
    bool RunStatement();
    bool AllocDataArea(int count);
    bool FillDataArea();
    void FreeDataArea();
    // Sets every field to its column's declared default (the table clause must be one table name).
    void DefaultRecord();

    // Structure of the row storage (Part of the field access; the name forms report an unknown name).
    int GetFieldCount() const;
    void GetFieldName(int position, std::string& out) const;
    int GetFieldIndex(std::string_view name) const;
    // The same without a report: -1 when the row storage has no such field (or none at all).
    int FindFieldIndex(std::string_view name) const;
    int GetFieldType(std::string_view name) const { return GetFieldType(GetFieldIndex(name)); }
    int GetFieldType(int position) const;
    int GetFieldLength(std::string_view name) const { return GetFieldLength(GetFieldIndex(name)); }
    int GetFieldLength(int position) const;
    bool CheckFieldType(short expected, int position) const;

    // NULL marks.
    bool IsNull(std::string_view name) const { return IsNull(GetFieldIndex(name)); }
    bool IsNull(int position) const;
    void SetNull(std::string_view name) { SetNull(GetFieldIndex(name)); }
    void SetNull(const char* name) {  // a null name: nothing
        if (name) SetNull(std::string_view(name));
    }
    void SetNull(int position);
    void ClearNull(int position);

    // Values; each returns the position (negative for an unknown column, and then does nothing).
    int GetString(std::string_view name, std::string& out) const { return GetString(GetFieldIndex(name), out); }
    int GetString(int position, std::string& out) const {
        if (const platform::sql::TextValue* v = RowText(position, DT_STRING); v && !area_->AllStrings()) {
            AssignText(out, GetStringText({v->data, v->size}));
            return position;
        }
        if (const DataField* f = StoredField(position, DT_STRING)) {
            AssignText(out, GetStringText(f->text));
            return position;
        }
        return StringValue(position, out);
    }
    int SetString(std::string_view name, std::string_view value) { return SetString(GetFieldIndex(name), value); }
    int SetString(int position, std::string_view value);
    int GetShort(std::string_view name, short& out) const { return GetShort(GetFieldIndex(name), out); }
    int GetShort(int position, short& out) const {
        if (const platform::sql::TextValue* v = RowText(position, DT_SMALLINT)) {
            out = static_cast<int16_t>(Whole(*v));
            return position;
        }
        if (const DataField* f = StoredField(position, DT_SMALLINT)) {
            out = f->number.i16;
            return position;
        }
        return ShortValue(position, out);
    }
    int SetShort(std::string_view name, short value) { return SetShort(GetFieldIndex(name), value); }
    int SetShort(int position, short value);
    int GetLong(std::string_view name, long& out) const { return GetLong(GetFieldIndex(name), out); }
    int GetLong(int position, long& out) const {
        if (const platform::sql::TextValue* v = RowText(position, DT_INT)) {
            out = static_cast<int32_t>(Whole(*v));
            return position;
        }
        if (const DataField* f = StoredField(position, DT_INT)) {
            out = f->number.i32;
            return position;
        }
        return LongValue(position, out);
    }
    int SetLong(std::string_view name, long value) { return SetLong(GetFieldIndex(name), value); }
    int SetLong(int position, long value);
    int GetFloat(std::string_view name, float& out) const { return GetFloat(GetFieldIndex(name), out); }
    int GetFloat(int position, float& out) const;
    int SetFloat(std::string_view name, float value) { return SetFloat(GetFieldIndex(name), value); }
    int SetFloat(int position, float value);
    int GetDouble(std::string_view name, double& out) const { return GetDouble(GetFieldIndex(name), out); }
    int GetDouble(int position, double& out) const {
        if (const platform::sql::TextValue* v = RowText(position, DT_DOUBLE)) {
            out = Real(*v);
            return position;
        }
        if (const DataField* f = StoredField(position, DT_DOUBLE)) {
            out = f->number.f64;
            return position;
        }
        return DoubleValue(position, out);
    }
    int SetDouble(std::string_view name, double value) { return SetDouble(GetFieldIndex(name), value); }
    int SetDouble(int position, double value);

    // Text builders; they write into the caller's string and do not touch the object.
    static void MakeName(std::string& out, std::string_view name, const char* qualifier = nullptr);
    static void AddName(std::string& list, std::string_view name, const char* qualifier = nullptr,
                        std::string_view separator = ", ");
    static void MakeCondition(std::string& out, std::string_view column, std::string_view value,
                              const char* table = nullptr, const char* table2 = nullptr,
                              std::string_view op = "=");
    static void MakeCondition(std::string& out, std::string_view column, char value, const char* table = nullptr,
                              const char* table2 = nullptr, std::string_view op = "=");
    static void MakeCondition(std::string& out, std::string_view column, long value, const char* table = nullptr,
                              const char* table2 = nullptr, std::string_view op = "=");
    static void MakeCondition(std::string& out, std::string_view column, int value, const char* table = nullptr,
                              const char* table2 = nullptr, std::string_view op = "=") {
        MakeCondition(out, column, static_cast<long>(value), table, table2, op);
    }
    static void MakeCondition(std::string& out, std::string_view column, const char* value,
                              const char* table = nullptr, const char* table2 = nullptr,
                              std::string_view op = "=") {
        MakeCondition(out, column, std::string_view(value ? value : ""), table, table2, op);
    }
    static void MakeCondition(std::string& out, std::string_view column, const std::string& value,
                              const char* table = nullptr, const char* table2 = nullptr,
                              std::string_view op = "=") {
        MakeCondition(out, column, std::string_view(value), table, table2, op);
    }
    template <typename Value>
    static void AddCondition(std::string& clause, std::string_view column, const Value& value,
                             const char* table = nullptr, const char* table2 = nullptr, std::string_view op = "=",
                             std::string_view conjunction = "and") {
        std::string term;
        MakeCondition(term, column, value, table, table2, op);
        AppendTerm(clause, term, conjunction);
    }
    static bool MakeBetween(std::string& out, std::string_view column, std::string_view low, std::string_view high,
                            const char* table = nullptr);
    // A null column, low or high value counts as empty: false, nothing written.
    static bool MakeBetween(std::string& out, const char* column, const char* low, const char* high,
                            const char* table = nullptr) {
        return column && low && high && MakeBetween(out, std::string_view(column), std::string_view(low),
                                                    std::string_view(high), table);
    }
    static bool MakeBetween(std::string& out, std::string_view column, long low, long high,
                            const char* table = nullptr);
    static bool AddBetween(std::string& clause, std::string_view column, std::string_view low,
                           std::string_view high, const char* table = nullptr, std::string_view conjunction = "and");
    static bool AddBetween(std::string& clause, const char* column, const char* low, const char* high,
                           const char* table = nullptr, std::string_view conjunction = "and") {
        return column && low && high &&
               AddBetween(clause, std::string_view(column), std::string_view(low), std::string_view(high), table,
                          conjunction);
    }
    static bool AddBetween(std::string& clause, std::string_view column, long low, long high,
                           const char* table = nullptr, std::string_view conjunction = "and");

protected:
    DataArea* Area() const { return area_.get(); }
    DB_General& Database() const { return *db_; }

private:
    static std::string_view OrEmpty(const char* text) { return text ? std::string_view(text) : std::string_view(); }
    static void AppendTerm(std::string& clause, const std::string& term, std::string_view conjunction);
    void Trace(int level, std::string_view text) const;
    // The cursor's next row: true with one; false at the end or on a failure (reported, FetchFailed).
    bool Advance(std::string_view trace);
    bool Connected();
    bool Stale() const { return stmt_ && generation_ != db_->Generation(); }
    DataField* Field(int position) const {
        return position < 0 || !area_ || position >= area_->Count() ? nullptr : &(*area_)[position];
    }
    // The current row is read from the cursor, not from the storage: a row of FetchRow, or of FetchNext held as
    // the engine's texts. Texts outlive a closed connection; an engine's own cursor does not.
    bool Direct() const { return direct_ && (texts_ || !Stale()); }
    // The current row is no longer read from the cursor (a fetch, the storage loaded, the statement or storage
    // gone); a row of FetchNext must have reached the storage first.
    void LeaveRow() {
        direct_ = stored_ = false;
        texts_ = nullptr;
    }
    // Takes the statement's current row as texts, when the engine gives them; false otherwise.
    bool HoldTexts();
    // The fetch loop's reads, inline in the caller: the value of a field of the given type in the current row when
    // it is held as the engine's texts (a server's row); null otherwise, and the getters take the general way. The
    // texts belong to the statement's result, which outlives a closed connection until the statement is dropped
    // or fetches again, and both end the row first.
    const platform::sql::TextValue* RowText(int position, short type) const {
        if (!texts_ || static_cast<unsigned>(position) >= static_cast<unsigned>(rowCount_) ||
            rowFields_[position].type != type)
            return nullptr;
        return &texts_[position];
    }
    // A field of the given type whose value the row storage holds (not a row read from the cursor); null otherwise.
    const DataField* StoredField(int position, short type) const {
        const DataField* f = direct_ ? nullptr : Field(position);
        return f && f->type == type ? f : nullptr;
    }
    static int64_t Whole(const platform::sql::TextValue& v) {
        int64_t whole = 0;
        if (v.data) std::from_chars(v.data, v.data + v.size, whole);
        return whole;
    }
    static double Real(const platform::sql::TextValue& v) {
        double real = 0;
        if (v.data) std::from_chars(v.data, v.data + v.size, real);
        return real;
    }
    // A text copied into the caller's string by the library's memcpy: kept out of line and out of the compiler's
    // analysis of its callers, because a copy whose length it sees bounded (cut at a limit) is inlined as a
    // string-move instruction whose start-up costs more than the copy of a short text.
    static void AssignText(std::string& out, std::string_view text);
    static constexpr size_t kGetStringLimit = 255;  // GetString's longest text, in characters
    // GetString's text: at most kGetStringLimit characters, as column widths count them; a longer text is cut at
    // the start of a character, never inside one.
    static std::string_view GetStringText(std::string_view text) {
        return text.size() <= kGetStringLimit ? text : LongGetStringText(text);
    }
    static std::string_view LongGetStringText(std::string_view text);
    // The getters' general way: the row storage or, reading from the cursor, one engine call per value.
    int StringValue(int position, std::string& out) const;
    int ShortValue(int position, short& out) const;
    int LongValue(int position, long& out) const;
    int DoubleValue(int position, double& out) const;
    // The field as the storage holds it or, reading from the cursor, a copy of it loaded from the cursor.
    const DataField* CurrentField(int position) const;
    // Straight from the cursor: the text of a string, date or integer field (false for the other types), a
    // whole number, a real number (0 for NULL).
    bool ReadText(const DataField& field, int position, std::string& out) const;
    std::string_view ReadString(int position) const;  // empty for NULL
    int64_t ReadWhole(int position) const;
    double ReadReal(int position) const;
    // Copies a row read from the cursor into the storage, before anything changes the fields or the cursor.
    void KeepRow();

    long id_;
    DB_General* db_;
    std::unique_ptr<DataArea> area_;
    bool cursorOpen_ = false;
    bool prepared_ = false;
    std::string statement_;
    std::string table_;
    std::string columns_;
    std::string where_;
    std::string on_;
    std::string groupBy_;
    std::string orderBy_;
    short fillMethod_ = FILL_SQLDA;
    long statementNumber_ = 0;
    std::string cursorName_;

    std::unique_ptr<platform::sql::Statement> stmt_;
    unsigned long generation_ = 0;
    bool lockRows_ = false;
    bool direct_ = false;
    bool stored_ = false;  // the direct row is FetchNext's: the storage takes it when nothing replaces it
    // The values of the row read from the cursor as the engine holds them, when it holds them as texts (a server),
    // with the fields they go to; null whenever the row is not read from the cursor.
    const platform::sql::TextValue* texts_ = nullptr;
    const DataField* rowFields_ = nullptr;
    int rowCount_ = 0;
    bool fetchFailed_ = false;
    mutable DataField copy_;  // CurrentField's copy
};
