// Tax forms open while Tools > Backup closes the database connection around its copy and opens it again, from the
// real main window on both engines (the settings name a local file, so on the server the connection is closed and
// opened anew as after a server that came back). The quarter's computation lay in work tables of the old connection, which are
// gone; the open forms hold no part of it: what they show and what was typed into them stays, they save, print and
// refresh the forms that refer to them as before, and the tax-forms dialog asks for the base data anew instead of
// filling returns from the empty tables.
#include "foundation/db/DB_General.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/sheet/SheetTemplates.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetView.h"
#include "shell/DV_Application.h"
#include "tax/TaxFormsDialogFixture.h"

#include <QMdiArea>
#include <QPointer>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class TaxFormsReopenedDatabaseTest : public taxtest::TaxFormsDialogTest {};

// The cell a defined name of the form's sheet stands for, as row and column.
std::pair<int, int> NamedCell(platform::ss::Book& book, const std::string& name) {
    std::string ref;
    EXPECT_EQ(book.GetDefinedName(name, ref), platform::ss::kSSOk) << name;
    ref = ref.substr(ref.rfind('!') + 1);
    return {CellRefRow(ref), CellRefColumn(ref)};
}

// Types the text into the named cell of the form and ends the entry as Enter does.
void Type(DV_TaxFormWindow& form, const std::string& name, const char* text) {
    platform::ss::Book& book = *form.GetBook();
    const auto [row, col] = NamedCell(book, name);
    book.SetSelection(row, col, row, col);
    book.SetActiveCell(row, col);
    const QString typed = QString::fromUtf8(text);
    ASSERT_TRUE(form.View()->StartEdit(&typed));
    ASSERT_TRUE(form.View()->CommitEdit());
}

double Number(DV_TaxFormWindow& form, const std::string& name) {
    const auto [row, col] = NamedCell(*form.GetBook(), name);
    return form.GetBook()->GetNumberRC(row, col);
}

TEST_P(TaxFormsReopenedDatabaseTest, OpenFormsKeepWorkingAndTheBaseDataAreAskedForAgain) {
    UseReturnQuarterWithShippedForms();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    MainWinMDIClient& client = *windows_.MDIClient();
    RunTaxForms([](DV_TaxFormsDlg& dialog) { OpenNewYork(dialog); });
    ASSERT_NE(app.CurrentTaxCalcs(), nullptr);
    const QPointer<MainWinMDIChild> child = taxtest::FormWindow(client, "New York IFTA Quarterly Fuel Tax Return");
    ASSERT_FALSE(child.isNull());
    auto* form = dynamic_cast<DV_TaxFormWindow*>(child->ClientWindow());
    ASSERT_NE(form, nullptr);
    Type(*form, "InterestFactor", "0.005");
    ASSERT_TRUE(form->IsFormModified());
    const std::string filled = form->GetBook()->WriteText();
    // The state return the IFTA return refers to, opened with it.
    const QPointer<MainWinMDIChild> stateChild =
        taxtest::FormWindow(client, "New York Highway Use Tax Return (MT-903)");
    ASSERT_FALSE(stateChild.isNull());
    auto* stateForm = dynamic_cast<DV_TaxFormWindow*>(stateChild->ClientWindow());
    const std::string stateFilled = stateForm->GetBook()->WriteText();

    // Tools > Backup (Any File): the connection is closed around the copy and opened anew.
    const std::string archive = (Database().Folder() / "backup.zip").string();
    const std::string databaseFile = (Database().Folder() / "x.db").string();
    client.SetFileDialogs(
        [&databaseFile](const std::string&, const DV_FileFilters&, std::string& path) {
            path = databaseFile;
            return 1;
        },
        [&archive](const std::string&, const DV_FileFilters&, std::string& path) {
            path = archive;
            return 1;
        });
    client.Area()->setActiveSubWindow(child);
    const unsigned long connection = gDatabase.Generation();
    boxes.Clear();
    ASSERT_TRUE(platform::RouteCommand(cm::kBackupAnyFile, windows_.MainWindow()));
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown().back().text.find("successfully zipped"), std::string::npos) << boxes.Shown().back().text;
    ASSERT_TRUE(gDatabase.IsOpen());
    ASSERT_NE(gDatabase.Generation(), connection) << "the backup opened the connection anew";
    ASSERT_EQ(Rows("TaxData", "State").size(), 0u) << "the work tables went with the old connection";
    EXPECT_EQ(app.CurrentTaxCalcs(), nullptr);

    // The form shows what it was filled with and what was typed, and takes more typing.
    ASSERT_FALSE(child.isNull());
    EXPECT_EQ(form->GetBook()->WriteText(), filled);
    ASSERT_FALSE(stateChild.isNull());
    EXPECT_EQ(stateForm->GetBook()->WriteText(), stateFilled);
    EXPECT_TRUE(form->IsFormModified());
    EXPECT_EQ(form->GetTaxYear(), 2026);
    EXPECT_EQ(form->GetTaxQuarter(), 1);
    Type(*form, "InterestFactor", "0.0075");
    EXPECT_DOUBLE_EQ(Number(*form, "InterestFactor"), 0.0075);

    // File > Save writes the form with the figures it shows.
    const std::string saved = (Database().Folder() / "ny.tfm").string();
    const auto answer = [&saved](const std::string&, const DV_FileFilters&, std::string& path) {
        path = saved;
        return 1;
    };
    client.SetFileDialogs(answer, answer);
    client.Area()->setActiveSubWindow(child);
    boxes.Clear();
    ASSERT_TRUE(platform::RouteCommand(cm::kSave, windows_.MainWindow()));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(form->IsFormModified());
    platform::ss::Book reread;
    std::string error;
    ASSERT_TRUE(LoadWorkbookArchive(reread, saved, &error)) << error;
    EXPECT_EQ(reread.WriteText(), form->GetBook()->WriteText());

    // Printing needs nothing of the computation either.
    const fs::path pdf = Database().Folder() / "ny.pdf";
    ASSERT_TRUE(form->PrintToPdf(pdf.string()));
    std::error_code ec;
    EXPECT_GT(fs::file_size(pdf, ec), 0u);

    // The dialog asks for the base data again; once generated, the return already open is kept as it is, what was
    // typed into it with it, and nothing is told of forms without data.
    const std::string shown = form->GetBook()->WriteText();
    boxes.Clear();
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        EXPECT_EQ(State(dialog), "\nBase data not generated");
        EXPECT_FALSE(dialog.Control(DV_TaxFormsDlg::kJurisdictions)->isEnabled());
        OpenNewYork(dialog);
    });
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    ASSERT_NE(app.CurrentTaxCalcs(), nullptr);
    ASSERT_FALSE(child.isNull());
    EXPECT_EQ(taxtest::FormWindow(client, "New York IFTA Quarterly Fuel Tax Return"), child.data());
    EXPECT_EQ(form->GetBook()->WriteText(), shown);
    EXPECT_EQ(client.TaxFormChildren().size(), 2u);

    // Its close still asks about what was typed since the save.
    Type(*form, "InterestFactor", "0.01");
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Cancel);
    child->close();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Do you wish to save changes?");
    ASSERT_FALSE(child.isNull());
    EXPECT_DOUBLE_EQ(Number(*form, "InterestFactor"), 0.01);
}

// The program's close with a figure typed into a return: the return asks (No), the backup reminder's copy of the
// local database closes and opens the connection, and the settings file cannot be written, so the close is
// refused. The return stays open with what was typed, still marked as changed, and the base data that went with
// the old connection are asked for again.
TEST_P(TaxFormsReopenedDatabaseTest, AClosingRefusedAfterTheRemindersCopyLeavesTheTypedReturn) {
    if (IsPostgres()) GTEST_SKIP() << "a server's database stays open around its dump";
    Exec("delete from TripLegs");
    Exec("delete from TripStops");
    Exec("delete from Company");
    AddReturnQuarter();
    Exec("update SystemSettings set BackUpReminder = 'A'");
    gDatabase.CommitWork();
    std::string databaseFile;
    gDatabase.GetDatabaseFile(databaseFile);
    const fs::path ini = Database().Folder() / "dervapp.ini";
    std::ofstream(ini) << "[DataBase]\nName=" << databaseFile << "\n[Tax Forms]\nPath=" << TAXFORM_DIR
                       << "\n[Trip Sheets]\nPath=s\n";
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    MainWinMDIClient& client = *windows_.MDIClient();
    RunTaxForms([](DV_TaxFormsDlg& dialog) { OpenNewYork(dialog); });
    const QPointer<MainWinMDIChild> child = taxtest::FormWindow(client, "New York IFTA Quarterly Fuel Tax Return");
    ASSERT_FALSE(child.isNull());
    auto* form = dynamic_cast<DV_TaxFormWindow*>(child->ClientWindow());
    Type(*form, "InterestFactor", "0.005");
    const std::string typed = form->GetBook()->WriteText();

    const unsigned long connection = gDatabase.Generation();
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::No);   // "Do you wish to save changes?"
    boxes.Answer(platform::BoxAnswer::Yes);  // the reminder's question
    const bool closed = app.CanClose();
    fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    EXPECT_FALSE(closed);
    ASSERT_GE(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[0].text, "Do you wish to save changes?");
    EXPECT_EQ(boxes.Shown()[1].text, "Do you wish to backup your database ?");
    EXPECT_NE(boxes.Shown().back().text.find("The settings could not be written"), std::string::npos);
    ASSERT_TRUE(gDatabase.IsOpen());
    ASSERT_NE(gDatabase.Generation(), connection) << "the reminder's copy opened the connection anew";

    ASSERT_FALSE(child.isNull());
    EXPECT_EQ(form->GetBook()->WriteText(), typed);
    EXPECT_TRUE(form->IsFormModified());
    EXPECT_EQ(app.CurrentTaxCalcs(), nullptr);
    RunTaxForms([&](DV_TaxFormsDlg& dialog) { EXPECT_EQ(State(dialog), "\nBase data not generated"); });
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Cancel);
    child->close();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Do you wish to save changes?");
    EXPECT_FALSE(child.isNull());
}

DERVANE_DB_TEST_SUITE(TaxFormsReopenedDatabaseTest);

}  // namespace
