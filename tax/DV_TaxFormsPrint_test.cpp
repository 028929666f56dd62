// Printing tax forms from the real main window on both engines: the reminder to sign, each part of a return on
// a page of its own, and a form that cannot be printed told while a cancelled print is not.
#include "tax/DV_TaxFormsDlg.h"

#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "platform/window/Notifications.h"
#include "shell/DV_AppServices.h"
#include "shell/DV_Application.h"
#include "shell/DV_IniSearch.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_QtAppWindows.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/TaxCommands.h"
#include "tax/TaxFixture.h"
#include "tax/TaxFormsDialogFixture.h"
#include "shell/DV_MainWindow.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "tax/BookFormSheet.h"
#include "tax/CanadianTaxRates.h"
#include "tax/DV_TaxFormWindow.h"
#include "tax/IftaReturn.h"

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QMdiArea>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

using taxtest::Leg;
using taxtest::Stop;
using taxtest::Unit;

namespace {

class TaxFormsPrintTest : public taxtest::TaxFormsDialogTest {};

// Before tax forms print, the signature reminder: "signature.txt" of the tax-forms folder in the viewer when the
// folder holds it, else a reminder box; nothing with [Tax Forms] Signature Warning off.
TEST_P(TaxFormsPrintTest, PrintingTaxFormsRemindsToSign) {
    const auto printerCheck = MainWinMDIClient::PrinterCheck();
    MainWinMDIClient::PrinterCheck() = [] { return true; };  // a printer is set up
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    MainWinMDIClient& client = *windows_.MDIClient();
    client.OpenTaxFormWindow(new DV_TaxFormWindow(), "saved.tfm");  // an empty form prints nothing
    const std::filesystem::path folder = app.GetTaxFormsPath();
    std::filesystem::create_directories(folder);
    // The reminders shown; the printer this machine lacks is told after them, in boxes titled "Print".
    const auto reminders = [&] {
        std::vector<std::string> seen;
        for (const auto& box : boxes.Shown())
            if (box.title != "Print") seen.push_back(box.text);
        for (const std::string& asked : modals_.Asked()) {
            if (asked.find("signature") != std::string::npos) seen.push_back(asked);
        }
        return seen;
    };
    ASSERT_TRUE(platform::RouteCommand(cm::kPrintAllForms, windows_.MainWindow()));
    EXPECT_THAT(reminders(), ::testing::ElementsAre("Remember to sign and date each printed tax form."));
    std::ofstream(folder / "signature.txt") << "Sign and date every return.";
    ASSERT_TRUE(platform::RouteCommand(cm::kPrintAllForms, windows_.MainWindow()));
    EXPECT_THAT(reminders(), ::testing::ElementsAre("Remember to sign and date each printed tax form.",
                                                    "dialog signature.txt"));
    app.Settings().signatureWarning = false;
    ASSERT_TRUE(platform::RouteCommand(cm::kPrintAllForms, windows_.MainWindow()));
    EXPECT_EQ(reminders().size(), 2u);
    MainWinMDIClient::PrinterCheck() = printerCheck;
}

// File > Print of a filled return from the main window, into a PDF read back page by page: a return on one page
// carries its schedule, totals, summary and declaration; one whose schedule has a continuation page (a page break
// of its own) prints the return on the first page and the continuation on the second, the declaration with the
// return rather than on a page of its own. The cells print their figures, never a formula or "#".
TEST_P(TaxFormsPrintTest, FileMenuPrintPutsEachPartOfAReturnOnItsOwnPage) {
    UseReturnQuarterWithShippedForms();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    app.Settings().signatureWarning = false;
    MainWinMDIClient& client = *windows_.MDIClient();
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 0, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        auto* list = dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions);
        for (const char* code : {"NY:", "KY:", "MI:"})
            list->findItems(code, Qt::MatchStartsWith).front()->setSelected(true);
        dialog.Dispatch(DV_TaxFormsDlg::kOpen);
    });
    struct Case {
        const char* form;
        size_t pages;
    } cases[] = {
        {"New York IFTA Quarterly Fuel Tax Return", 1},
        {"Kentucky IFTA Quarterly Fuel Tax Return", 2},
        {"Michigan IFTA Quarterly Fuel Tax Return", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        MainWinMDIChild* child = taxtest::FormWindow(client, c.form);
        ASSERT_NE(child, nullptr);
        client.Area()->setActiveSubWindow(child);
        const std::filesystem::path pdf = Database().Folder() / "form.pdf";
        modals_.OnPrint([&pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
            return true;
        });
        ASSERT_TRUE(platform::RouteCommand(cm::kPrint, windows_.MainWindow()));
        EXPECT_TRUE(boxes.Shown().empty());
        FILE* pipe = ::popen(("pdftotext -layout '" + pdf.string() + "' -").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string text;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        ::pclose(pipe);
        std::filesystem::remove(pdf);
        std::vector<std::string> pages;
        for (size_t at = 0, next; (next = text.find('\f', at)) != std::string::npos; at = next + 1)
            pages.push_back(text.substr(at, next - at));
        ASSERT_EQ(pages.size(), c.pages) << text;
        // The return: its lines to the last, the totals, what is due, and the declaration to sign.
        EXPECT_THAT(pages[0], ::testing::HasSubstr("IFTA Quarterly Fuel Tax Return"));
        EXPECT_THAT(pages[0], ::testing::ContainsRegex("WV +D +300 +300 +56 +56 +\\$?\\.357 +19.99"));
        EXPECT_THAT(pages[0], ::testing::ContainsRegex("Totals +9,000 +9,000 +1,676 +1,676"));
        EXPECT_THAT(pages[0], ::testing::HasSubstr("53.97"));
        EXPECT_THAT(pages[0], ::testing::HasSubstr("I declare that this return is true, correct and complete."));
        if (c.pages == 2) {
            EXPECT_THAT(pages[1], ::testing::HasSubstr("Subtotal"));
            EXPECT_THAT(pages[1], ::testing::Not(::testing::HasSubstr("I declare")));
        }
        EXPECT_THAT(text, ::testing::Not(::testing::ContainsRegex("#|SUM\\(|ROUND\\(")));
    }
}

// A form that cannot be printed (here into a folder that does not exist) is told, once; a print dialog the user
// cancels says nothing.
TEST_P(TaxFormsPrintTest, AFormThatCannotBePrintedIsToldAndACancelledPrintIsNot) {
    UseReturnQuarterWithShippedForms();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    app.Settings().signatureWarning = false;
    MainWinMDIClient& client = *windows_.MDIClient();
    RunTaxForms([](DV_TaxFormsDlg& dialog) { OpenNewYork(dialog); });
    MainWinMDIChild* child = taxtest::FormWindow(client, "New York IFTA Quarterly Fuel Tax Return");
    ASSERT_NE(child, nullptr);
    client.Area()->setActiveSubWindow(child);
    boxes.Clear();

    const std::string nowhere = (Database().Folder() / "no such folder" / "form.pdf").string();
    modals_.OnPrint([&nowhere](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(nowhere));
        return true;
    });
    ASSERT_TRUE(platform::RouteCommand(cm::kPrint, windows_.MainWindow()));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Print");
    EXPECT_EQ(boxes.Shown()[0].text, "The tax form could not be printed: the printer could not be used.");
    EXPECT_EQ(boxes.Shown()[0].icon, platform::BoxIcon::Error);
    boxes.Clear();

    modals_.AnswerPrint(false);
    ASSERT_TRUE(platform::RouteCommand(cm::kPrint, windows_.MainWindow()));
    EXPECT_TRUE(boxes.Shown().empty());
}

DERVANE_DB_TEST_SUITE(TaxFormsPrintTest);

}  // namespace
