// A second program on the same database, for the tests where another clerk's work arrives while a window is open.
#pragma once

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/db/DB_Record.h"
#include "testsupport/TestDatabase.h"

#include <string>

namespace shelltest {

class OtherUser {
public:
    explicit OtherUser(testsupport::TestDatabase& database) {
        database.Configure(db_);
        ok_ = db_.OpenDB();
    }
    ~OtherUser() {
        db_.RollbackWork();
        db_.CloseDB();
    }
    bool Ok() const { return ok_; }
    DB_General& Db() { return db_; }
    // Runs a statement in this user's open transaction; false when it failed.
    bool Exec(const std::string& sql) {
        DB_Query q;
        q.UseDatabase(db_);
        q.SetStatement(sql);
        return q.RunStatement() && DBSqlCode() >= 0;
    }
    // Reads a row as the trip sheet reads the trip it opens: under a row lock. True when it was held by another.
    bool FindsHeld(const char* table, const std::string& where) {
        DB_Record row(table, "*", where.c_str());
        row.UseDatabase(db_);
        db_.SetTempIsolation2();
        bool locked = false;
        DBQuietLocks quiet; // this user's own sheet would tell it
        row.Read(&locked);
        db_.SetTempIsolation0();
        return locked;
    }

private:
    DB_General db_;
    bool ok_ = false;
};

} // namespace shelltest
