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

platform::sql::Result Apply(platform::sql::Connection& connection, const std::filesystem::path& dir,
                            std::string_view version) {
    std::vector<std::filesystem::path> files = ScriptFiles(dir);
    if (files.empty()) return {platform::sql::code::kGeneric, "No schema files in " + dir.string()};
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        std::string sql = text.str();
        const std::string marker = "@PRODUCT_VERSION@";
        for (size_t at; (at = sql.find(marker)) != std::string::npos;) sql.replace(at, marker.size(), version);
        platform::sql::Result r = connection.ExecuteScript(sql);
        if (r.IsError()) {
            connection.Rollback();
            r.message = file.filename().string() + ": " + r.message;
            return r;
        }
    }
    return connection.Commit();
}

}  // namespace dervane::schema
