// The SQL differences between the engines: markers, expression names, the lock clause and catalogue defaults.
#include "platform/sql/Dialect.h"

#include <gtest/gtest.h>

using namespace platform::sql;

namespace {

TEST(Dialect, MarkersAreNumberedOutsideQuotesOnPostgres) {
    Dialect pg(EngineKind::PostgreSQL), lite(EngineKind::SQLite);
    int count = 0;
    EXPECT_EQ(pg.Markers("update T set A=?,B=? where C='?' and \"D?\"=?", &count),
              "update T set A=$1,B=$2 where C='?' and \"D?\"=$3");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(lite.Markers("insert into T values (?,'?')", &count), "insert into T values (?,'?')");
    EXPECT_EQ(count, 1);
}

TEST(Dialect, ExpressionsGetTheirTextAsNameOnPostgres) {
    Dialect pg(EngineKind::PostgreSQL);
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"*", "*"},
        {"Number, Trips.UnitID", "Number, Trips.UnitID"},
        {"COUNT(*)", "COUNT(*) as \"COUNT(*)\""},
        {"UnitID, sum(TollMiles), max(ExitOdometer) as Top",
         "UnitID, sum(TollMiles) as \"sum(TollMiles)\", max(ExitOdometer) as Top"},
        {"DISTINCT ID, Driver", "DISTINCT ID, Driver"},
        {"coalesce(a, 'x,\"y')", "coalesce(a, 'x,\"y') as \"coalesce(a, 'x,\"\"y')\""},
    };
    for (const Case& c : cases) EXPECT_EQ(pg.NameExpressions(c.in), c.out) << c.in;
    EXPECT_EQ(Dialect(EngineKind::SQLite).NameExpressions("COUNT(*)"), "COUNT(*)");
}

TEST(Dialect, LockClauseAndCatalogueDefaults) {
    EXPECT_EQ(Dialect(EngineKind::PostgreSQL).LockClause(), " FOR UPDATE NOWAIT");
    EXPECT_EQ(Dialect(EngineKind::SQLite).LockClause(), "");
    struct Case {
        const char* catalogue;
        const char* program;
    };
    const Case cases[] = {
        {"'N'", "N"},
        {"'N'::character varying", "N"},
        {"0", "0"},
        {"(0)::double precision", "0"},
        {"'Diesel'", "Diesel"},
        {"''::character varying", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Dialect::DefaultText(c.catalogue), c.program) << c.catalogue;
}

TEST(Dialect, OnlyAnEngineThatKeepsDatesAsTextRewritesDateLiterals) {
    auto kinds = [](std::string_view) { return ColumnKind::Timestamp; };
    const char* sql = "select 1 from Trips where StartDate = '1/5/2004 8:00 am'";
    EXPECT_EQ(Dialect(EngineKind::SQLite).DateLiterals(sql, kinds),
              "select 1 from Trips where StartDate = '2004-01-05 08:00:00'");
    EXPECT_EQ(Dialect(EngineKind::PostgreSQL).DateLiterals(sql, kinds), sql);
}

}  // namespace
