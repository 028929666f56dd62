// The program's one database connection (gDatabase): its settings, opening and closing, the end of a transaction
// and the temporary isolation level. Local mode is an SQLite database file; server mode is a PostgreSQL server
// (host with an optional ":port", the server name as the database).
#pragma once

#include "platform/sql/Dialect.h"
#include "platform/sql/Engine.h"

#include <memory>
#include <string>
#include <string_view>

// The host setting of server mode read into its parts: "host", "host:port" or "[v6 address]:port" (port empty
// when none is given). Every program that connects by the settings (the dump of a backup as well) reads it so.
void SplitServerHost(const std::string& setting, std::string& host, std::string& port);

class DB_General {
public:
    DB_General();
    virtual ~DB_General();
    DB_General(const DB_General&) = delete;
    DB_General& operator=(const DB_General&) = delete;

    void SetUser(std::string_view user) { user_ = user; }
    void SetPassword(std::string_view password) { password_ = password; }
    void SetDatabaseFile(std::string_view file) { databaseFile_ = file; }
    void SetServerName(std::string_view name) { serverName_ = name; }
    void SetHost(std::string_view host) { host_ = host; }
    // Server mode: how the connection is protected (libpq's sslmode: "disable", "prefer", "require", "verify-ca",
    // "verify-full"; empty for libpq's default) and the file of the certificates that sign the server's.
    void SetSslMode(std::string_view mode) { sslMode_ = mode; }
    void SetSslRootCert(std::string_view file) { sslRootCert_ = file; }
    void SetServerMode(int mode) { serverMode_ = mode; }
    bool IsServerMode() const { return serverMode_ != 0; }
    void GetDatabaseFile(std::string& out) const { out = databaseFile_; }

    // Connects by the settings; false after reporting the failure (box and trace).
    bool OpenDB();
    // True when the link to the database server is known to be gone (it went down or restarted). The work of
    // the open transaction is lost with it.
    bool ConnectionLost();
    // Makes the connection usable again after the server came back: a lost link is opened anew (traced, no box);
    // true when the connection works. Only between transactions: whatever the lost one held is gone.
    bool Reconnect();
    // Disconnects; an open transaction is rolled back.
    bool CloseDB();
    bool CommitWork();
    bool RollbackWork();
    // Isolation 2 makes the following selects hold the rows they read, failing at once (-210) on a row or
    // database that another connection holds; isolation 0 reads without holding.
    bool SetTempIsolation0();
    bool SetTempIsolation2();
    // Options of a freshly created database. The engines need none (dates are normalised by the layer).
    bool SetPublicOptions();

    // For the statements of the layer.
    long Id() const { return id_; }
    bool IsOpen() const { return connection_ != nullptr; }
    platform::sql::Connection* Connection() const { return connection_.get(); }
    const platform::sql::Dialect& Dialect() const { return dialect_; }
    int Isolation() const { return isolation_; }
    // Changes whenever the connection is opened or closed; statements prepared under another one are stale.
    unsigned long Generation() const { return generation_; }
    long NextStatementNumber() { return ++statements_; }

private:
    bool SetIsolation(int level, const char* trace);
    bool Connect(bool report);

    long id_;
    bool engineFound_ = false;
    std::string user_;
    std::string password_;
    std::string databaseFile_;
    int serverMode_ = 0;
    std::string serverName_;
    std::string host_;
    std::string sslMode_;
    std::string sslRootCert_;

    std::unique_ptr<platform::sql::Connection> connection_;
    platform::sql::Dialect dialect_{platform::sql::EngineKind::SQLite};
    int isolation_ = 0;
    bool lost_ = false;  // the server link was lost and could not be opened again yet
    unsigned long generation_ = 0;
    long statements_ = 0;
};

// The program's one connection, built before the application object and destroyed at exit.
extern DB_General gDatabase;

// Fault injection for tests: after `after` more commits that succeed, the next `count` commits of any connection
// fail with `result`, their work undone as a failed commit leaves it (rolled back). 0 ends it.
void DBFailCommits(int count, int after = 0,
                   platform::sql::Result result = {platform::sql::code::kGeneric, "disk I/O error (injected)"});
