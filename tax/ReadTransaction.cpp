#include "tax/ReadTransaction.h"

#include "foundation/db/DBTrace.h"
#include "platform/sql/Engine.h"

namespace tripreads {

bool ReadTransaction::Begin(platform::sql::Connection& connection) {
    if (!DBCheck(0, connection.Prepare("SELECT count(*) FROM sqlite_master", statement_)) ||
        !DBCheck(0, statement_->Open(false)))
        return false;
    return DBCheck(0, statement_->Fetch());
}

ReadTransaction::~ReadTransaction() {
    if (statement_) statement_->Close();
}

} // namespace tripreads
