// The SQL trace "DB.msg" (levels, line format, one file per run) and the database error box with its Cancel switch.
#include "foundation/db/DBTrace.h"

#include "platform/os/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs each test in a private working folder, where "DB.msg" is written.
class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "dervane-trace.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        DBCloseTrace();
        DBResetErrorBoxes();
        DBSetSqlResult({});
    }
    void TearDown() override {
        DBCloseTrace();
        DBSetMessageLevel(0);
        DBResetErrorBoxes();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    static std::string Trace() {
        std::ifstream in("DB.msg");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    platform::ScriptedBoxes boxes;

private:
    std::filesystem::path folder_, previous_;
};

TEST_F(TraceTest, LevelZeroWritesNoFile) {
    for (int level : {0, -3}) {  // a negative level counts as 0
        DBSetMessageLevel(level);
        EXPECT_EQ(DBMessageLevel(), 0);
        DBTrace(1, 1, "ERROR! ", "something");
        DBTrace(2, 1, " ", "FetchNext()");
    }
    EXPECT_FALSE(std::filesystem::exists("DB.msg"));
}

TEST_F(TraceTest, LinesHoldIdCodeAndTextsAtTheirLevels) {
    DBSetMessageLevel(1);
    DBTrace(1, 7, " ", "select * from Trips");
    DBTrace(2, 7, " ", "FetchNext()");  // above the threshold
    DBSetSqlResult({-210, "Row locked"});
    DBTrace(1, 12345, "ERROR! ", "Row locked");
    EXPECT_EQ(Trace(), "    7 |     0:  select * from Trips\n"
                       "12345 |  -210: ERROR! Row locked\n");

    DBSetMessageLevel(2);
    DBSetSqlResult({100, ""});
    DBTrace(2, 3, " ", "FetchNext()");
    EXPECT_NE(Trace().find("    3 |   100:  FetchNext()\n"), std::string::npos);
}

TEST_F(TraceTest, ASecondRunReplacesTheFile) {
    DBSetMessageLevel(1);
    DBTrace(1, 1, " ", "first run");
    DBCloseTrace();  // the program ends
    DBTrace(1, 1, " ", "second run");
    EXPECT_EQ(Trace(), "    1 |     0:  second run\n");
}

TEST_F(TraceTest, ErrorsShowABoxOncePerCommandAndCancelHidesNoLaterOne) {
    DBSetMessageLevel(1);
    boxes.Answer(platform::BoxAnswer::Ok);
    boxes.Answer(platform::BoxAnswer::Cancel);
    DBSetSqlResult({-143, "Column 'x' not found"});
    DBSqlError(4);
    {
        DBErrorScope command;  // one command: its first error shows a box, the rest are traced
        DBErrorScope nested;
        DBSqlError(4);
        EXPECT_TRUE(DBErrorScope::BoxShown());
    }
    EXPECT_FALSE(DBErrorScope::BoxShown());
    DBSqlError(4);  // after Cancel, the next command's error shows its box
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[0].title, "TRAKVEL|Dervane Database Error");
    EXPECT_EQ(boxes.Shown()[0].text, "Column 'x' not found");
    EXPECT_EQ(boxes.Shown()[0].buttons, platform::BoxButtons::OkCancel);
    EXPECT_EQ(boxes.Shown()[0].icon, platform::BoxIcon::Error);
    EXPECT_TRUE(DBErrorBoxesOn());
    std::string trace = Trace();
    size_t lines = 0;
    for (size_t at = 0; (at = trace.find("    4 |  -143: ERROR! Column 'x' not found\n", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 3u);
}

TEST_F(TraceTest, HeldDataALostServerAndARefusedChangeAreToldInTheUsersWords) {
    const struct {
        long code;
        const char* engine;
        const char* begins;
    } cases[] = {
        {-210, "could not obtain lock on row in relation \"trips\"", "Another user is changing what this needs"},
        {-210, "Another user holds the database: another DERVANE is changing it.", "Another user holds the database"},
        {-101, "server closed the connection unexpectedly", "The connection to the database server is lost"},
        {-100, "could not connect to server", "The database server cannot be reached"},
        {-103, "FATAL:  password authentication failed for user \"clerk\"",
         "The database server refused the user name or password given in the settings"},
        {-757, "attempt to write a readonly database", "DERVANE may read this database but not change it"},
        {-121, "permission denied for table trips", "The database user named in the settings is not allowed"},
        {-143, "Column 'x' not found", "Column 'x' not found"},
    };
    for (const auto& c : cases) {
        boxes.Clear();
        DBSetSqlResult({static_cast<int>(c.code), c.engine});
        DBSqlError(1);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        const std::string& text = boxes.Shown()[0].text;
        EXPECT_EQ(text.rfind(c.begins, 0), 0u) << text;
        EXPECT_NE(text.find(c.engine), std::string::npos) << "the engine's own words stay: " << text;
    }
    // A caller that tells a held row itself keeps the layer quiet about it.
    boxes.Clear();
    {
        DBQuietLocks quiet;
        DBSetSqlResult({-210, "held"});
        DBSqlError(1);
        DBSetSqlResult({-1, "broken"});
        DBSqlError(1);
    }
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "broken");
}

TEST_F(TraceTest, WarningsAreTracedAtLevelTwoWithoutABox) {
    DBSetMessageLevel(2);
    EXPECT_TRUE(DBCheck(9, {200, "Value truncated"}));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(Trace(), "    9 |   200: WARNING! Value truncated\n");
    EXPECT_FALSE(DBCheck(9, {-1, "Broken"}));
    EXPECT_EQ(DBSqlCode(), -1);
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

}  // namespace
