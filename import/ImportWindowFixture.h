// The main-window fixture of the import tests: the running program with its settings file and main window on a
// test database, Tools > Import Data... driven by script, and the progress dialog's decision and final OK answered
// as the test sets them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/TipControlBar.h"
#include "foundation/ui/TInputDialog.h"
#include "import/DV_Import.h"
#include "import/DV_ImportDlg.h"
#include "import/DV_ImportFmtPage.h"
#include "import/DV_ImportOptPage.h"
#include "import/DV_ImportSettingDlg.h"
#include "import/FuelPurchaseRecord.h"
#include "import/DV_ProcessingDlg.h"
#include "import/ImportCommands.h"
#include "import/ImportFormat.h"
#include "import/ImportTestSupport.h"
#include "platform/window/Application.h"
#include "reports/GetMonthYearDlg.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_Application.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/DV_TripSheetCommands.h"
#include "testsupport/TestDatabase.h"

namespace importwindow {

namespace fs = std::filesystem;

class QuickWindows : public DV_QtAppWindows {
public:
    QuickWindows() : DV_QtAppWindows("16.3") {}
    void Wait(Clock::duration) override {}
};

inline bool ChooseMenu(DV_MainWindow& window, const std::string& menu, const std::string& entry) {
    if (QApplication::activeWindow() != &window) {
        window.show();
        window.activateWindow();
        QApplication::processEvents();
    }
    for (QAction* top : window.menuBar()->actions()) {
        if (top->text().toStdString() != menu || !top->menu()) continue;
        emit top->menu()->aboutToShow();
        for (QAction* action : top->menu()->actions()) {
            if (action->text().section('\t', 0, 0).toStdString() == entry && action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
    }
    return false;
}

inline bool PressToolButton(DV_MainWindow& window, int command) {
    // The button's command goes to the active window, as the user's click does.
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    for (QAction* action : window.ToolBar()->actions()) {
        if (action->data().toInt() == command && action->isEnabled()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped samples as a new user imports them: units 101 and 102.
inline fs::path ShippedSample(const fs::path& folder, const std::string& name) {
    const fs::path copy = folder / name;
    fs::copy_file(fs::path(DERVAPP_FOLDER) / "imports" / name, copy, fs::copy_options::overwrite_existing);
    return copy;
}

// What the user does at the progress dialog's waits: the decision, then "OK" (after "Show Log").
struct Decisions {
    int decision = DV_ProcessingDlg::kSaveAndRun;
    std::string finalMessage;
    std::string logShown;
    bool saveAndRunEnabled = false;
    int waits = 0;
};

class ImportWindowTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
        Exec("insert into Units (ID, ActiveUnit, Driver) values ('U1', 'Y', 'Sam')");
        gDatabase.CommitWork();
        std::string file;
        gDatabase.GetDatabaseFile(file);
        const fs::path folder = Database().Folder();
        if (file.empty()) {
            file = (folder / "dervapp.db").string();
            std::ofstream(file) << "";
        }
        std::ofstream(folder / "dervapp.ini") << "[DataBase]\nName=" << file
                                              << "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=" << tripSheets_
                                              << "\n[Trakvel]\nPresent=Y\n";
        windows_.AddCommandModule(ImportCommandModule());
        if (tripSheets_ != "s") windows_.AddCommandModule(DV_TripSheetCommands());
        search_.currentFolder = folder.string();
        app_ = std::make_unique<DV_Application>(search_, services_);
        app_->SetUpMainWindow();
        DV_ProcessingDlg::SetViewer([this](QWidget*, const std::string& file) { decisions_.logShown = file; });
        DV_ProcessingDlg::SetWaitScript([this](DV_ProcessingDlg& dialog) {
            ++decisions_.waits;
            if (!dialog.FinalMessage().empty()) {
                dialog.Dispatch(DV_ProcessingDlg::kShowLog);
                decisions_.finalMessage = dialog.FinalMessage();
                dialog.Dispatch(DV_ProcessingDlg::kOk);
                return;
            }
            decisions_.saveAndRunEnabled = dialog.Control(DV_ProcessingDlg::kSaveAndRun)->isEnabled();
            // The user can press only what is enabled (a toll file with a bad record cannot be saved).
            if (QWidget* button = dialog.Control(decisions_.decision); button && !button->isEnabled()) {
                ADD_FAILURE() << "the decision " << decisions_.decision << " is not offered; Don't Save instead";
                dialog.Dispatch(DV_ProcessingDlg::kDontSave);
                return;
            }
            dialog.Dispatch(decisions_.decision);
        });
    }
    void TearDown() override {
        // A bad line is the report's business: no import from the window may meet a database error.
        for (const auto& box : boxes.Shown()) {
            EXPECT_EQ(box.title.find("Database Error"), std::string::npos) << box.text;
        }
        DV_ProcessingDlg::SetWaitScript({});
        DV_ProcessingDlg::SetViewer({});
        app_.reset();
        DbTest::TearDown();
    }

    DV_MainWindow& Window() { return *windows_.MainWindow(); }

    fs::path WriteFile(const std::string& name, const std::vector<std::string>& lines) {
        const fs::path path = Database().Folder() / name;
        std::ofstream out(path);
        for (const auto& line : lines) out << line << "\r\n";
        return path;
    }

    // Tools > Import Data...: the kind (multi-stop trips unless told), the format (the kind's first unless told),
    // the file, Import, then Close.
    // `then`: what the user does in a dialog the import asks (the month of a toll file).
    void ImportThroughTheMenu(const fs::path& file, bool toolBar = false, int kind = 1,
                              platform::ScriptedModals::DialogAction then = {}, const std::string& format = {}) {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<DV_ImportDlg&>(d);
            dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(kind);
            EXPECT_EQ(dialog.Kind(), kind);
            if (!format.empty()) {
                auto* formats = dialog.ControlAs<QComboBox>(DV_ImportDlg::kFormats);
                const int at = formats->findText(QString::fromStdString(format));
                ASSERT_GE(at, 0) << format;
                formats->setCurrentIndex(at);
            }
            dialog.ControlAs<QLineEdit>(DV_ImportDlg::kFile)->setText(QString::fromStdString(file.string()));
            EXPECT_TRUE(dialog.ImportEnabled());
            dialog.Dispatch(DV_ImportDlg::kImport);
            EXPECT_TRUE(dialog.isEnabled()) << "the program's windows are enabled again";
            dialog.Dispatch(DB_DialogCore::kClose);
        });
        if (then) modals.OnDialog(then);
        if (toolBar) ASSERT_TRUE(PressToolButton(Window(), cm::kImport));
        else ASSERT_TRUE(ChooseMenu(Window(), "&Tools", "&Import Data..."));
        EXPECT_TRUE(Window().isEnabled());
    }

    static long Count(const std::string& table, const std::string& where = "") {
        return DBCountRows(table.c_str(), where.empty() ? nullptr : where.c_str());
    }
    static double Number(const char* table, const char* column, const std::string& where) {
        DB_Record row(table, column, where.c_str());
        row.Read();
        double value = 0;
        row.GetDouble(column, value);
        return value;
    }
    // Every row of the main tables, as text, to compare databases before and after.
    static std::string Snapshot() {
        std::string all;
        const std::pair<const char*, const char*> tables[] = {{"Trips", "Number"},
                                                              {"TripStops", "TripNumber, StopSequence"},
                                                              {"TripLegs", "TripNumber, LegSequence"},
                                                              {"ImportFormats", "DescriptionID, ID, ColumnName"}};
        for (const auto& [table, key] : tables) {
            DB_Query rows(table, "*", nullptr, nullptr, nullptr, key);
            rows.SetFillMethod(2);
            if (!rows.RunSelect()) continue;
            while (rows.FetchNext()) {
                for (int i = 0; i < rows.GetFieldCount(); ++i) {
                    std::string value;
                    rows.GetString(i, value);
                    all += value + "|";
                }
                all += "\n";
            }
        }
        return all;
    }

    std::string HistoryFile() const { return app_->ImportHistoryFile(); }

    std::string tripSheets_ = "s";  // the trip sheets' templates folder ("s": none, and no trip sheets)
    DV_GeneralDatabase database_;
    QuickWindows windows_;
    DV_AppServices services_{&database_, &windows_, DERVAPP_FOLDER, "16.3"};
    DV_IniSearch search_;
    std::unique_ptr<DV_Application> app_;
    Decisions decisions_;
};

} // namespace importwindow
