// Import files named as people name them, chosen with Browse from the main window's Import Data..., on both
// engines: accented and other scripts' letters, apostrophes, "&", "%", "$", a leading dash and a path longer than
// the 259 characters of the old file field are imported whole, their report written beside them, and the Formats
// page previews the file chosen.
#include "import/ImportWindowFixture.h"

#include "import/DV_ImportFmtPage.h"
#include "import/ImportKinds.h"

namespace {
using namespace importwindow;

class ImportPathsWindowTest : public ImportWindowTest {};

TEST_P(ImportPathsWindowTest, AFileChosenAnywhereIsImportedWholeAndReportedBesideIt) {
    std::string deep = "Transports Bélanger & Fils";
    while (deep.size() < 300) deep += "/Données 2026 - carburant d'hiver";
    const fs::path base = Database().Folder();
    const fs::path files[] = {
        base / "Transports Bélanger & Fils" / "Données 2026" / "O'Brien Trucking.fp",
        base / "Грузы 運送" / "-mai %s %n $HOME `id`.fp",
        base / deep / "cartes.fp",
    };
    ASSERT_GT(files[2].string().size(), 300u);
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        fs::create_directories(file.parent_path());
        importtest::WriteLines(file, {importtest::FpLine("", "U1", "03/20/2026", "0900AM", "Toledo, OH", "80", "280")});
        std::string preview;
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<DV_ImportDlg&>(d);
            dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(importkind::kFuelPurchases);
            modals.AnswerFile(file.string());
            dialog.Dispatch(DV_ImportDlg::kBrowse);
            EXPECT_EQ(dialog.ControlAs<QLineEdit>(DV_ImportDlg::kFile)->text().toStdString(), file.string());
            modals.OnDialog([&](QDialog& s) {
                auto& sheet = dynamic_cast<DV_ImportSettingDlg&>(s);
                preview = sheet.FormatsPage()->PreviewText();
                sheet.Dispatch(DB_DialogCore::kClose);
            });
            dialog.Dispatch(DV_ImportDlg::kAdvanced);
            dialog.Dispatch(DV_ImportDlg::kImport);
            dialog.Format()->Modified = false;
            dialog.Dispatch(DB_DialogCore::kClose);
        });
        ASSERT_TRUE(ChooseMenu(Window(), "&Tools", "&Import Data..."));
        EXPECT_NE(preview.find("Toledo, OH"), std::string::npos) << preview;
        EXPECT_EQ(Count("TripStops", "Gallons = 80"), 1) << decisions_.finalMessage;
        EXPECT_TRUE(fs::exists(fs::path(file).replace_extension(".log")));
        Exec("delete from TripStops");
        Exec("delete from Trips");
        gDatabase.CommitWork();
    }
}

DERVANE_DB_TEST_SUITE(ImportPathsWindowTest);

} // namespace
