#include "tax/TaxWorkTables.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"

#include <string>
#include <string_view>

bool PrepareTaxWorkTables(DB_General& db) {
    for (int i = 0; i < kTaxWorkTableCount; ++i) {
        std::string_view definition = kTaxWorkTables[i].createTable;
        constexpr std::string_view kCreate = "create table ";
        if (definition.substr(0, kCreate.size()) != kCreate) return false;
        // Both engines take this form; a temporary table lives as long as the connection and hides the
        // permanent table of the same name from it.
        std::string statement = "create temporary table if not exists " + std::string(definition.substr(kCreate.size()));
        DB_Query query;
        query.UseDatabase(db);
        query.SetStatement(statement);
        if (!query.RunStatement()) return false;
    }
    return true;
}

bool EmptyTaxWorkTable(const char* table, DB_General& db) {
    for (int i = 0; i < kTaxWorkTableCount; ++i) {
        if (std::string_view(kTaxWorkTables[i].name) != table) continue;
        DB_Query query;
        query.UseDatabase(db);
        query.SetStatement(std::string("delete from ") + table);
        return query.RunStatement();
    }
    return false;
}
