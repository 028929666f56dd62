// A filled return closed from the real main window while a value is still being typed into one of its cells:
// the typed value counts as a change (the close asks), Cancel keeps the window with the value, and Yes saves the
// form with it before the program closes.
#include "foundation/db/DB_General.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/sheet/SheetTemplates.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetView.h"
#include "shell/DV_Application.h"
#include "tax/TaxFormsDialogFixture.h"

#include <QLineEdit>
#include <QPointer>

#include <filesystem>

namespace {

// The tax-forms fixture under a name of its own: that fixture's suite is instantiated with its own tests.
class TaxFormCloseTest : public taxtest::TaxFormsDialogTest {};

// Puts the form's interest factor cell in edit with the text typed and leaves the edit open.
void TypeWithoutEnding(DV_TaxFormWindow& form, const char* text) {
    platform::ss::Book& book = *form.GetBook();
    std::string ref;
    ASSERT_EQ(book.GetDefinedName("InterestFactor", ref), platform::ss::kSSOk);
    ref = ref.substr(ref.rfind('!') + 1);
    const int row = CellRefRow(ref), col = CellRefColumn(ref);
    book.SetSelection(row, col, row, col);
    book.SetActiveCell(row, col);
    const QString typed = QString::fromUtf8(text);
    ASSERT_TRUE(form.View()->StartEdit(&typed));
    ASSERT_TRUE(form.View()->IsEditing());
}

TEST_P(TaxFormCloseTest, AValueStillBeingTypedIsAskedAboutWhenTheFormOrTheProgramCloses) {
    UseReturnQuarterWithShippedForms();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    MainWinMDIClient& client = *windows_.MDIClient();
    RunTaxForms([](DV_TaxFormsDlg& dialog) { OpenNewYork(dialog); });
    QPointer<MainWinMDIChild> child = taxtest::FormWindow(client, "New York IFTA Quarterly Fuel Tax Return");
    ASSERT_FALSE(child.isNull());
    auto* form = dynamic_cast<DV_TaxFormWindow*>(child->ClientWindow());
    ASSERT_NE(form, nullptr);
    ASSERT_FALSE(form->IsFormModified());
    std::string ref;
    ASSERT_EQ(form->GetBook()->GetDefinedName("InterestFactor", ref), platform::ss::kSSOk);
    const std::string cell = ref.substr(ref.rfind('!') + 1);
    const auto interest = [&] { return form->GetBook()->GetNumberRC(CellRefRow(cell), CellRefColumn(cell)); };

    // The close box with the edit open: asked; Cancel keeps the window and the value typed.
    TypeWithoutEnding(*form, "0.005");
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Cancel);
    child->close();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Do you wish to save changes?");
    ASSERT_FALSE(child.isNull());
    EXPECT_FALSE(child->isHidden());
    EXPECT_DOUBLE_EQ(interest(), 0.005);

    // The program's close with another value still being typed: Yes saves the form with it, then the program may
    // close.
    const std::string saved = (Database().Folder() / "ny-typed.tfm").string();
    const auto answer = [&saved](const std::string&, const DV_FileFilters&, std::string& path) {
        path = saved;
        return 1;
    };
    client.SetFileDialogs(answer, answer);
    TypeWithoutEnding(*form, "0.0075");
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Yes);
    EXPECT_TRUE(app.CanClose());
    ASSERT_GE(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Do you wish to save changes?");
    ASSERT_TRUE(std::filesystem::exists(saved));
    platform::ss::Book reread;
    std::string error;
    ASSERT_TRUE(LoadWorkbookArchive(reread, saved, &error)) << error;
    EXPECT_DOUBLE_EQ(reread.GetNumberRC(CellRefRow(cell), CellRefColumn(cell)), 0.0075);
}

DERVANE_DB_TEST_SUITE(TaxFormCloseTest);

}  // namespace
