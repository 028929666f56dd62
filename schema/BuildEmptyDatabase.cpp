// Builds the empty databases that ship with the program: a new SQLite file with the schema and its rows, the main
// database ("EMPTY.CDB") or, with "archive", the archive database ("EMPTY_AR.CDB"). With --server it loads the same
// schema and rows into an office's database on a PostgreSQL server instead, creating the database when the server
// has none of that name (ordering texts byte by byte, as the local database does); a database that holds the
// program's tables already is left alone.
// Usage: schema_build_db <output file> <schema folder> <product version> [archive]
//        schema_build_db --server <host[:port]> <database> <user> <schema folder> <product version>
// The server's password comes from libpq's own sources (PGPASSWORD, ~/.pgpass or the file PGPASSFILE names).
#include "schema/SchemaScript.h"

#include <libpq-fe.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

platform::sql::ConnectParams ServerParams(std::string_view address, std::string_view database, std::string_view user) {
    platform::sql::ConnectParams params;
    params.engine = platform::sql::EngineKind::PostgreSQL;
    std::string host(address);
    if (size_t colon = host.rfind(':'); colon != std::string::npos && host.find(':') == colon) {
        params.port = host.substr(colon + 1);
        host.resize(colon);
    }
    params.host = host;
    params.database = database;
    params.user = user;
    return params;
}

// A database name the program can use as it stands: letters, digits and underscores, not starting with a digit.
bool PlainName(std::string_view name) {
    if (name.empty() || name.size() > 63 || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

// The statement that makes the office's database. It compares and orders texts byte by byte, as the local database
// does, whatever the server's own default (often a language's collation, which puts "a1" before "B2" and so would
// list units, trips and report lines in another order than a local database holding the same rows); its texts are
// UTF-8, whose characters the program counts. Servers from version 15 on may default to ICU, so the provider is
// named there.
std::string CreateDatabase(std::string_view database, int serverVersion) {
    return "create database " + std::string(database) + " template template0 encoding 'UTF8'" +
           (serverVersion >= 150000 ? " locale_provider libc" : "") + " lc_collate 'C' lc_ctype 'C'";
}

int BuildOnServer(char** argv) {
    const std::string_view address = argv[2], database = argv[3], user = argv[4];
    if (!PlainName(database)) {
        std::fprintf(stderr, "%s: a database name is letters, digits and underscores\n", argv[3]);
        return 2;
    }
    platform::sql::Result result;
    auto connection = platform::sql::Connection::Open(ServerParams(address, database, user), result);
    if (!connection && result.code == platform::sql::code::kDatabaseNotFound) {
        // The server has no such database yet: it is created (the user needs the right to create databases).
        // CREATE DATABASE runs outside any transaction, so it goes to libpq directly.
        const platform::sql::ConnectParams maintenance = ServerParams(address, "postgres", user);
        const char* keys[] = {"host", "port", "dbname", "user", nullptr};
        const char* values[] = {maintenance.host.c_str(), maintenance.port.empty() ? nullptr : maintenance.port.c_str(),
                                maintenance.database.c_str(), maintenance.user.c_str(), nullptr};
        PGconn* server = PQconnectdbParams(keys, values, 0);
        std::string problem;
        if (PQstatus(server) != CONNECTION_OK) {
            problem = PQerrorMessage(server);
        } else {
            PGresult* created = PQexec(server, CreateDatabase(database, PQserverVersion(server)).c_str());
            if (PQresultStatus(created) != PGRES_COMMAND_OK) problem = PQresultErrorMessage(created);
            PQclear(created);
        }
        PQfinish(server);
        if (!problem.empty()) {
            std::fprintf(stderr, "create database %s: %s", argv[3], problem.c_str());
            return 1;
        }
        connection = platform::sql::Connection::Open(ServerParams(address, database, user), result);
    }
    if (!connection) {
        std::fprintf(stderr, "%s/%s: %s\n", argv[2], argv[3], result.message.c_str());
        return 1;
    }
    std::vector<platform::sql::ColumnDefault> columns;
    result = connection->ColumnDefaults("SystemSettings", columns);
    if (result.IsError()) {
        std::fprintf(stderr, "%s\n", result.message.c_str());
        return 1;
    }
    if (!columns.empty()) {
        std::fprintf(stderr, "%s already holds the program's tables: nothing was changed\n", argv[3]);
        return 1;
    }
    result = dervane::schema::Apply(*connection, dervane::schema::ScriptFiles(argv[5]), argv[6]);
    if (result.IsError()) {
        std::fprintf(stderr, "%s (SQL code %d)\n", result.message.c_str(), result.code);
        return 1;
    }
    std::printf("%s is ready for the program: its tables and shipped rows are in place\n", argv[3]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::string_view(argv[1]) == "--server") return BuildOnServer(argv);
    if (argc != 4 && !(argc == 5 && std::string_view(argv[4]) == "archive")) {
        std::fprintf(stderr,
                     "usage: %s <output file> <schema folder> <product version> [archive]\n"
                     "       %s --server <host[:port]> <database> <user> <schema folder> <product version>\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::filesystem::path output = argv[1];
    const std::filesystem::path building = output.string() + ".building";
    std::error_code ec;
    std::filesystem::remove(building, ec);
    {
        platform::sql::ConnectParams params;
        params.file = building.string();
        params.createFile = true;
        platform::sql::Result result;
        auto connection = platform::sql::Connection::Open(params, result);
        if (!connection) {
            std::fprintf(stderr, "%s: %s\n", building.c_str(), result.message.c_str());
            return 1;
        }
        const auto files = argc == 5 ? dervane::schema::ArchiveScriptFiles(argv[2])
                                     : dervane::schema::ScriptFiles(argv[2]);
        result = dervane::schema::Apply(*connection, files, argv[3]);
        if (result.IsError()) {
            std::fprintf(stderr, "%s (SQL code %d)\n", result.message.c_str(), result.code);
            connection.reset();
            std::filesystem::remove(building, ec);
            return 1;
        }
    }
    std::filesystem::rename(building, output, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", output.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
