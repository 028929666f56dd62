// Tax forms that take values from other open forms of the quarter, driven from the real main window on both
// engines.
#include "platform/spreadsheet/Book.h"
#include "shell/DV_Application.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "tax/BookFormSheet.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/DV_TaxFormWindow.h"
#include "tax/TaxFormsDialogFixture.h"

#include <gmock/gmock.h>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

namespace {

class TaxFormReferencesTest : public taxtest::TaxFormsDialogTest {};

// Forms that take values from other open forms of the quarter: the referenced form's number goes into the
// target when it is not 0, again whenever the referenced form changes; a definition without both names is
// reported; the forms without data are closed, a saved form stays.
TEST_P(TaxFormReferencesTest, FormsTakeValuesFromTheFormsTheyReferTo) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    MainWinMDIClient& client = *windows_.MDIClient();
    auto calcs = std::make_shared<DV_TaxCalcs>(1, 2026, false);
    calcs->ReadBusinessData();
    ASSERT_TRUE(calcs->Compute());
    const auto blank = [](const std::string& id, const std::string& refForm,
                          std::initializer_list<std::pair<const char*, const char*>> texts) {
        TaxForm form;
        form.FormID = id;
        form.FormName = id;
        form.RefForm1 = "another";
        form.RefForm2 = refForm;
        auto* window = new DV_TaxFormWindow("KY", form, "");
        window->Sheet().Ensure();
        platform::ss::Book& book = *window->GetBook();
        book.SetMaxRow(5);
        book.SetMaxCol(5);
        int row = 1;
        for (const auto& [name, text] : texts) {
            book.SetDefinedName(name, "$A$" + std::to_string(row));
            book.SetTextRC(row++, 1, text);
        }
        return window;
    };
    // The two forms refer to each other: the source echoes the referring form's credit.
    DV_TaxFormWindow* source =
        blank("kyifta01", "kystat01", {{"NetTax", ""}, {"Zero", ""}, {"Reference1", "Echo,Credit"}, {"Echo", ""}});
    client.OpenTaxFormWindow(source, "source");
    source->FillForm(calcs);
    source->GetBook()->SetNumberRC(1, 1, 125.5);
    source->GetBook()->SetNumberRC(2, 1, 0);

    DV_TaxFormWindow* referring =
        blank("kystat01", "kyifta01", {{"Reference1", "Credit, NetTax"}, {"Reference2", "Other,Zero"}, {"Credit", ""},
                                       {"Other", ""}});
    referring->GetBook()->SetNumberRC(4, 1, 7);
    client.OpenTaxFormWindow(referring, "referring");
    EXPECT_EQ(referring->FillForm(calcs), 1);
    BookFormSheet sheet(*referring->GetBook());
    EXPECT_DOUBLE_EQ(sheet.Number("Credit"), 125.5);
    EXPECT_DOUBLE_EQ(sheet.Number("Other"), 7);  // a source of 0 leaves the target alone

    BookFormSheet echo(*source->GetBook());
    EXPECT_DOUBLE_EQ(echo.Number("Echo"), 125.5);

    // A change of the referenced form reaches the form that refers to it, and back, and comes to rest.
    source->GetBook()->SetNumberRC(1, 1, 200);
    EXPECT_DOUBLE_EQ(sheet.Number("Credit"), 200);
    EXPECT_DOUBLE_EQ(echo.Number("Echo"), 200);

    // A referenced figure that falls to 0 takes the figure it gave with it, along the references both ways; a
    // target never taken from its source keeps what it holds.
    source->GetBook()->SetNumberRC(1, 1, 0);
    EXPECT_DOUBLE_EQ(sheet.Number("Credit"), 0);
    EXPECT_DOUBLE_EQ(echo.Number("Echo"), 0);
    EXPECT_DOUBLE_EQ(sheet.Number("Other"), 7);
    source->GetBook()->SetNumberRC(1, 1, 200);
    EXPECT_DOUBLE_EQ(sheet.Number("Credit"), 200);

    DV_TaxFormWindow* malformed = blank("kystat02", "kyifta01", {{"Reference1", "Credit"}, {"Credit", ""}});
    client.OpenTaxFormWindow(malformed, "malformed");
    EXPECT_EQ(malformed->FillForm(calcs), 0);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Incorrect definition for reference 1");

    // A form whose only reference reads a source of 0 is left as it was and holds no data.
    DV_TaxFormWindow* zero = blank("kystat03", "kyifta01", {{"Reference1", "Other,Zero"}, {"Other", ""}});
    zero->GetBook()->SetNumberRC(2, 1, 9);
    client.OpenTaxFormWindow(zero, "zero");
    EXPECT_EQ(zero->FillForm(calcs), 0);
    EXPECT_FALSE(zero->HasData());
    EXPECT_DOUBLE_EQ(BookFormSheet(*zero->GetBook()).Number("Other"), 9);
    EXPECT_EQ(boxes.Shown().size(), 1u);

    auto* saved = new DV_TaxFormWindow();
    client.OpenTaxFormWindow(saved, "saved.tfm");
    EXPECT_TRUE(saved->HasData());
    EXPECT_EQ(saved->GetTaxYear(), 0);
    EXPECT_FALSE(saved->ResolveReferences());
    client.CloseEmptyTaxForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<std::string> open;
    for (MainWinMDIChild* child : client.TaxFormChildren()) open.push_back(child->windowTitle().toStdString());
    // The source holds data since it took the referring form's credit; the malformed form holds none.
    EXPECT_THAT(open, ::testing::UnorderedElementsAre("source", "referring", "saved.tfm"));
}

// A form kept per fuel type reads the referenced form of its own fuel type, or of the fuel type its reference
// names; the first referenced form that has the source cell is the one read.
TEST_P(TaxFormReferencesTest, ReferencesReadTheFormOfTheirFuelType) {
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    MainWinMDIClient& client = *windows_.MDIClient();
    auto calcs = std::make_shared<DV_TaxCalcs>(1, 2026, false);
    calcs->ReadBusinessData();
    ASSERT_TRUE(calcs->Compute());
    const auto open = [&](const std::string& id, const std::string& fuel, const std::string& refForm,
                          std::initializer_list<std::pair<const char*, const char*>> texts) {
        TaxForm form;
        form.FormID = id;
        form.FormName = id;
        form.RefForm1 = refForm;
        form.RefForm2 = "kysource";
        auto* window = new DV_TaxFormWindow("KY", form, fuel);
        window->Sheet().Ensure();
        platform::ss::Book& book = *window->GetBook();
        int row = 1;
        for (const auto& [name, text] : texts) {
            book.SetDefinedName(name, "$A$" + std::to_string(row));
            book.SetTextRC(row++, 1, text);
        }
        client.OpenTaxFormWindow(window, id + " " + fuel);
        window->FillForm(calcs);
        return window;
    };
    // The gasoline form opens first, so a search that ignored the fuel type would find it.
    DV_TaxFormWindow* gas = open("kysource", "G", "", {{"Amount", ""}});
    gas->GetBook()->SetNumberRC(1, 1, 10);
    DV_TaxFormWindow* diesel = open("kysource", "D", "", {{"Amount", ""}});
    diesel->GetBook()->SetNumberRC(1, 1, 20);
    // The first referenced form lacks the source cell: the next one is read.
    open("kyfirst", "D", "", {{"Other", "5"}});
    DV_TaxFormWindow* referring =
        open("kyreader", "D", "kyfirst",
             {{"Reference1", "Own,Amount"}, {"Reference2", "Gas,Amount,G"}, {"Own", ""}, {"Gas", ""}});
    BookFormSheet sheet(*referring->GetBook());
    EXPECT_DOUBLE_EQ(sheet.Number("Own"), 20);
    EXPECT_DOUBLE_EQ(sheet.Number("Gas"), 10);
    EXPECT_TRUE(referring->HasData());
    EXPECT_TRUE(boxes.Shown().empty());
}

DERVANE_DB_TEST_SUITE(TaxFormReferencesTest);

}  // namespace
