// Builds the empty databases that ship with the program: a new SQLite file with the schema and its rows, the main
// database ("EMPTY.CDB") or, with "archive", the archive database ("EMPTY_AR.CDB").
// Usage: schema_build_db <output file> <schema folder> <product version> [archive]
#include "schema/SchemaScript.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 5 && std::string_view(argv[4]) == "archive")) {
        std::fprintf(stderr, "usage: %s <output file> <schema folder> <product version> [archive]\n", argv[0]);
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
