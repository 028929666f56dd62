// The IFTA return in its window over the packed template: a quarter's figures filled into the schedule whose
// formulas give every line to the cent as computed by hand, a saved form that reads back identical, a failed
// save that keeps the old file, an unreadable form refused, and the printed PDF showing the lines. Then small
// workbooks of our own: a sheet bounded by its print area, the form that always holds data, the archive's
// workbook named after the file, the print scale and the window's preferred size.
#include "tax/DV_TaxFormWindow.h"

#include "foundation/sheet/SheetTemplates.h"
#include "platform/os/ReplacingFile.h"
#include "platform/spreadsheet/Book.h"
#include "platform/window/Application.h"
#include "platform/zip/ZipArchive.h"
#include "shell/SheetWindowSize.h"
#include "tax/BookFormSheet.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/IftaReturn.h"
#include "tax/TaxFixture.h"
#include "testsupport/FileSizeLimit.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace fs = std::filesystem;

namespace {

class TaxFormWindowTest : public taxtest::TaxTest {
protected:
    void SetUp() override {
        TaxTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        platform::Application::Ensure();
        form_.FormID = "nyifta01";
        form_.FormName = "New York IFTA Quarterly Fuel Tax Return";
    }
    std::unique_ptr<DV_TaxFormWindow> FilledReturn() {
        AddReturnQuarter();
        auto calcs = std::make_shared<DV_TaxCalcs>(1, 2026, false);
        calcs->ReadBusinessData();
        EXPECT_TRUE(calcs->Compute());
        auto window = std::make_unique<DV_TaxFormWindow>("NY", form_, "");
        EXPECT_TRUE(window->OpenTemplate(TAXFORM_DIR));
        EXPECT_EQ(window->FillForm(calcs), 1);
        BookFormSheet sheet(*window->GetBook());
        taxtest::FiledOnTheDueDate(sheet);
        return window;
    }
    // The schedule row of a jurisdiction's line of a fuel type (its surcharge line when asked), 0 when none.
    static int RowOf(platform::ss::Book& book, const std::string& jurisdiction, const std::string& fuel = "D",
                     bool surcharge = false) {
        for (int row = 1; row <= book.GetLastRow(); ++row) {
            if (book.GetTextRC(row, 1) == jurisdiction && book.GetTextRC(row, 2) == fuel &&
                (book.GetTextRC(row, 3) == "Surcharge") == surcharge) {
                return row;
            }
        }
        return 0;
    }
    static double Cents(double value) { return std::round(value * 100); }
    TaxForm form_;
};

TEST_P(TaxFormWindowTest, EveryLineEqualsTheFiguresComputedByHand) {
    auto window = FilledReturn();
    platform::ss::Book& book = *window->GetBook();
    BookFormSheet sheet(book);
    EXPECT_EQ(window->Year(), 2026);
    EXPECT_EQ(window->Quarter(), 1);
    EXPECT_EQ(sheet.Text("CompanyName"), "Acme Freight");
    EXPECT_DOUBLE_EQ(sheet.Number("FleetDist1"), 9000);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetFuel1"), 1676);
    EXPECT_DOUBLE_EQ(sheet.Number("AvgDPF1"), 5.37);
    EXPECT_DOUBLE_EQ(sheet.Number("FleetDist2"), 0);
    for (const taxtest::ReturnLine& line : taxtest::kReturnLines) {
        SCOPED_TRACE(line.jurisdiction);
        const int row = RowOf(book, line.jurisdiction);
        ASSERT_GT(row, 0);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 3), line.miles);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 4), line.miles);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 5), line.taxableGallons);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 6), line.gallonsBought);
        EXPECT_DOUBLE_EQ(book.GetNumberRC(row, 7), line.netGallons);
        EXPECT_EQ(Cents(book.GetNumberRC(row, 9)), Cents(line.tax));
        EXPECT_EQ(Cents(book.GetNumberRC(row, 11)), Cents(line.tax));
        // A surcharge has a line of its own: the surcharge rate on the taxable gallons, no credit.
        const int surcharge = RowOf(book, line.jurisdiction, "D", true);
        ASSERT_EQ(surcharge > 0, line.surcharge > 0);
        if (surcharge > 0) {
            EXPECT_DOUBLE_EQ(book.GetNumberRC(surcharge, 5), line.taxableGallons);
            EXPECT_DOUBLE_EQ(book.GetNumberRC(surcharge, 7), line.taxableGallons);
            EXPECT_DOUBLE_EQ(book.GetNumberRC(surcharge, 8), line.surcharge);
            EXPECT_EQ(Cents(book.GetNumberRC(surcharge, 9)), Cents(line.surchargeDue));
        }
    }
    EXPECT_DOUBLE_EQ(sheet.Number("SubTotalCalcFuel"), 1676);  // surcharge lines counted once
    // The total, a refund, and no interest or penalty when filed on time.
    EXPECT_EQ(Cents(sheet.Number("ReturnTax")), -1507);
    EXPECT_EQ(Cents(sheet.Number("ReturnInterest")), 0);
    EXPECT_EQ(Cents(sheet.Number("ReturnPenalty")), 0);
    EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), -1507);
    EXPECT_EQ(sheet.Number("ReturnTotal"), -15.07);  // the sums of cents are rounded: no drift

    // Two months late at 0.75% a month: interest on each line owed (credits earn none) and the $50 penalty, as
    // the exact computation gives them.
    sheet.WriteNumber("MonthsLate", 2);
    sheet.WriteNumber("InterestFactor", 0.0075);
    std::vector<IftaFuelSummary> fuels;
    std::vector<IftaLineInput> lines;
    CollectIftaInputs(*std::make_shared<DV_TaxCalcs>(1, 2026, true), fuels, lines);
    const IftaReturnFigures exact = ComputeIftaReturn(fuels, lines, 2, 7500);
    EXPECT_EQ(exact.interestCents, 476);
    EXPECT_EQ(Cents(sheet.Number("ReturnInterest")), exact.interestCents);
    EXPECT_EQ(Cents(sheet.Number("ReturnPenalty")), 5000);
    EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), 3969);
    EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), exact.TotalDueCents());
    const int pa = RowOf(book, "PA");
    EXPECT_EQ(Cents(book.GetNumberRC(pa, 10)), 77);  // 51.41 x 2 x 0.0075 = 0.77115
    // Interest on what Virginia is owed, tax and surcharge together: 32.78 x 2 x 0.0075 = 0.4917.
    EXPECT_EQ(Cents(book.GetNumberRC(RowOf(book, "VA"), 10)), 49);
    EXPECT_EQ(Cents(book.GetNumberRC(RowOf(book, "VA", "D", true), 10)), 0);

    if (const char* dir = std::getenv("DERVANE_GRAB_DIR")) {
        fs::create_directories(dir);
        window->resize(1400, 1000);
        window->show();
        QCoreApplication::processEvents();
        window->grab().save(QString::fromUtf8(dir) + "/ifta-return.png");
    }
}

// A filled form's window names the jurisdiction, the form, the business and the year, and the fuel type of a form
// kept per fuel type; a form whose name begins with the jurisdiction's does not say it twice.
TEST(TaxFormWindowTitle, NamesJurisdictionFormBusinessYearAndFuelType) {
    struct Case {
        const char *jurisdiction, *form, *business;
        int year;
        const char *fuel, *title;
    } cases[] = {
        {"New York", "MT-903", "Acme Freight", 2026, "", "New York MT-903 for Acme Freight, 2026"},
        {"Oregon", "Weight-Mile Tax Report", "Acme/West", 2025, "Diesel",
         "Oregon Weight-Mile Tax Report for Acme/West, 2025 (Diesel)"},
        {"Kentucky", "Kentucky IFTA Quarterly Fuel Tax Return", "Acme", 2026, "",
         "Kentucky IFTA Quarterly Fuel Tax Return for Acme, 2026"},
        {"Kansas", "KansasIFTA", "Acme", 2026, "", "Kansas KansasIFTA for Acme, 2026"},
        {"", "IFTA-100", "Acme", 2026, "Gasoline", "IFTA-100 for Acme, 2026 (Gasoline)"},
        {"Texas", "IFTA-100", "", 2026, "", "Texas IFTA-100 for 2026"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DV_TaxFormWindow::QuarterTitle(c.jurisdiction, c.form, c.business, c.year, c.fuel), c.title);
    }
}

// Every form the program ships names its jurisdiction once in its window's title, as the jurisdiction list names
// it (the rate tables' "NEWFOUNDLAND" is "Newfoundland and Labrador" here).
TEST_P(TaxFormWindowTest, EveryShippedFormsTitleNamesItsJurisdictionOnce) {
    const std::vector<std::string> forms = Rows("TaxForms join Jurisdictions on Abbreviation = Jurisdiction",
                                                "Name, FormName");
    ASSERT_GE(forms.size(), 60u);
    for (const std::string& row : forms) {
        const std::string name = row.substr(0, row.find('|')), form = row.substr(row.find('|') + 1);
        const std::string title = DV_TaxFormWindow::QuarterTitle(name, form, "Acme", 2026, "");
        ASSERT_TRUE(title.starts_with(name + " ")) << title;
        const std::string firstWord = name.substr(0, name.find(' '));
        EXPECT_EQ(title.find(firstWord, name.size()), std::string::npos) << title;
    }
}

TEST_P(TaxFormWindowTest, ASavedFormReadsBackIdenticalAndAFailedSaveKeepsTheOldFile) {
    auto window = FilledReturn();
    const fs::path folder = Database().Folder();
    const std::string path = (folder / window->FormFileName()).string();
    EXPECT_EQ(window->FormFileName(), "nyifta01-2026-Q1.tfm");
    ASSERT_TRUE(window->SaveForm(path));
    EXPECT_FALSE(fs::exists(path + ".part"));
    DV_TaxFormWindow reopened;
    std::string error;
    ASSERT_TRUE(reopened.OpenSaved(path, &error)) << error;
    EXPECT_EQ(reopened.GetBook()->WriteText(), window->GetBook()->WriteText());
    EXPECT_EQ(reopened.Title(), "nyifta01-2026-Q1.tfm");
    BookFormSheet sheet(*reopened.GetBook());
    EXPECT_EQ(Cents(sheet.Number("ReturnTotal")), -1507);
    EXPECT_TRUE(boxes.Shown().empty());

    // A name the archive cannot take and a folder that does not exist: reported, nothing written or lost.
    const fs::path old = folder / "return";
    std::ofstream(old) << "old";
    EXPECT_FALSE(window->SaveForm(old.string()));
    EXPECT_FALSE(window->SaveForm((folder / "missing" / "x.tfm").string()));
    std::stringstream kept;
    kept << std::ifstream(old).rdbuf();
    EXPECT_EQ(kept.str(), "old");
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_THAT(boxes.Shown()[0].text, ::testing::StartsWith("Unable to save file " + old.string()));
    EXPECT_THAT(boxes.Shown()[1].text, ::testing::StartsWith("Unable to save file "));

    // The copy goes to a temporary file of its own beside the form, flushed before it replaces the form: a flush
    // that fails keeps the saved form and leaves nothing behind, and another program's file is never touched.
    boxes.Clear();
    std::ofstream(path + ".part") << "another program's copy";
    const auto entries = [&folder] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entries();
    std::stringstream saved;
    saved << std::ifstream(path, std::ios::binary).rdbuf();
    window->GetBook()->SetNumberRC(1, 1, 123);
    platform::os::InjectReplacingFileFault(2);  // the write, then the flush
    EXPECT_FALSE(window->SaveForm(path));
    platform::os::InjectReplacingFileFault(0);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_THAT(boxes.Shown()[0].text, ::testing::HasSubstr("No space left on device"));
    std::stringstream after;
    after << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(after.str(), saved.str());
    EXPECT_EQ(entries(), before);
    ASSERT_TRUE(window->SaveForm(path));
    std::stringstream other;
    other << std::ifstream(path + ".part").rdbuf();
    EXPECT_EQ(other.str(), "another program's copy");
    EXPECT_EQ(entries(), before);
}

TEST_P(TaxFormWindowTest, AnUnreadableFormIsRefused) {
    const fs::path folder = Database().Folder();
    std::ofstream(folder / "junk.tfm") << "not an archive";
    struct Case {
        fs::path path;
    } cases[] = {{folder / "junk.tfm"}, {folder / "none.tfm"}};
    for (const Case& c : cases) {
        DV_TaxFormWindow window;
        std::string error;
        EXPECT_FALSE(window.OpenSaved(c.path.string(), &error)) << c.path;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(window.Title(), "");
    }
}

TEST_P(TaxFormWindowTest, APrintedReturnShowsItsLines) {
    auto window = FilledReturn();
    const fs::path pdf = Database().Folder() / "return.pdf";
    ASSERT_TRUE(window->PrintToPdf(pdf.string()));
    if (const char* dir = std::getenv("DERVANE_GRAB_DIR")) {
        fs::create_directories(dir);
        fs::copy_file(pdf, fs::path(dir) / "ifta-return.pdf", fs::copy_options::overwrite_existing);
    }
    FILE* pipe = ::popen(("pdftotext -layout '" + pdf.string() + "' -").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
    EXPECT_THAT(text, ::testing::HasSubstr("IFTA Quarterly Fuel Tax Return"));
    EXPECT_THAT(text, ::testing::HasSubstr("Acme Freight"));
    EXPECT_THAT(text, ::testing::ContainsRegex("PA +D +800 +800 +149 +149 +\\$\\.345 +51.41"));
    EXPECT_THAT(text, ::testing::ContainsRegex("NY +D +1,200 +1,200 +223 +500 +\\(277\\) +\\$\\.40 +\\(110.80\\)"));
    EXPECT_THAT(text, ::testing::HasSubstr("(15.07)"));
}

// A workbook with text in its first and last cells, in a window of its own (the sheet the window makes).
void FillSmallSheet(platform::ss::Book& book, int rows, int cols, const std::string& printArea) {
    book.SetMaxRow(rows);
    book.SetMaxCol(cols);
    book.SetTextRC(1, 1, "first");
    book.SetTextRC(rows, cols, "last");
    if (!printArea.empty()) book.SetPrintArea(printArea);
}

// The print area's last cell bounds the sheet, whether the workbook comes as a template or a saved form; one
// without a range keeps the workbook's own size. Headings are hidden and deleting is off either way.
TEST_P(TaxFormWindowTest, TheSheetIsBoundedByItsPrintArea) {
    const fs::path folder = Database().Folder();
    struct Case {
        const char* id;
        const char* printArea;
        int rows, cols;
    } cases[] = {
        {"area01", "$A$1:$K$60", 60, 11},
        {"area02", "A1:AB120", 120, 28},
        {"area03", "$B$2", 80, 12},  // no range: the size the workbook holds
        {"area04", "", 80, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        DV_TaxFormWindow maker;
        ASSERT_EQ(maker.Sheet().Ensure(), platform::ss::kSSOk);
        FillSmallSheet(*maker.GetBook(), 80, 12, "");
        if (*c.printArea) {
            ASSERT_EQ(maker.GetBook()->SetPrintArea(c.printArea), platform::ss::kSSOk);
        }
        maker.GetBook()->SetShowColHeading(true);
        maker.GetBook()->SetShowRowHeading(true);
        maker.GetBook()->SetAllowDelete(true);
        const std::string tft = (folder / (std::string(c.id) + ".tft")).string();
        const std::string tfm = (folder / (std::string(c.id) + ".tfm")).string();
        std::string error;
        ASSERT_TRUE(SaveWorkbookArchive(*maker.GetBook(), tft, &error)) << error;
        ASSERT_TRUE(SaveWorkbookArchive(*maker.GetBook(), tfm, &error)) << error;

        TaxForm form;
        form.FormID = c.id;
        DV_TaxFormWindow opened("NY", form, "");
        ASSERT_TRUE(opened.OpenTemplate(folder.string()));
        DV_TaxFormWindow saved;
        ASSERT_TRUE(saved.OpenSaved(tfm, &error)) << error;
        for (DV_TaxFormWindow* window : {&opened, &saved}) {
            platform::ss::Book& book = *window->GetBook();
            EXPECT_EQ(book.GetMaxRow(), c.rows);
            EXPECT_EQ(book.GetMaxCol(), c.cols);
            EXPECT_FALSE(book.View().showColHeading);
            EXPECT_FALSE(book.View().showRowHeading);
            EXPECT_FALSE(book.View().allowDelete);
        }
        // No unpacked workbook is left beside the archives.
        EXPECT_FALSE(fs::exists(folder / (std::string(c.id) + ".vts")));
    }
    TaxForm missing;
    missing.FormID = "nosuch01";
    DV_TaxFormWindow none("NY", missing, "");
    EXPECT_FALSE(none.OpenTemplate(folder.string()));
}

// A form counts as holding data when the fill wrote some; Quebec's second form ("qcifta06", as the catalogue
// spells it) always does. A saved form answers no quarter and no fuel type, holds data and resolves nothing.
TEST_P(TaxFormWindowTest, WhichFormsHoldDataAndWhatTheyAnswer) {
    AddReturnQuarter();
    auto calcs = std::make_shared<DV_TaxCalcs>(1, 2026, false);
    calcs->ReadBusinessData();
    ASSERT_TRUE(calcs->Compute());
    struct Case {
        const char* id;
        int result;
    } cases[] = {{"qcifta06", 1}, {"QCIFTA06", 0}, {"qcifta05", 0}, {"qcifta06 ", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TaxForm form;
        form.FormID = c.id;
        DV_TaxFormWindow window("QC", form, "");
        ASSERT_EQ(window.Sheet().Ensure(), platform::ss::kSSOk);  // a workbook without a single name
        EXPECT_EQ(window.FillForm(calcs), c.result);
        EXPECT_EQ(window.HasData(), c.result == 1);
        EXPECT_EQ(window.GetTaxYear(), 2026);
        EXPECT_EQ(window.GetTaxQuarter(), 1);
    }

    TaxForm form;
    form.RefForm1 = "one";
    form.RefForm2 = "two";
    form.RefForm3 = "three";
    const DV_TaxFormWindow referring("NY", form, "D");
    const std::pair<int, const char*> refs[] = {{0, "one"}, {1, "two"}, {2, "three"}, {3, ""}, {-1, ""}};
    for (const auto& [index, id] : refs) EXPECT_EQ(referring.GetRefFormID(index), id) << index;
    EXPECT_EQ(referring.GetFuelType(), "D");

    DV_TaxFormWindow saved;
    EXPECT_EQ(saved.GetTaxYear(), 0);
    EXPECT_EQ(saved.GetTaxQuarter(), 0);
    EXPECT_EQ(saved.GetFuelType(), "");
    EXPECT_TRUE(saved.HasData());
    EXPECT_FALSE(saved.ResolveReferences());
}

// A form of a jurisdiction in Canada, however the country is spelt, shows kilometres; any other, or one without a
// row, miles.
TEST_P(TaxFormWindowTest, FormsOfCanadianJurisdictionsShowKilometres) {
    AddReturnQuarter();
    auto calcs = std::make_shared<DV_TaxCalcs>(1, 2026, false);
    calcs->ReadBusinessData();
    ASSERT_TRUE(calcs->Compute());
    struct Case {
        const char* jurisdiction;
        const char* country;
        double fleetDistance;
    } cases[] = {
        {"NY", "Canada", 14484},  // 9,000 miles
        {"NY", "CANADA", 14484},
        {"NY", "canada", 14484},
        {"NY", "United States", 9000},
        {"NY", "Canada Post", 9000},
        {"ZZ", "", 9000},  // no row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.jurisdiction) + " " + c.country);
        Exec("update Jurisdictions set Country = '" + std::string(c.country) + "' where Abbreviation = 'NY'");
        form_.FormID = "metric01";
        DV_TaxFormWindow window(c.jurisdiction, form_, "");
        ASSERT_EQ(window.Sheet().Ensure(), platform::ss::kSSOk);
        window.GetBook()->SetDefinedName("FleetDist1", "$A$1");
        EXPECT_EQ(window.FillForm(calcs), 1);
        EXPECT_DOUBLE_EQ(window.GetBook()->GetNumberRC(1, 1), c.fleetDistance);
    }
}

// Jurisdictions that cannot be read: the fill reports a database error and writes nothing, rather than filling a
// Canadian form in miles.
TEST_P(TaxFormWindowTest, AFormWhoseJurisdictionCannotBeReadIsNotFilled) {
    AddReturnQuarter();
    auto calcs = std::make_shared<DV_TaxCalcs>(1, 2026, false);
    calcs->ReadBusinessData();
    ASSERT_TRUE(calcs->Compute());
    form_.FormID = "area01";
    DV_TaxFormWindow window("NY", form_, "");
    ASSERT_EQ(window.Sheet().Ensure(), platform::ss::kSSOk);
    window.GetBook()->SetDefinedName("CompanyName", "$A$1");
    Exec("alter table Jurisdictions rename to JurisdictionsGone");
    EXPECT_EQ(window.FillForm(calcs), -2);
    Exec("alter table JurisdictionsGone rename to Jurisdictions");
    EXPECT_EQ(window.GetBook()->GetTextRC(1, 1), "");
    EXPECT_FALSE(window.HasData());
    EXPECT_EQ(window.GetTaxYear(), 0);
    boxes.Clear();
}

// A form saved as "q1.tfm" holds one workbook, "q1.vts", under the archive password, and nothing else is left in
// the folder; a name without an extension is refused.
TEST_P(TaxFormWindowTest, ASavedFormHoldsAWorkbookNamedAfterTheFile) {
    const fs::path folder = Database().Folder() / "forms";
    fs::create_directories(folder);
    DV_TaxFormWindow window;
    ASSERT_EQ(window.Sheet().Ensure(), platform::ss::kSSOk);
    FillSmallSheet(*window.GetBook(), 10, 4, "$A$1:$D$10");
    ASSERT_TRUE(window.SaveForm((folder / "q1.tfm").string()));
    std::string text;
    ASSERT_TRUE(platform::zip::ReadMember((folder / "q1.tfm").string(), "q1.vts", TemplatePassword(), text));
    EXPECT_EQ(text, window.GetBook()->WriteText());
    EXPECT_FALSE(platform::zip::ReadMember((folder / "q1.tfm").string(), "q1.vts", "wrong", text));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    EXPECT_THAT(names, ::testing::ElementsAre("q1.tfm"));

    EXPECT_FALSE(window.SaveForm((folder / "q2").string()));
    EXPECT_FALSE(fs::exists(folder / "q2"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_THAT(boxes.Shown()[0].text, ::testing::StartsWith("Unable to save file"));
    boxes.Clear();
}

// The disk fills while a form is saved over its earlier copy: the clerk is told, the earlier copy keeps every byte
// and nothing half-written is left beside it; with room made the same form saves.
TEST_P(TaxFormWindowTest, AFormSavedOntoAFullDiskKeepsItsEarlierCopy) {
    const fs::path folder = Database().Folder() / "forms";
    fs::create_directories(folder);
    DV_TaxFormWindow window;
    ASSERT_EQ(window.Sheet().Ensure(), platform::ss::kSSOk);
    FillSmallSheet(*window.GetBook(), 10, 4, "$A$1:$D$10");
    const fs::path form = folder / "q1.tfm";
    ASSERT_TRUE(window.SaveForm(form.string()));
    const auto read = [&form] {
        std::stringstream bytes;
        bytes << std::ifstream(form, std::ios::binary).rdbuf();
        return bytes.str();
    };
    const std::string earlier = read();
    FillSmallSheet(*window.GetBook(), 40, 8, "$A$1:$H$40");
    {
        testsupport::FileSizeLimit full(earlier.size() / 2);
        EXPECT_FALSE(window.SaveForm(form.string()));
    }
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_THAT(boxes.Shown()[0].text, ::testing::StartsWith("Unable to save file " + form.string()));
    EXPECT_EQ(read(), earlier);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    EXPECT_THAT(names, ::testing::ElementsAre("q1.tfm"));
    boxes.Clear();
    ASSERT_TRUE(window.SaveForm(form.string()));
    std::string text;
    ASSERT_TRUE(platform::zip::ReadMember(form.string(), "q1.vts", TemplatePassword(), text));
    EXPECT_EQ(text, window.GetBook()->WriteText());
}

// A form without page breaks of its own prints fit to one page across, as many pages down as its fit allowed or
// 100 when it had none; the preferred size runs one 3-character column past the last used one, each side at most
// 30000 pixels.
TEST_P(TaxFormWindowTest, PrintScaleAndPreferredSize) {
    struct Case {
        bool fit;
        int down, across;
        int downAfter;
    } cases[] = {{false, 1, 1, 100}, {true, 3, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fit);
        DV_TaxFormWindow window;
        ASSERT_EQ(window.Sheet().Ensure(), platform::ss::kSSOk);
        platform::ss::Book& book = *window.GetBook();
        FillSmallSheet(book, 20, 5, "$A$1:$E$20");
        ASSERT_EQ(book.SetPrintScale(80, c.fit, c.down, c.across), platform::ss::kSSOk);
        ASSERT_TRUE(window.PrintToPdf((Database().Folder() / "scale.pdf").string()));
        int scale = 0, down = 0, across = 0;
        bool fit = false;
        book.GetPrintScale(scale, fit, down, across);
        EXPECT_TRUE(fit);
        EXPECT_EQ(down, c.downAfter);
        EXPECT_EQ(across, 1);
    }

    DV_TaxFormWindow window;
    ASSERT_EQ(window.Sheet().Ensure(), platform::ss::kSSOk);
    platform::ss::Book& book = *window.GetBook();
    FillSmallSheet(book, 60, 11, "");
    window.ComputeExtent();
    EXPECT_EQ(book.GetColWidth(12), 768);
    int width = 0, height = 0;
    book.RangeToTwips(1, 1, 60, 12, width, height);  // A1 to L60, L 3 characters wide
    EXPECT_EQ(window.PreferredExtent.width, TwipsToScreenPixels(width));
    EXPECT_EQ(window.PreferredExtent.height, TwipsToScreenPixels(height));
    ASSERT_EQ(book.SetMaxRow(60000), platform::ss::kSSOk);
    book.SetTextRC(60000, 2, "far below");
    window.ComputeExtent();
    EXPECT_EQ(window.PreferredExtent.height, 30000);
    EXPECT_LT(window.PreferredExtent.width, 30000);
}

DERVANE_DB_TEST_SUITE(TaxFormWindowTest);

}  // namespace
