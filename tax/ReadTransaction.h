// One read transaction of a file database held across several statements: a statement stepped to its row and not
// yet reset keeps the snapshot its first step took, and every statement run on the connection meanwhile reads that
// snapshot, so that figures read by several statements come from one state of the database. Inside a transaction
// the connection has open already, the reads are that transaction's. It takes no write lock.
#pragma once

#include <memory>

namespace platform::sql {
class Connection;
class Statement;
}

namespace tripreads {

class ReadTransaction {
public:
    ReadTransaction() = default;
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;
    ~ReadTransaction();

    // Opens the read transaction on `connection` (a file database's). False when a statement fails (traced and
    // reported as every database error is).
    bool Begin(platform::sql::Connection& connection);

private:
    std::unique_ptr<platform::sql::Statement> statement_;
};

} // namespace tripreads
