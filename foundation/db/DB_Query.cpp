// Statement life of DB_Query: building, preparing, opening, fetching, executing and closing.
#include "foundation/db/DB_Query.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "platform/sql/DateText.h"

#include <algorithm>
#include <cstdlib>

using platform::sql::code::kNotConnected;

namespace {

// The first date or timestamp field bound to a marker whose text names no moment ("02/30/2004",
// "4/31/2004 10:30:99"), or none.
// An engine stores only dates and times that exist; SQLite, which keeps them as text, would keep such a text as
// it is, so the statement must not run on either engine.
const DataField* UnstorableMoment(const DataArea& area, int markers) {
    for (int i = 0; i < std::min(area.Count(), markers); ++i) {
        const DataField& f = area[i];
        // A time column alone holds no day to check: the engines judge it.
        const bool moment = f.type == DT_DATE || f.type == DT_TIMESTAMP;
        if (moment && f.indicator >= 0 && !f.text.empty() && !platform::sql::NormalizeDateTime(f.text)) return &f;
    }
    return nullptr;
}

}  // namespace

DB_Query::DB_Query() : id_(DBNextInstanceId()), db_(&gDatabase) {
    DBTrace(2, id_, " ", "New instance of DB_Query class created with no arguments");
}

DB_Query::DB_Query(const char* table, const char* columns, const char* where, const char* on, const char* groupBy,
                   const char* orderBy)
    : id_(DBNextInstanceId()), db_(&gDatabase) {
    table_ = table ? table : "";
    columns_ = columns ? columns : "";
    where_ = where ? where : "";
    on_ = on ? on : "";
    groupBy_ = groupBy ? groupBy : "";
    orderBy_ = orderBy ? orderBy : "";
    DBTrace(2, id_, " ", "New instance of DB_Query class created with arguments");
}

DB_Query::~DB_Query() {
    CloseTable();
    FreeDataArea();
    DBTrace(2, id_, " ", "Instance of DB_Query class destroyed");
}

void DB_Query::Trace(int level, std::string_view text) const { DBTrace(level, id_, " ", text); }

void DB_Query::SetStatement(std::string_view statement) {
    statement_ = statement;
    Trace(1, statement_);
}

void DB_Query::SetFillMethod(short method) {
    short wanted = method == FILL_S_SQLDA ? FILL_S_SQLDA : FILL_SQLDA;
    if (wanted == fillMethod_) return;
    fillMethod_ = wanted;
    Trace(2, wanted == FILL_SQLDA ? "Setting fill method to FILL_SQLDA" : "Setting fill method to FILL_S_SQLDA");
}

void DB_Query::BuildSelect() {
    std::string s = "select ";
    s += db_->Dialect().NameExpressions(columns_);
    s += " from ";
    s += table_;
    if (!on_.empty()) s += " on " + on_;
    if (!where_.empty()) s += " where " + where_;
    if (!groupBy_.empty()) s += " group by " + groupBy_;
    if (!orderBy_.empty()) s += " order by " + orderBy_;
    // At isolation 2 the rows read are held; a grouped or computed select holds nothing of its own.
    if (db_->Isolation() == 2 && groupBy_.empty() && columns_.find('(') == std::string::npos &&
        columns_.find("distinct") == std::string::npos && columns_.find("DISTINCT") == std::string::npos) {
        s += db_->Dialect().LockClause();
    }
    statement_ = std::move(s);
    Trace(1, statement_);
}

void DB_Query::BuildUpdate() {
    std::string s = "update " + table_ + " set ";
    for (int i = 0; area_ && i < area_->Count(); ++i) {
        if (i) s += ',';
        s += (*area_)[i].name + "=?";
    }
    if (!where_.empty()) s += " where " + where_;
    statement_ = std::move(s);
    Trace(1, statement_);
}

void DB_Query::BuildInsert() {
    std::string names, markers;
    for (int i = 0; area_ && i < area_->Count(); ++i) {
        if (i) names += ',', markers += ',';
        names += (*area_)[i].name;
        markers += '?';
    }
    statement_ = "insert into " + table_ + " (" + names + ") values (" + markers + ")";
    Trace(1, statement_);
}

void DB_Query::BuildDelete() {
    statement_ = "delete from " + table_;
    if (!where_.empty()) statement_ += " where " + where_;
    Trace(1, statement_);
}

bool DB_Query::Connected() {
    if (Stale()) {  // prepared on a connection that has since been closed
        KeepRow();  // a row held as texts outlives the connection
        stmt_.reset();
        prepared_ = cursorOpen_ = false;
    }
    if (db_->IsOpen()) return true;
    DBCheck(id_, {kNotConnected, "Not connected to a database"});
    return false;
}

bool DB_Query::Prepare() {
    if (!Connected()) return false;
    if (prepared_) DropStatement();
    std::unique_ptr<platform::sql::Statement> stmt;
    if (!DBCheck(id_, db_->Connection()->Prepare(statement_, stmt))) return false;
    stmt_ = std::move(stmt);
    generation_ = db_->Generation();
    prepared_ = true;
    statementNumber_ = db_->NextStatementNumber();
    Trace(2, "Prepare()");
    Trace(2, "StatementID=" + std::to_string(statementNumber_));
    return true;
}

bool DB_Query::DropStatement() {
    if (!prepared_) return true;
    KeepRow();
    stmt_.reset();
    prepared_ = false;
    cursorOpen_ = false;
    DBSetSqlResult({});
    Trace(2, "DropStatement()");
    Trace(2, "StatementID=" + std::to_string(statementNumber_));
    return true;
}

bool DB_Query::Declare() {
    if (!prepared_) return DBCheck(id_, {platform::sql::code::kGeneric, "Cursor declared without a prepared statement"});
    cursorName_ = "Cursor" + std::to_string(id_);
    DBSetSqlResult({});
    Trace(2, "Declare()");
    Trace(2, cursorName_);
    return true;
}

bool DB_Query::OpenTable() {
    if (!Connected()) return false;
    if (!prepared_) return DBCheck(id_, {platform::sql::code::kGeneric, "Cursor opened without a prepared statement"});
    KeepRow();
    lockRows_ = db_->Isolation() == 2;
    if (!DBCheck(id_, stmt_->Open(lockRows_))) return false;
    cursorOpen_ = true;
    ExplainPlan();
    DBSetSqlResult({});
    Trace(2, "OpenTable()");
    return true;
}

bool DB_Query::ExplainPlan() {
    // The plan is only ever written to the trace, so it is asked for only when the trace would take it.
    if (!cursorOpen_ || DBMessageLevel() < 2) return true;
    std::string plan = stmt_->Plan();
    DBTrace(2, id_, " Explain plan: ", plan.substr(0, 1023));
    return true;
}

bool DB_Query::AllocDataArea(int count) {
    FreeDataArea();
    area_ = std::make_unique<DataArea>(std::vector<platform::sql::ColumnDesc>(count < 0 ? 0 : count), fillMethod_);
    return true;
}

bool DB_Query::FillDataArea() { return area_ != nullptr; }

void DB_Query::FreeDataArea() {
    LeaveRow();
    if (!area_) return;
    area_.reset();
    Trace(2, "FreeDataArea()");
}

bool DB_Query::DescribeAlloc() {
    if (!prepared_) return DBCheck(id_, {platform::sql::code::kGeneric, "Describe without a prepared statement"});
    FreeDataArea();
    area_ = std::make_unique<DataArea>(stmt_->Columns(), fillMethod_);
    DBSetSqlResult({});
    Trace(2, "DescribeAlloc()");
    return true;
}

bool DB_Query::Advance(std::string_view trace) {
    if (!cursorOpen_ || Stale()) {
        fetchFailed_ = true;
        DBCheck(id_, {platform::sql::code::kGeneric, "Fetch from a cursor that is not open"});
        return false;
    }
    const platform::sql::Result r = stmt_->Fetch();
    // A failed fetch (also one a test injects) is told apart from the end of the rows.
    const bool checked = DBCheck(id_, r);
    fetchFailed_ = r.IsError() || !checked;
    if (DBMessageLevel() >= 2) Trace(2, trace);
    return checked && DBSqlCode() == 0;
}

bool DB_Query::FetchNext() {
    // A row this function left as the engine's texts goes to the storage only when no row replaces it there: at the
    // end of the rows, on a failed fetch, or before anything else uses the storage (KeepRow). The texts stay the
    // statement's until it gives another row.
    const platform::sql::TextValue* last = direct_ && stored_ ? texts_ : nullptr;
    LeaveRow();
    const bool row = Advance("FetchNext()");
    if (!area_) return row;
    if (!row) {
        if (last) area_->LoadTexts(last);
        return false;
    }
    // Expressions take their type from their first value, which only the storage keeps.
    if (area_->Unsettled() || !HoldTexts()) {
        area_->Load(*stmt_);
        return true;
    }
    direct_ = stored_ = true;
    return true;
}

bool DB_Query::FetchRow() {
    if (direct_ && stored_) KeepRow();  // FetchNext's row reaches the storage before this one passes it by
    LeaveRow();
    if (!area_ || area_->Unsettled()) return FetchNext();
    direct_ = Advance("FetchRow()");
    if (direct_) HoldTexts();
    return direct_;
}

bool DB_Query::HoldTexts() {
    texts_ = stmt_->RowTexts();
    if (!texts_) return false;
    rowFields_ = area_->Count() > 0 ? &(*area_)[0] : nullptr;
    rowCount_ = area_->Count();
    return true;
}

void DB_Query::KeepRow() {
    if (!direct_) return;
    const platform::sql::TextValue* texts = texts_;
    LeaveRow();
    if (!area_) return;
    if (texts) area_->LoadTexts(texts);
    else if (stmt_ && !Stale()) area_->Load(*stmt_);
}

bool DB_Query::CloseTable() {
    KeepRow();
    if (cursorOpen_) {
        if (!Stale()) stmt_->Close();
        cursorOpen_ = false;
        DBSetSqlResult({});
        Trace(2, "CloseTable()");
    }
    return DropStatement();
}

bool DB_Query::Execute() {
    if (!Connected()) return false;
    if (!prepared_) return DBCheck(id_, {platform::sql::code::kGeneric, "Execute without a prepared statement"});
    KeepRow();
    if (const DataField* bad = area_ ? UnstorableMoment(*area_, stmt_->ParamCount()) : nullptr) {
        return DBCheck(id_, {platform::sql::code::kConversion, "invalid date or time: \"" + bad->text + "\""});
    }
    if (area_) area_->Bind(*stmt_);
    if (!DBCheck(id_, stmt_->Execute())) return false;
    Trace(2, "Execute()");
    return true;
}

bool DB_Query::RunSelect() {
    BuildSelect();
    return Prepare() && Declare() && OpenTable() && DescribeAlloc();
}

bool DB_Query::RunStatement() { return Prepare() && Execute(); }

void DB_Query::DefaultRecord() {
    if (!area_) {
        DBReportError(id_, "Cannot default record because DataArea has not been allocated");
        return;
    }
    if (!Connected()) return;
    std::vector<platform::sql::ColumnDefault> columns;
    if (!DBCheck(id_, db_->Connection()->ColumnDefaults(table_, columns))) return;
    for (const platform::sql::ColumnDefault& column : columns) {
        std::string name = column.name;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        // A row that selects some of the table's columns takes the defaults of those alone.
        const int i = FindFieldIndex(name);
        if (i < 0) continue;
        DataField& f = (*area_)[i];
        const std::string text = column.value.value_or("");
        std::string digits;
        for (char c : text) {
            if (c != ',') digits += c;
        }
        switch (f.type) {
        case DT_STRING:
        case DT_DATE: SetString(i, text); break;
        case DT_DOUBLE:
        case DT_DECIMAL: SetDouble(i, std::strtod(digits.c_str(), nullptr)); break;
        case DT_FLOAT: SetFloat(i, static_cast<float>(std::strtod(digits.c_str(), nullptr))); break;
        case DT_INT: SetLong(i, std::strtol(text.c_str(), nullptr, 10)); break;
        case DT_SMALLINT: SetShort(i, static_cast<short>(std::strtol(text.c_str(), nullptr, 10))); break;
        default: break;
        }
    }
    Trace(2, "DefaultRecord()");
}
