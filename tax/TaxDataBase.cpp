#include "tax/TaxDataBase.h"

#include "foundation/db/DB_General.h"
#include "foundation/util/DateText.h"
#include "platform/sql/DateText.h"
#include "tax/TaxPeriod.h"

#include <cassert>
#include <cctype>

namespace {

bool IsPlainName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

// The largest value of one column of the rate table under a condition; false for no row or NULL, and also (with
// `failed` set) when the read failed.
bool MaxOf(DB_General& db, const std::string& table, const char* column, const std::string& where, long& out,
           bool* failed) {
    DB_Query query(table.c_str(), ("MAX(" + table + "." + column + ")").c_str(), where.c_str());
    query.UseDatabase(db);
    if (!query.RunSelect() || !query.FetchNext()) {
        if (failed) *failed = true;  // a select without GROUP BY always has its one row
        return false;
    }
    if (query.IsNull(0)) return false;
    double value = 0;  // an expression's type differs between the engines: read it as a number of any kind
    query.GetDouble(0, value);
    out = static_cast<long>(value);
    return true;
}

}  // namespace

bool FindRatePeriod(DB_General& db, std::string_view rateTable, std::string_view jurisdiction, int& year,
                    short& quarter, bool* failed) {
    if (failed) *failed = false;
    assert(IsPlainName(rateTable));
    if (!IsPlainName(rateTable)) return false;
    const std::string table(rateTable);
    auto base = [&] {
        std::string where;
        if (!jurisdiction.empty()) DB_Query::AddCondition(where, "Jurisdiction", jurisdiction);
        return where;
    };
    long foundYear = year, foundQuarter = 0;
    std::string where = base();
    bool found = false;
    if (year != 1900) {
        // A quarter of the period's own year at or before it; else the last quarter of an earlier year (rates
        // already entered for a later quarter of the year do not hide them).
        DB_Query::AddCondition(where, "Year", static_cast<long>(year));
        DB_Query::AddCondition(where, "Quarter", static_cast<long>(quarter), nullptr, nullptr, "<=");
        found = MaxOf(db, table, "Quarter", where, foundQuarter, failed);
        if (failed && *failed) return false;
        where = base();
        if (!found) DB_Query::AddCondition(where, "Year", static_cast<long>(year), nullptr, nullptr, "<");
    }
    if (!found) {
        if (!MaxOf(db, table, "Year", where, foundYear, failed)) return false;
        where = base();
        DB_Query::AddCondition(where, "Year", foundYear);
        if (!MaxOf(db, table, "Quarter", where, foundQuarter, failed)) return false;
    }
    year = static_cast<int>(foundYear);
    quarter = static_cast<short>(foundQuarter);
    return true;
}

TaxDataBase::TaxDataBase(const std::string& jurisdiction, std::string_view periodStart, std::string_view periodEnd,
                         std::string_view rateTable, const std::string& fleetRestriction,
                         const std::string& unitRestriction, bool checkRates, DB_General& db)
    : jurisdiction_(jurisdiction),
      fleetRestriction_(fleetRestriction),
      unitRestriction_(unitRestriction),
      periodStart_(periodStart),
      periodEnd_(periodEnd),
      db_(db) {
    work_.UseDatabase(db_);
    // The end bound read as the database reads it, so that "3/31/2026" gives 2026 as "2026-03-31" does.
    const std::string end = platform::sql::NormalizeDateTime(periodEnd_).value_or(periodEnd_);
    rateYear_ = YearOfDate(end);
    rateQuarter_ = static_cast<short>(QuarterOfDate(end));
    bool failed = false;
    if (checkRates && !::FindRatePeriod(db_, rateTable, jurisdiction_, rateYear_, rateQuarter_, &failed)) {
        if (failed) throw xmsg(FailureText("Unable to select rates"));
        throw xmsg(FailureText("No tax rates for selected period"));
    }
}

std::string TaxDataBase::FailureText(std::string text) const {
    if (!jurisdiction_.empty()) text += " for " + jurisdiction_;
    return text;
}

TaxDataBase::~TaxDataBase() = default;

bool TaxDataBase::FindRatePeriod(std::string_view rateTable) {
    return ::FindRatePeriod(db_, rateTable, jurisdiction_, rateYear_, rateQuarter_);
}

std::string TaxDataBase::InPeriod(const char* table, std::string_view column) const {
    return PeriodCondition(std::string(table) + "." + std::string(column), periodStart_, periodEnd_);
}

bool TaxDataBase::Run(const std::string& statement) {
    work_.SetStatement(statement);
    return work_.RunStatement();
}
