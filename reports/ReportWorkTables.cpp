#include "reports/ReportWorkTables.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/db/DB_WorkTables.h"

#include <string>
#include <string_view>
#include <vector>

bool PrepareReportWorkTables(DB_General& db) {
    std::vector<std::string_view> definitions;
    for (int i = 0; i < kReportWorkTableCount; ++i) definitions.emplace_back(kReportWorkTables[i].createTable);
    return DBPrepareWorkTables(db, definitions);
}

bool EmptyReportWorkTable(const char* table, DB_General& db) {
    if (!PrepareReportWorkTables(db)) return false;
    DB_Query query(table, "*");
    query.UseDatabase(db);
    query.BuildDelete();
    return query.RunStatement();
}
