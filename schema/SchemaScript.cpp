#include "schema/SchemaScript.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace dervane::schema {

std::vector<std::filesystem::path> ScriptFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> all;
    for (const char* group : {"tables", "rows"}) {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir / group, ec)) {
            if (entry.is_regular_file() && entry.path().extension() == ".sql") files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        all.insert(all.end(), files.begin(), files.end());
    }
    return all;
}

std::vector<std::filesystem::path> ArchiveScriptFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::ifstream list(dir / "archive.txt");
    for (std::string line; std::getline(list, line);) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (!line.empty() && line[0] != '#') files.push_back(dir / line);
    }
    return files;
}

namespace {

void ReplaceAll(std::string& text, std::string_view marker, std::string_view value) {
    for (size_t at; (at = text.find(marker)) != std::string::npos;) text.replace(at, marker.size(), value);
}

}  // namespace

platform::sql::Result Apply(platform::sql::Connection& connection, const std::filesystem::path& dir,
                            std::string_view version) {
    return Apply(connection, ScriptFiles(dir), version);
}

platform::sql::Result Apply(platform::sql::Connection& connection, const std::vector<std::filesystem::path>& files,
                            std::string_view version) {
    if (files.empty()) return {platform::sql::code::kGeneric, "No schema files"};
    const std::string_view major = version.substr(0, version.find('.'));
    // Connections give up on a held lock after a millisecond, so that a row another user holds is reported at
    // once. Creating tables also waits on the server's own brief catalogue locks (autovacuum takes them), so the
    // schema is given time to wait for them; the session's own limit comes back when the schema is in.
    const bool postgres = connection.Engine() == platform::sql::EngineKind::PostgreSQL;
    if (postgres) {
        if (platform::sql::Result r = connection.ExecuteScript("set lock_timeout = '60s'"); r.IsError()) return r;
    }
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file);
        if (!in) return {platform::sql::code::kGeneric, "Cannot read " + file.string()};
        std::stringstream text;
        text << in.rdbuf();
        std::string sql = text.str();
        ReplaceAll(sql, "@PRODUCT_VERSION_MAJOR@", major);
        ReplaceAll(sql, "@PRODUCT_VERSION@", version);
        platform::sql::Result r = connection.ExecuteScript(sql);
        if (r.IsError()) {
            connection.Rollback();
            r.message = file.filename().string() + ": " + r.message;
            return r;
        }
    }
    platform::sql::Result committed = connection.Commit();
    if (postgres) connection.ExecuteScript("reset lock_timeout");
    return committed;
}

}  // namespace dervane::schema
