// Tab-separated text export: the lines of the sheet, replacing or appending to a file, continuation parts without
// repeated titles and headings, and failures that leave the old file alone and say why.
#include "foundation/report/RPT_TextExport.h"

#include "platform/os/ReplacingFile.h"
#include "foundation/report/RPT_TestFiles.h"
#include "foundation/report/RPT_TestReports.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace rpt_test;

TEST(RPT_TextExport, EveryLineHasTheBodysColumns) {
    RPT_RptWFtrs report;
    report.Title().AddRow("Title");                      // padded to the body's three columns
    report.ColumnHeadings().AddRow("A\tB\tC\tExtra");    // cut to three
    report.AddRow("1\t2\t3");
    report.AddRow("");
    EXPECT_EQ(RPT_TextExport::Text(report, true), "Title\t\t\nA\tB\tC\n1\t2\t3\n\t\t\n");
    EXPECT_EQ(RPT_TextExport::Text(report, false), "1\t2\t3\n\t\t\n");
    EXPECT_EQ(RPT_TextExport::Text(RPT_RptWFtrs(), true), "");
}

// A text file for spreadsheet programs and Windows editors: CR LF line ends, and the UTF-8 mark at the start of a new
// file only, so that parts appended later do not carry a mark into the middle of the file.
TEST(RPT_TextExport, FileTextHasWindowsLineEndsAndTheUtf8MarkOnceAtTheStart) {
    const struct {
        const char* lines;
        bool newFile;
        const char* file;
    } cases[] = {{"Qu\xC3\xA9" "bec\t1\n\t\n", true, "\xEF\xBB\xBFQu\xC3\xA9" "bec\t1\r\n\t\r\n"},
                 {"U2\t2\n", false, "U2\t2\r\n"},
                 {"", true, "\xEF\xBB\xBF"},
                 {"", false, ""}};
    for (const auto& c : cases) EXPECT_EQ(RPT_TextExport::FileText(c.lines, c.newFile), c.file) << c.lines;
}

TEST(RPT_TextExport, ContinuationPartsGoIntoOneFileWithOneTitle) {
    auto list = MakeStyles();
    auto p1 = MakeReport(*list, 1, 2), p2 = MakeReport(*list, 2, 2), p3 = MakeReport(*list, 3, 1);
    const RPT_RptWFtrs* parts[] = {p1.get(), p2.get(), p3.get()};
    TempDir dir;
    const std::string path = dir / "fuel.txt";
    WriteFile(path, "old contents that must go\n");
    std::string error;
    ASSERT_EQ(RPT_TextExport::Export(path, parts, false, error), 1) << error;
    EXPECT_EQ(ReadFile(path),
              "\xEF\xBB\xBF"
              "Fuel by jurisdiction\t\t\t\r\n"
              "Quarter 2, 2026 - part 1\t\t\t\r\n"
              "Unit\tState\tMiles\tDollars\r\n"
              "U1-0\tOH\t100\t0.50\r\n"
              "U1-1\tOH\t101\t1.50\r\n"
              "U2-0\tOH\t100\t0.50\r\n"
              "U2-1\tOH\t101\t1.50\r\n"
              "U3-0\tOH\t100\t0.50\r\n");

    // The same file part by part, as the save command does it: the first replaces, the others append.
    const std::string byParts = dir / "parts.txt";
    ASSERT_EQ(RPT_TextExport::Export(byParts, std::span(parts, 1), false, error), 1);
    ASSERT_EQ(RPT_TextExport::Export(byParts, std::span(parts + 1, 1), true, error), 1);
    ASSERT_EQ(RPT_TextExport::Export(byParts, std::span(parts + 2, 1), true, error), 1);
    EXPECT_EQ(ReadFile(byParts), ReadFile(path));
}

TEST(RPT_TextExport, AppendCreatesAMissingFileAndKeepsAnExistingOne) {
    TempDir dir;
    const std::string path = dir / "log.txt";
    std::string error;
    ASSERT_EQ(RPT_TextExport::WriteFile(path, "one\n", true, error), 1);
    ASSERT_EQ(RPT_TextExport::WriteFile(path, "two\n", true, error), 1);
    EXPECT_EQ(ReadFile(path), "one\ntwo\n");
    ASSERT_EQ(RPT_TextExport::WriteFile(path, "new", false, error), 1);
    EXPECT_EQ(ReadFile(path), "new");
}

TEST(RPT_TextExport, ReplacingKeepsTheFilesPermissionsAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir / "report.txt";
    WriteFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    std::string error;
    ASSERT_EQ(RPT_TextExport::WriteFile(path, "new", false, error), 1);
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(RPT_TextExport, FailedWritesAreReported) {
    std::string error;
    EXPECT_EQ(RPT_TextExport::WriteFile("/dev/full", "text", true, error), 0);
    EXPECT_EQ(error, "The report could not be written to \"/dev/full\": No space left on device.");

    // A folder in the way of the file: nothing is replaced and no temporary file is left behind.
    TempDir dir;
    std::filesystem::create_directory(dir / "report.txt");
    EXPECT_EQ(RPT_TextExport::WriteFile(dir / "report.txt", "new", false, error), 0);
    EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "report.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// While alive, files of this process cannot grow beyond `bytes`: a write past it fails with "File too large", for
// every user, root included.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldSignal_);
    }

private:
    rlimit saved_{};
    void (*oldSignal_)(int) = nullptr;
};

TEST(RPT_TextExport, FailureIsReportedAndTheOldFileIsKept) {
    TempDir dir;
    const std::string path = dir / "report.txt";
    WriteFile(path, "old");
    std::string error;
    {
        FileSizeLimit limit(16);
        EXPECT_EQ(RPT_TextExport::WriteFile(path, std::string(64, 'n'), false, error), 0);
    }
    EXPECT_EQ(error, "The report could not be written to \"" + path + "\": File too large.");
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file is left";
    for (int step : {2, 3}) { // the disk fills while flushing, or before the rename
        platform::os::InjectReplacingFileFault(step);
        EXPECT_EQ(RPT_TextExport::WriteFile(path, "new", false, error), 0) << step;
        platform::os::InjectReplacingFileFault(0);
        EXPECT_EQ(error, "The report could not be written to \"" + path + "\": No space left on device.") << step;
        EXPECT_EQ(ReadFile(path), "old") << step;
    }

    const std::string missing = dir / "no/such/folder/report.txt";
    error.clear();
    EXPECT_EQ(RPT_TextExport::WriteFile(missing, "x", true, error), 0);
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

} // namespace
