// Tests of the MDI client and its children, headless: report windows of a long report are created, found, fitted
// and closed; Save and Print act on the active child's whole chain of parts (printed to PDF), a failed save is
// shown, and commands follow the program-wide switch.
#include "shell/MainWinMDIChild.h"
#include "shell/DV_TaxFormView.h"
#include "shell/MainWinMDIClient.h"
#include "shell/TripSheetMDIChild.h"

#include "foundation/report/RPT_TestReports.h"
#include "foundation/report/RPT_Win.h"
#include "foundation/sheet/DV_BaseSS.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/SheetPrinter.h"
#include "platform/window/Application.h"
#include "platform/window/CommandTable.h"
#include "platform/window/ModalScript.h"
#include "testsupport/TestFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using testsupport::ReadAll;

class MainWinMDITest : public ::testing::Test {
protected:
    MainWinMDITest() {
        area.resize(1200, 900);
        dir = fs::temp_directory_path() / ("dv mdi " + std::to_string(::getpid()));
        fs::create_directories(dir);
        client.SetFileDialogs({}, [this](const std::string& title, const DV_FileFilters& filters, std::string& path) {
            titles.push_back(title);
            proposed = path;
            if (answer.empty()) return -1;
            path = answer;
            return filter;
        });
    }
    ~MainWinMDITest() override {
        client.CloseChildren();
        RPT_Win::SetPrintFile({});
        fs::remove_all(dir);
    }

    // Three parts of one long report; the title ends in a digit.
    std::vector<MainWinMDIChild*> OpenLongReport() {
        std::vector<std::unique_ptr<RPT_RptWFtrs>> parts;
        for (int part = 1; part <= 3; ++part) parts.push_back(rpt_test::MakeReport(*styles, part, 4));
        return client.OpenReportWindows(std::move(parts), "Fuel report 2024");
    }

    bool appReady = (platform::Application::Ensure(), true); // before the first widget
    QMdiArea area;
    MainWinMDIClient client{&area};
    std::unique_ptr<RPT_StyleList> styles = rpt_test::MakeStyles();
    platform::ScriptedBoxes boxes;
    fs::path dir;
    std::vector<std::string> titles;
    std::string proposed;
    std::string answer;
    int filter = 1;
};

TEST_F(MainWinMDITest, ReportChildrenAreCreatedFoundFittedAndClosed) {
    const auto children = OpenLongReport();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(client.Children(), children);
    EXPECT_EQ(client.ReportChildren().size(), 3u);
    EXPECT_EQ(client.ActiveChild(), children[2]); // the last part created is on top
    EXPECT_EQ(client.FindByTitle("Fuel report 2024"), children[0]);
    EXPECT_EQ(client.FindByTitle("Fuel report"), nullptr);
    for (auto* child : children) {
        ASSERT_NE(child->GetRptWin(), nullptr);
        EXPECT_EQ(child->windowTitle().toStdString(), "Fuel report 2024");
        EXPECT_GT(child->width(), child->GetRptWin()->ExtentWidth() / 2);
    }
    client.FitChildren();
    const QRect areaRect = area.viewport()->rect();
    for (auto* child : children) {
        EXPECT_LE(child->geometry().right(), areaRect.right());
        EXPECT_LE(child->geometry().bottom(), areaRect.bottom());
    }
    // A hidden child that is fitted stays hidden.
    children[1]->hide();
    children[1]->FitToContent();
    EXPECT_TRUE(children[1]->isHidden());

    client.CmFileClose();
    EXPECT_EQ(client.Children().size(), 2u);
    EXPECT_TRUE(client.CloseChildren()); // each child frees its part's report once (checked by the sanitizer)
    EXPECT_TRUE(client.Children().empty());
    EXPECT_FALSE(client.CeFile(MainWinMDIClient::kFileSave));
}

// The next file dialog starts in the folder of the file chosen last; a file in the root leaves the root itself.
TEST_F(MainWinMDITest, TheLastFolderIsTheChosenFilesFolderAndTheRootStaysTheRoot) {
    const struct {
        const char* chosen;
        const char* folder;
    } cases[] = {{"/backup.zip", "/"}, {"/data/backup.zip", "/data"}, {"/data/sub/backup.zip", "/data/sub"}};
    for (const auto& c : cases) {
        answer = c.chosen;
        std::string path;
        ASSERT_GT(client.GetSaveFileName(path, "Backup to Zip file", {{"Zip files (*.zip)", "*.zip"}}), 0);
        EXPECT_EQ(path, c.chosen);
        EXPECT_EQ(client.LastFolder(), c.folder) << c.chosen;
    }
    answer.clear(); // cancelled: the last folder stays
    std::string path;
    EXPECT_EQ(client.GetSaveFileName(path, "Backup to Zip file", {{"Zip files (*.zip)", "*.zip"}}), -1);
    EXPECT_EQ(client.LastFolder(), "/data/sub");
}

TEST_F(MainWinMDITest, SaveWritesEveryPartOfTheChainAsTextEvenWhenTheTitleEndsInADigit) {
    const auto children = OpenLongReport();
    area.setActiveSubWindow(children[1]);
    answer = (dir / "fuel report.xls").string();
    client.CmFileSave();
    EXPECT_EQ(titles, std::vector<std::string>{"Save Report"});
    EXPECT_EQ(client.LastFolder(), dir.string());
    const std::string text = ReadAll(answer);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("PK"), std::string::npos); // text, not a spreadsheet, with continuation parts
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_GE(lines, 12u); // the body rows of all three parts

    // With the second part closed only the first part is saved, as text still: its report has a continuation.
    children[1]->close();
    area.setActiveSubWindow(children[0]);
    answer = (dir / "first only.xls").string();
    filter = 1;
    client.CmFileSave();
    const std::string first = ReadAll(answer);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first.find("PK"), std::string::npos);
    EXPECT_LT(first.size(), text.size());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(MainWinMDITest, AReportOfOnePartIsSavedInTheFormatOfTheChosenFilter) {
    std::vector<std::unique_ptr<RPT_RptWFtrs>> parts;
    parts.push_back(rpt_test::MakeReport(*styles, 1, 4));
    client.OpenReportWindows(std::move(parts), "Fuel report");
    const struct {
        int filter;
        const char* file;
        bool spreadsheet;
    } cases[] = {{1, "one.xls", true}, {2, "one.txt", false}};
    for (const auto& c : cases) {
        filter = c.filter;
        answer = (dir / c.file).string();
        client.CmFileSave();
        const std::string saved = ReadAll(answer);
        ASSERT_FALSE(saved.empty()) << c.file;
        EXPECT_EQ(saved.rfind("PK", 0) == 0, c.spreadsheet) << c.file;
        if (!c.spreadsheet) { // a text file for Windows programs: the UTF-8 mark, then CR LF line ends only
            EXPECT_EQ(saved.rfind("\xEF\xBB\xBF" "Fuel by jurisdiction\t", 0), 0u) << saved;
            std::size_t lines = 0;
            for (std::size_t at = saved.find('\n'); at != std::string::npos; at = saved.find('\n', at + 1), ++lines)
                EXPECT_EQ(saved[at - 1], '\r') << "line " << lines;
            EXPECT_EQ(lines, 3u + 4);
        }
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(MainWinMDITest, OpeningASavedTaxFormOffersTaxFormFilesAndAllFiles) {
    DV_FileFilters offered;
    std::string title;
    client.SetFileDialogs(
        [&](const std::string& t, const DV_FileFilters& filters, std::string& path) {
            title = t;
            offered = filters;
            path = (dir / "q1.tfm").string();
            return 1;
        },
        {});
    std::string opened;
    client.SetTaxFormFileOpener([&](const std::string& path) { opened = path; });
    client.CmFileOpen();
    EXPECT_EQ(title, "Open Tax Form");
    EXPECT_EQ(offered, (DV_FileFilters{{"Tax Form files (*.tfm)", "*.tfm"}, {"All Files (*.*)", "*.*"}}));
    EXPECT_EQ(opened, (dir / "q1.tfm").string());
    EXPECT_EQ(client.LastFolder(), dir.string());
}

TEST_F(MainWinMDITest, AFailedOrCancelledSaveLeavesNoFileAndAFailureIsShown) {
    OpenLongReport();
    answer.clear(); // cancelled
    client.CmFileSave();
    EXPECT_TRUE(boxes.Shown().empty());
    answer = (dir / "no such folder" / "r.txt").string();
    filter = 2;
    client.CmFileSave();
    EXPECT_FALSE(boxes.Shown().empty());
    EXPECT_FALSE(fs::exists(answer));
}

TEST_F(MainWinMDITest, PrintAndPrintAllActOnReportWindows) {
    const auto children = OpenLongReport();
    const std::string pdf = (dir / "printed.pdf").string();
    RPT_Win::SetPrintFile(pdf);
    EXPECT_TRUE(client.CeFile(MainWinMDIClient::kPrint));
    EXPECT_TRUE(client.CeFile(MainWinMDIClient::kPrintAllReports));
    EXPECT_FALSE(client.CeFile(MainWinMDIClient::kPrintAllTaxForms));
    client.CmPrint(false);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(ReadAll(pdf).substr(0, 4), "%PDF");
    fs::remove(pdf);
    client.CmPrintAll(MainWinMDIClient::kPrintAllReports);
    EXPECT_TRUE(fs::exists(pdf));
    EXPECT_TRUE(boxes.Shown().empty());
}

// A trip sheet's own window (stops, routing trip sheet) prints its sheet fitted to one page across: as many pages
// down as the sheet asked for when it was fitted already, else as many as it needs.
TEST_F(MainWinMDITest, ATripSheetsWindowPrintsItsSheetOnOnePageAcross) {
    const std::string pdf = (dir / "sheet.pdf").string();
    int dialogs = 0;
    auto previous = platform::ss::SetPrintDialogHook([&](QPrinter& printer) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    const struct {
        bool fitted;
        int down, across;
        int downAfter;
    } cases[] = {{false, 2, 3, 999}, {true, 3, 2, 3}};
    for (const auto& c : cases) {
        auto* sheet = new DV_BaseSS(nullptr, "Stops");
        ASSERT_TRUE(sheet->Create());
        platform::ss::Book* book = sheet->GetBook();
        book->SetTextRC(1, 1, "Stop 1");
        book->SetPrintScale(80, c.fitted, c.down, c.across);
        auto* window = new TripSheetMDIChild(&area, "Stops", sheet, nullptr);
        window->ShowBesideTripSheet();
        EXPECT_TRUE(window->Print(true));
        int scale = 0, down = 0, across = 0;
        bool fit = false;
        book->GetPrintScale(scale, fit, down, across);
        EXPECT_TRUE(fit) << c.fitted;
        EXPECT_EQ(down, c.downAfter) << c.fitted;
        EXPECT_EQ(across, 1) << c.fitted;
        EXPECT_EQ(ReadAll(pdf).substr(0, 4), "%PDF");
        fs::remove(pdf);
        window->close();
    }
    EXPECT_EQ(dialogs, 2);
    // Ctrl+P prints at once, without the print dialog; File > Print... asks first.
    {
        auto* sheet = new DV_BaseSS(nullptr, "Stops");
        ASSERT_TRUE(sheet->Create());
        sheet->GetBook()->SetTextRC(1, 1, "Stop 1");
        auto* window = new TripSheetMDIChild(&area, "Stops", sheet, nullptr);
        window->ShowBesideTripSheet();
        ASSERT_TRUE(platform::RouteCommand(MainWinMDIClient::kPrintNow, window));
        EXPECT_EQ(dialogs, 2);
        ASSERT_TRUE(platform::RouteCommand(MainWinMDIClient::kPrint, window));
        EXPECT_EQ(dialogs, 3);
        EXPECT_EQ(ReadAll(pdf).substr(0, 4), "%PDF");
        fs::remove(pdf);
        window->close();
    }
    // A window whose client is no sheet prints nothing.
    auto* other = new TripSheetMDIChild(&area, "Other", new QLabel("no sheet"), nullptr);
    other->ShowBesideTripSheet();
    EXPECT_FALSE(other->Print(true));
    EXPECT_EQ(dialogs, 3);
    other->close();
    platform::ss::SetPrintDialogHook(previous);
}

// Print All prints the tax forms in the children's order, except that of exactly four children a first form
// "qcifta02" waits for a second form "qcifta01" and follows it.
TEST(MainWinMDIClient, TaxFormsPrintInOrderWithQuebecsSecondFormAfterItsFirst) {
    using Order = std::vector<size_t>;
    struct Case {
        std::vector<std::string> ids;
        size_t children;
        Order order;
    } cases[] = {
        {{"qcifta02", "qcifta01", "onifta01", "nyifta01"}, 4, {1, 0, 2, 3}},
        {{"QCIFTA02", "QCIFTA01", "onifta01", "nyifta01"}, 4, {1, 0, 2, 3}},
        {{"qcifta02", "onifta01", "qcifta01", "nyifta01"}, 4, {1, 2, 3, 0}},
        {{"qcifta02", "qcifta01", "onifta01"}, 3, {0, 1, 2}},
        {{"qcifta02", "qcifta01", "onifta01"}, 4, {1, 0, 2}},
        {{"nyifta01", "qcifta02", "qcifta01", "onifta01"}, 4, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWinMDIClient::TaxFormPrintOrder(c.ids, c.children), c.order);
}

TEST_F(MainWinMDITest, CommandsFollowTheProgramWideSwitch) {
    const auto children = OpenLongReport();
    client.DisableCommands();
    for (int command : {MainWinMDIClient::kFileOpen, MainWinMDIClient::kFileSave, MainWinMDIClient::kPrint})
        EXPECT_FALSE(client.CeFile(command)) << command;
    EXPECT_TRUE(client.CeFile(MainWinMDIClient::kPrintSetup));
    for (auto* child : children) EXPECT_FALSE(child->CommandsEnabled());
    client.EnableCommands();
    EXPECT_TRUE(client.CeFile(MainWinMDIClient::kFileSave));
    for (auto* child : children) EXPECT_TRUE(child->CommandsEnabled());
}

// A child with unsaved work whose user keeps it open.
class RefusingChild : public MainWinMDIChild {
public:
    using MainWinMDIChild::MainWinMDIChild;
    bool CanClose() override { return false; }
};

TEST_F(MainWinMDITest, ClosingTheProgramAsksEveryChildAndClosesNone) {
    OpenLongReport();
    EXPECT_TRUE(client.CanCloseChildren());
    auto* refusing = new RefusingChild(&area, "Trip Sheet", nullptr);
    refusing->CreateOrRaise();
    EXPECT_FALSE(client.CanCloseChildren());
    EXPECT_EQ(client.Children().size(), 4u); // asking closes nothing
}

TEST_F(MainWinMDITest, PrintSetupWithoutAReportWindowChangesTheClientsPrinter) {
    platform::ScriptedModals modals;
    QPrinter* shown = nullptr;
    modals.OnPageSetup([&](QPrinter& printer) {
        shown = &printer;
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setPageSize(QPageSize(QPageSize::Legal));
        return true;
    });
    client.CmPrintSetup();
    // The page set-up dialog (printer, paper, orientation), not a print dialog.
    ASSERT_EQ(modals.Asked(), std::vector<std::string>{"page setup"});
    EXPECT_EQ(shown, &client.PrinterSetup()) << "the dialog works on the client's own printer set-up";
    EXPECT_EQ(client.PrinterSetup().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(client.PrinterSetup().pageLayout().pageSize().id(), QPageSize::Legal);

    // The next Print Setup starts from the choice kept; a cancelled one leaves it as it was.
    QPageLayout::Orientation seen = QPageLayout::Portrait;
    modals.OnPageSetup([&](QPrinter& printer) {
        seen = printer.pageLayout().orientation();
        return false;
    });
    client.CmPrintSetup();
    EXPECT_EQ(seen, QPageLayout::Landscape);
    EXPECT_EQ(client.PrinterSetup().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(client.PrinterSetup().pageLayout().pageSize().id(), QPageSize::Legal);
}

// A tax form as the client area sees it: a sheet that prints by its own print settings.
class SheetForm : public DV_BaseSS, public DV_TaxFormView {
public:
    SheetForm() : DV_BaseSS(nullptr, "Form") {}
    std::string FormFileName() const override { return "nyifta01.tfm"; }
    bool SaveForm(const std::string&) override { return false; }
    bool PrintForm(bool) override { return false; }
    std::string FormID() const override { return "nyifta01"; }
};

// A tax form that notes each print it is asked for.
class RecordingForm : public QLabel, public DV_TaxFormView {
public:
    RecordingForm(std::string id, std::vector<std::string>& printed) : id_(std::move(id)), printed_(printed) {}
    std::string FormFileName() const override { return id_ + ".tfm"; }
    bool SaveForm(const std::string&) override { return false; }
    bool PrintForm(bool showDialog) override {
        printed_.push_back(id_ + (showDialog ? " with dialog" : ""));
        return true;
    }
    std::string FormID() const override { return id_; }

private:
    std::string id_;
    std::vector<std::string>& printed_;
};

// A tax form the user typed into.
class TypedForm : public QLabel, public DV_TaxFormView {
public:
    std::string FormFileName() const override { return "ilifta01.tfm"; }
    bool SaveForm(const std::string&) override { return false; }
    bool PrintForm(bool) override { return false; }
    bool IsFormModified() const override { return true; }
};

// A typed-into form whose changes the user gave up while a later window kept the program (or Close All) from
// closing stays open with them: the next close of it asks again instead of dropping them unasked.
TEST_F(MainWinMDITest, AFormKeptOpenByAnotherWindowsRefusalAsksAgainWhenItCloses) {
    QPointer<MainWinMDIChild> first = client.OpenTaxFormWindow(new TypedForm, "Illinois IFTA");
    QPointer<MainWinMDIChild> second = client.OpenTaxFormWindow(new TypedForm, "Indiana IFTA");
    boxes.Answer(platform::BoxAnswer::No);     // the first: drop its changes
    boxes.Answer(platform::BoxAnswer::Cancel); // the second: keep it open
    EXPECT_FALSE(client.CloseChildren());
    ASSERT_EQ(boxes.Shown().size(), 2u);
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());

    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Cancel);
    first->close();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Do you wish to save changes?");
    EXPECT_FALSE(first.isNull());
    EXPECT_FALSE(first->isHidden()); // Cancel keeps it open
}

// Print All > Tax Forms prints every form, in the children's order and without a dialog; a report among them is
// left alone.
TEST_F(MainWinMDITest, PrintAllTaxFormsPrintsTheFormsAndSkipsReports) {
    const auto printerCheck = MainWinMDIClient::PrinterCheck();
    MainWinMDIClient::PrinterCheck() = [] { return true; };
    std::vector<std::string> printed;
    client.OpenTaxFormWindow(new RecordingForm("nyifta01", printed), "New York IFTA");
    std::vector<std::unique_ptr<RPT_RptWFtrs>> report;
    report.push_back(rpt_test::MakeReport(*styles, 1, 4));
    client.OpenReportWindows(std::move(report), "Mileage");
    client.OpenTaxFormWindow(new RecordingForm("ilifta01", printed), "Illinois IFTA");
    const std::string pdf = (dir / "report.pdf").string();
    RPT_Win::SetPrintFile(pdf);
    ASSERT_TRUE(client.CeFile(MainWinMDIClient::kPrintAllTaxForms));
    client.CmPrintAll(MainWinMDIClient::kPrintAllTaxForms);
    EXPECT_EQ(printed, (std::vector<std::string>{"nyifta01", "ilifta01"}));
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_TRUE(boxes.Shown().empty());
    MainWinMDIClient::PrinterCheck() = printerCheck;
}

// Quebec's second form waits for its first only when the two are the first two of exactly four children: behind
// a report, or with a report making a fifth child, the forms print as they come.
TEST_F(MainWinMDITest, PrintAllTaxFormsHoldsQuebecsSecondFormBackOnlyAsTheFirstChild) {
    const auto printerCheck = MainWinMDIClient::PrinterCheck();
    MainWinMDIClient::PrinterCheck() = [] { return true; };
    const auto report = [this] {
        std::vector<std::unique_ptr<RPT_RptWFtrs>> parts;
        parts.push_back(rpt_test::MakeReport(*styles, 1, 4));
        client.OpenReportWindows(std::move(parts), "Mileage");
    };
    struct Case {
        const char* what;
        bool reportFirst;
        std::vector<std::string> forms;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"four forms", false, {"qcifta02", "qcifta01", "onifta01", "nyifta01"},
         {"qcifta01", "qcifta02", "onifta01", "nyifta01"}},
        {"a report first, then three forms", true, {"qcifta02", "qcifta01", "onifta01"},
         {"qcifta02", "qcifta01", "onifta01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (QMdiSubWindow* sub : client.Area()->subWindowList())
            delete sub;
        std::vector<std::string> printed;
        if (c.reportFirst)
            report();
        for (const auto& id : c.forms)
            client.OpenTaxFormWindow(new RecordingForm(id, printed), id);
        client.CmPrintAll(MainWinMDIClient::kPrintAllTaxForms);
        EXPECT_EQ(printed, c.order);
    }
    MainWinMDIClient::PrinterCheck() = printerCheck;
}

TEST_F(MainWinMDITest, PrintSetupOfATaxFormSetsUpItsOwnSheet) {
    auto* form = new SheetForm;
    ASSERT_TRUE(form->Create());
    client.OpenTaxFormWindow(form, "New York IFTA");
    platform::ScriptedModals modals;
    modals.OnPageSetup([](QPrinter& printer) {
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    client.CmPrintSetup();
    ASSERT_EQ(modals.Asked(), std::vector<std::string>{"page setup"});
    EXPECT_TRUE(form->GetBook()->Print().landscape) << "the form prints by its sheet's settings";
    EXPECT_EQ(client.PrinterSetup().pageLayout().orientation(), QPageLayout::Portrait)
        << "the client's printer set-up is the trip sheets' and trip lists'";
}

TEST_F(MainWinMDITest, PrintSetupOfAReportWindowOpensThePageSetUpAndKeepsItsOrientation) {
    const auto children = OpenLongReport();
    RPT_Win::SetLandscape(0);
    platform::ScriptedModals modals;
    modals.OnPageSetup([](QPrinter& printer) {
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    client.CmPrintSetup();
    ASSERT_EQ(modals.Asked(), std::vector<std::string>{"page setup"});
    EXPECT_EQ(RPT_Win::GetLandscape(), 1);

    modals.OnPageSetup([](QPrinter& printer) {
        printer.setPageOrientation(QPageLayout::Portrait);
        return false; // cancelled: the report keeps its orientation
    });
    client.CmPrintSetup();
    EXPECT_EQ(RPT_Win::GetLandscape(), 1);
    RPT_Win::SetLandscape(0);
}

// A report long enough for a progress box is filled once, as its window is made inside the main window: its
// progress box then belongs to the main window (which it holds while the rows go in), and the rows are not put in a
// second time.
TEST_F(MainWinMDITest, AReportWindowIsFilledOnceWithItsProgressBoxOverTheMainWindow) {
    struct ProgressBoxes : QObject {
        std::vector<QWidget*> owners;  // the window over which each progress box was made
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::WindowTitleChange)
                if (auto* box = qobject_cast<QProgressDialog*>(watched))
                    owners.push_back(box->parentWidget() ? box->parentWidget()->window() : nullptr);
            return false;
        }
    } boxesMade;
    QCoreApplication::instance()->installEventFilter(&boxesMade);
    std::vector<std::unique_ptr<RPT_RptWFtrs>> parts;
    parts.push_back(rpt_test::MakeReport(*styles, 1, 20000));
    const auto children = client.OpenReportWindows(std::move(parts), "Long report");
    QCoreApplication::instance()->removeEventFilter(&boxesMade);
    ASSERT_EQ(children.size(), 1u);
    ASSERT_EQ(boxesMade.owners.size(), 1u);
    EXPECT_EQ(boxesMade.owners[0], area.window());
}

} // namespace
