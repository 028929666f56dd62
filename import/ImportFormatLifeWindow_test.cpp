// A format's life from Tools > Import Data... in the running program, on both engines: made in the advanced settings,
// shown by the import dialog as the one it imports by, and used by the import.
#include "import/ImportWindowFixture.h"
#include "import/ImportKinds.h"

namespace {

using namespace importwindow;

class ImportFormatLifeWindowTest : public ImportWindowTest {};

// A format made with New is added at the end of the sheet's list; once stored it stands among the other IDs in
// their order. The import dialog must show the format it imports by, not the one that took its old place.
TEST_P(ImportFormatLifeWindowTest, ANewFormatIsTheOneTheDialogShowsAndImportsBy) {
    Exec("insert into Units (ID, ActiveUnit) values ('101', 'Y')");
    gDatabase.CommitWork();
    const fs::path file = ShippedSample(Database().Folder(), "sample.trp");
    // Sorts before "Default", and carries the characters a statement must quote.
    const std::string id = "A'b \"c\" fmt";
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_ImportDlg&>(d);
        auto* formats = dialog.ControlAs<QComboBox>(DV_ImportDlg::kFormats);
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(importkind::kMultiStop);
        dialog.ControlAs<QLineEdit>(DV_ImportDlg::kFile)->setText(QString::fromStdString(file.string()));
        ASSERT_EQ(formats->currentText().toStdString(), "Default");
        modals.OnDialog([&](QDialog& s) {
            auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
            modals.OnDialog([&](QDialog& input) {
                auto& box = static_cast<platform::Dialog&>(input);
                box.ControlAs<QLineEdit>(TInputDialog::kEdit)->setText(QString::fromStdString(id));
                box.Dispatch(platform::IDOK);
            });
            sheet.FormatsPage()->Dispatch(DV_ImportFmtPage::kNew);
            ASSERT_EQ(sheet.Format()->ID(), id);
            // The new format places the fields as the shipped one does.
            ImportFormat shipped("Default", importkind::kMultiStop);
            shipped.Modified = false;
            for (size_t i = 0; i < shipped.Fields.size(); ++i) {
                ImpField& field = sheet.Format()->Fields[i];
                field.StartColumn = shipped.Fields[i].StartColumn;
                field.FieldLength = shipped.Fields[i].FieldLength;
                field.FormatString = shipped.Fields[i].FormatString;
            }
            sheet.Format()->Modified = true;
            sheet.FormatsPage()->ShowFormat(sheet.Format());
            sheet.Dispatch(DB_DialogCore::kClose);
        });
        dialog.Dispatch(DV_ImportDlg::kAdvanced);
        ASSERT_EQ(dialog.Format()->ID(), id);
        EXPECT_EQ(formats->currentText().toStdString(), id) << "the dialog shows the format it imports by";
        EXPECT_EQ(formats->findText("Default"), formats->currentIndex() + 1);
        dialog.Dispatch(DV_ImportDlg::kImport);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(ChooseMenu(Window(), "&Tools", "&Import Data..."));
    EXPECT_EQ(Count("ImportFormats", "DescriptionID = 'TRP' and ID = 'A''b \"c\" fmt' and ColumnName = 'City/Zip' and "
                                     "StartColumn = 39 and FieldLength = 30"),
              1);
    EXPECT_EQ(Count("Trips", "Number = '1001' and UnitID = '101' and Origin = 'Chicago, IL'"), 1);
}

} // namespace

DERVANE_DB_TEST_SUITE(ImportFormatLifeWindowTest);
