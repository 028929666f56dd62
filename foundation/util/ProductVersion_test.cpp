// The program's version resource and the version of the databases the build makes agree.
#include "foundation/db/DB_Record.h"
#include "foundation/util/TVersionRsrc.h"
#include "platform/sql/Engine.h"
#include "testsupport/TestDatabase.h"

#include <filesystem>

namespace {

// SystemSettings.ProductVersion of a SQLite database file, read on a copy so that the shipped file stays as built.
std::string ShippedProductVersion(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const std::filesystem::path copy = folder / "EMPTY-copy.CDB";
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
    platform::sql::ConnectParams params;
    params.engine = platform::sql::EngineKind::SQLite;
    params.file = copy.string();
    platform::sql::Result result;
    auto connection = platform::sql::Connection::Open(params, result);
    if (!connection) {
        return "<cannot open: " + result.message + ">";
    }
    std::unique_ptr<platform::sql::Statement> statement;
    result = connection->Prepare("select ProductVersion from SystemSettings", statement);
    if (result.IsError() || statement->Open(false).IsError() || statement->Fetch().code != 0) {
        return "<no row>";
    }
    return std::string(statement->GetText(0));
}

} // namespace

TEST(ProductVersion, EmptyDatabaseOfTheBuildCarriesTheProgramVersion) {
    const std::filesystem::path shipped = DERVANE_EMPTY_DATABASE;
    ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "dervane-version-test";
    std::filesystem::create_directories(folder);
    const std::string version = ShippedProductVersion(shipped, folder);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(version, ProgramProductVersion());
    EXPECT_FALSE(version.empty());
}

class ProductVersionTest : public testsupport::DbTest {
protected:
    // No database error box may come up in these tests: each would be a statement the engines refused.
    void TearDown() override {
        for (const auto& box : boxes.Shown()) {
            ADD_FAILURE() << box.title << ": " << box.text;
        }
        testsupport::DbTest::TearDown();
    }
};

TEST_P(ProductVersionTest, FreshDatabaseCarriesTheProgramVersion) {
    DB_Record settings("SystemSettings", "ProductVersion");
    ASSERT_TRUE(settings.Read());
    std::string version;
    settings.GetString("ProductVersion", version);
    EXPECT_EQ(version, ProgramProductVersion());
}

DERVANE_DB_TEST_SUITE(ProductVersionTest);
