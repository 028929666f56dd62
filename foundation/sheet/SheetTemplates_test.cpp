// A template is loaded from its password-protected archive and its named cells read and written with offsets;
// a wrong password, a missing workbook or a damaged one fail cleanly and leave nothing behind; forms save and
// reopen.
#include "foundation/sheet/SheetTemplates.h"

#include "foundation/sheet/DV_BaseSS.h"
#include "platform/spreadsheet/QtTestEnvironment.h"
#include "platform/zip/ZipArchive.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A trip-header template: labels, named input cells, a formula over them.
const char* kTemplate = R"(dervane-workbook 1
style 1 numfmt "m/d/yyyy" unlocked
sheet "TSID"
size 20 6
cell A1 t "Trip"
cell B1 s1
cell A2 t "Unit"
cell A3 t "Miles"
cell B3 n 0
cell B4 n 0
cell B5 f "B3+B4"
name "TripID" "TSID!$B$1"
name "Unit" "TSID!$B$2"
name "FirstMiles" "TSID!$B$3"
name "TotalMiles" "TSID!$B$5"
)";

class SheetTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("templates-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Pack(const char* name, const std::string& text, const std::string& password) {
        std::string path = (dir / name).string();
        EXPECT_TRUE(platform::zip::WriteMember(path, WorkbookMemberName(path), text, password));
        return path;
    }
    size_t FilesInDir() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }
    fs::path dir;
};

} // namespace

TEST_F(SheetTemplatesTest, TemplateLoadsAndNamedCellsWorkWithOffsets) {
    std::string path = Pack("TSID.sst", kTemplate, TemplatePassword());
    DV_BaseSS pane;
    ASSERT_TRUE(pane.LoadTemplate(path));
    EXPECT_EQ(FilesInDir(), 1u); // nothing unpacked beside the archive

    EXPECT_TRUE(pane.SetNamedText("Unit", "T-100"));
    std::string text;
    EXPECT_TRUE(pane.GetNamedText("Unit", text));
    EXPECT_EQ(text, "T-100");
    EXPECT_TRUE(pane.SetNamedNumber("FirstMiles", 120.5));
    EXPECT_TRUE(pane.SetNamedNumber("FirstMiles", 30L, 1, 0)); // one row below the name: B4
    double total = 0;
    EXPECT_TRUE(pane.GetNamedNumber("TotalMiles", total));
    EXPECT_EQ(total, 150.5);
    EXPECT_TRUE(pane.GetNamedText("FirstMiles", text, 0, -1)); // one column left: the label
    EXPECT_EQ(text, "Miles");

    // Names the workbook lacks change nothing and leave the selection where it was.
    std::string before = pane.GetBook()->GetSelection();
    EXPECT_FALSE(pane.SetNamedText("NoSuchName", "x"));
    EXPECT_FALSE(pane.SetNamedNumber("NoSuchName", 1.0));
    EXPECT_FALSE(pane.GetNamedText("NoSuchName", text));
    EXPECT_FALSE(pane.GetNamedNumber("NoSuchName", total));
    EXPECT_EQ(pane.GetBook()->GetSelection(), before);
}

TEST_F(SheetTemplatesTest, ChoiceListsTranslateCodesBothWays) {
    std::string path = Pack("TSID.sst", kTemplate, TemplatePassword());
    DV_BaseSS pane;
    ASSERT_TRUE(pane.LoadTemplate(path));
    DV_ScrollEntry routes;
    routes.Append("N", "Normal");
    routes.Append("T", "Toll");
    EXPECT_TRUE(pane.SetNamedText("Unit", "T", 0, 0, &routes));
    EXPECT_EQ(pane.GetBook()->GetTextRC(2, 2), "Toll");
    std::string code;
    EXPECT_TRUE(pane.GetNamedText("Unit", code, 0, 0, &routes));
    EXPECT_EQ(code, "T");
    EXPECT_TRUE(pane.SetNamedText("Unit", "Q", 0, 0, &routes)); // not a key: shown as it is
    EXPECT_TRUE(pane.GetNamedText("Unit", code, 0, 0, &routes));
    EXPECT_EQ(code, "Q");
    DV_ScrollEntry units;
    units.Append(2L, "KMs");
    EXPECT_TRUE(pane.SetNamedNumber("FirstMiles", 2L, 0, 0, &units));
    EXPECT_EQ(pane.GetBook()->GetTextRC(3, 2), "KMs");
}

TEST_F(SheetTemplatesTest, WrongPasswordMissingOrDamagedWorkbookFailCleanly) {
    DV_BaseSS pane;
    ASSERT_TRUE(pane.Sheet().Ensure() == 0);
    pane.GetBook()->SetTextRC(1, 1, "before");

    std::string wrong = Pack("TSID.sst", kTemplate, "not-the-password");
    EXPECT_FALSE(pane.LoadTemplate(wrong));
    std::string error;
    platform::ss::Book book;
    EXPECT_FALSE(LoadWorkbookArchive(book, wrong, &error));
    EXPECT_NE(error.find("password"), std::string::npos) << error;

    std::string lacking = (dir / "TSOdoms.sst").string();
    ASSERT_TRUE(platform::zip::WriteMember(lacking, "other.vts", kTemplate, TemplatePassword()));
    EXPECT_FALSE(pane.LoadTemplate(lacking));

    std::string damaged = Pack("TSStops.sst", "dervane-workbook 1\nsheet \"S\"\ncell A1 f \"1+\"\n", TemplatePassword());
    EXPECT_FALSE(pane.LoadTemplate(damaged));
    EXPECT_FALSE(pane.LoadTemplate((dir / "missing.sst").string()));
    EXPECT_FALSE(pane.LoadTemplate(""));

    EXPECT_EQ(pane.GetBook()->GetTextRC(1, 1), "before"); // the sheet is unchanged
    EXPECT_EQ(FilesInDir(), 3u);                          // and no workbook was left beside the archives
}

TEST_F(SheetTemplatesTest, SavedFormReopensAsSaved) {
    platform::ss::Book form;
    form.SetTextRC(1, 1, "KY");
    form.SetFormulaRC(2, 1, "=LEN(A1)");
    form.SetDefinedName("StateDist", "$C$5");
    std::string path = (dir / "q1.tfm").string();
    ASSERT_TRUE(SaveWorkbookArchive(form, path));
    EXPECT_EQ(platform::zip::ListMembers(path), std::vector<std::string>{"q1.vts"});
    std::string error;
    EXPECT_FALSE(SaveWorkbookArchive(form, (dir / "noextension").string(), &error));
    EXPECT_FALSE(error.empty());

    platform::ss::Book back;
    ASSERT_TRUE(LoadWorkbookArchive(back, path));
    EXPECT_EQ(back.GetFormulaRC(2, 1), "LEN(A1)");
    EXPECT_EQ(back.GetNumberRC(2, 1), 2);
    std::string ref;
    EXPECT_EQ(back.GetDefinedName("StateDist", ref), 0);

    // Another password setting cannot open it; the default comes back.
    SetTemplatePassword("changed");
    EXPECT_FALSE(LoadWorkbookArchive(back, path));
    SetTemplatePassword(DefaultTemplatePassword());
    EXPECT_TRUE(LoadWorkbookArchive(back, path));
}
