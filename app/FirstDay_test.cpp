// A clerk's first day with the program as the README's run command leaves it: the working folder prepared by the
// run script (an empty database, the templates just built), the settings file beside the program, the real main
// window with every command module. The current quarter has no published rates in the shipped data yet: the
// clerk types them into the tax-rates grid and files the quarter's return with them.
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/db/DB_Record.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/util/DateText.h"
#include "foundation/sheet/CSS.h"
#include "foundation/ui/DB_DialogCore.h"
#include "foundation/util/TVersionRsrc.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetView.h"
#include "platform/window/Application.h"
#include "platform/window/CommandTable.h"
#include "platform/window/ModalScript.h"
#include "testsupport/TestFiles.h"
#include "refdata/DV_ManualMPGDlg.h"
#include "refdata/DV_OneRowDlg.h"
#include "refdata/DV_TaxRatesDlg.h"
#include "refdata/RefDataCommands.h"
#include "refdata/SS_TaxRates.h"
#include "shell/DV_Application.h"
#include "shell/DV_GeneralDatabase.h"
#include "shell/DV_IniSearch.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetCommands.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "tax/DV_TaxFormWindow.h"
#include "tax/DV_TaxFormsDlg.h"
#include "tax/TaxCommands.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QMdiArea>
#include <QPageLayout>
#include <QPrinter>
#include <QRadioButton>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class QuickWindows : public DV_QtAppWindows {
public:
    QuickWindows() : DV_QtAppWindows(ProgramProductVersion()) {}
    void Wait(Clock::duration) override {}
};

void Exec(const std::string& sql) {
    DB_Query q;
    q.SetStatement(sql);
    ASSERT_TRUE(q.RunStatement()) << sql;
}

// Types into the grid's cell as a user does: false when the grid refused the entry.
bool TypeRate(SS_TaxRates& grid, int row, int col, const std::string& text) {
    CSS& css = grid.Sheet();
    css->SetSelection(row, col, row, col);
    css->SetActiveCell(row, col);
    const QString typed = QString::fromStdString(text);
    platform::ss::SheetView* view = grid.View();
    if (!view->StartEdit(&typed))
        return false;
    const bool accepted = view->CommitEdit();
    if (!accepted)
        view->CancelEdit();
    return accepted;
}

int FuelColumn(const SS_TaxRates& grid, const std::string& fuel) {
    for (int col = 2; col < 12; ++col)
        if (grid.FuelOfColumn(col) == fuel)
            return col;
    return 0;
}


// A folder of its own, removed with everything in it after the program has closed its database.
struct TempFolder {
    fs::path path = [] {
        char pattern[] = "/tmp/dervane-firstday-XXXXXX";
        return fs::path(::mkdtemp(pattern) ? pattern : "");
    }();
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
};

// The program started as the run script starts it, in a fresh working folder.
struct FirstDayProgram {
    FirstDayProgram() {
        platform::Application::Ensure();
        const std::string prepare = std::string(DERVANE_SOURCE_DIR) + "/scripts/prepare-home.sh '" + DERVANE_BUILD_DIR +
                                    "' '" + home.string() + "'";
        prepared = !temp.path.empty() && std::system(prepare.c_str()) == 0;
        ::unsetenv("DERVAPP");
        fs::current_path(prepared ? home : fs::current_path());
        windows.AddCommandModule(DV_TripSheetCommands());
        windows.AddCommandModule(RefDataCommandModule());
        windows.AddCommandModule(TaxCommandModule());
        search.currentFolder = home.string();
        search.programFolder = DERVAPP_FOLDER;
        // As the program starts: the application, the database its settings name, the main window.
        app = std::make_unique<DV_Application>(search, services);
        opened = database.Open();
        if (opened)
            app->SetUpMainWindow();
    }
    ~FirstDayProgram() {
        app.reset();
        database.Close();
        fs::current_path(previous);
    }
    MainWinMDIClient& Client() { return *windows.MDIClient(); }
    QWidget* Main() { return windows.MainWindow(); }

    TempFolder temp;
    fs::path home = temp.path / "Dervane";
    fs::path previous = fs::current_path();
    bool prepared = false;
    bool opened = false;
    platform::ScriptedBoxes boxes;
    platform::ScriptedModals modals;
    DV_GeneralDatabase database;
    QuickWindows windows;
    DV_IniSearch search;
    DV_AppServices services{&database, &windows, DERVAPP_FOLDER, ProgramProductVersion()};
    std::unique_ptr<DV_Application> app;
};

// The run script's preparation of a working folder, with the shell's limit on the size of a file it writes (in
// KiB; 0 for none): its exit status. The paths reach the script as arguments of their own, never inside a command.
int PrepareHome(const fs::path& home, int limitKiB) {
    const std::string script = std::string(DERVANE_SOURCE_DIR) + "/scripts/prepare-home.sh";
    const std::string limit = limitKiB > 0 ? "ulimit -f " + std::to_string(limitKiB) + "; " : "";
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string command = limit + "exec \"$0\" \"$1\" \"$2\" >/dev/null 2>&1";
        ::execlp("bash", "bash", "-c", command.c_str(), script.c_str(), DERVANE_BUILD_DIR, home.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A first run on a disk that fills while the empty database is copied fails and leaves no database behind, so the
// next run, with room again, makes a whole one (before, the cut copy stayed as the database for every later run).
TEST(FirstDay, AFullDiskAtTheFirstRunLeavesNoHalfDatabase) {
    TempFolder temp;
    ASSERT_FALSE(temp.path.empty());
    const fs::path home = temp.path / "Transports Bélanger & Fils" / "Données 2026 d'O'Brien";
    const fs::path empty = fs::path(DERVANE_BUILD_DIR) / "schema" / "EMPTY.CDB";
    ASSERT_GT(fs::file_size(empty), 64u * 1024u);
    EXPECT_NE(PrepareHome(home, 64), 0);
    EXPECT_FALSE(fs::exists(home / "dervane.db")) << "a cut copy is left as the database";
    EXPECT_FALSE(fs::exists(home / ".dervane.db.part"));
    ASSERT_EQ(PrepareHome(home, 0), 0);
    ASSERT_TRUE(fs::exists(home / "dervane.db"));
    EXPECT_EQ(testsupport::ReadAll(home / "dervane.db"), testsupport::ReadAll(empty));
    EXPECT_FALSE(fs::exists(home / ".dervane.db.part"));
}

TEST(FirstDay, TheProgramTheReadmeStartsTypesANewQuartersRatesAndFilesWithThem) {
    FirstDayProgram program;
    ASSERT_TRUE(program.prepared);
    ASSERT_TRUE(fs::exists(program.home / "dervane.db"));
    ASSERT_FALSE(fs::is_empty(program.home / "TaxForms"));
    ASSERT_TRUE(program.opened) << program.database.OpenFailure();
    QuickWindows& windows = program.windows;
    platform::ScriptedBoxes& boxes = program.boxes;
    platform::ScriptedModals& modals = program.modals;
    ASSERT_NE(windows.MainWindow(), nullptr);
    std::string file;
    gDatabase.GetDatabaseFile(file);
    ASSERT_EQ(fs::path(file).filename(), "dervane.db");

    // The quarter after the last one the shipped data have rates for: no rates yet.
    int newQuarter = 0, newYear = 0;
    {
        DB_Query latest("TaxRates", "Year, Quarter", nullptr, nullptr, nullptr, "Year desc, Quarter desc");
        short y = 0, q = 0;
        ASSERT_TRUE(latest.RunSelect());
        ASSERT_TRUE(latest.FetchNext());
        latest.GetShort("Year", y);
        latest.GetShort("Quarter", q);
        latest.CloseTable();
        newQuarter = q % 4 + 1;
        newYear = q == 4 ? y + 1 : y;
    }
    const std::string quarterWhere =
        "Year = " + std::to_string(newYear) + " and Quarter = " + std::to_string(newQuarter);
    char day1[32], day2[32];
    std::snprintf(day1, sizeof day1, "%04d-%02d-05", newYear, newQuarter * 3 - 2);
    std::snprintf(day2, sizeof day2, "%04d-%02d-06", newYear, newQuarter * 3 - 2);
    const std::string d1 = day1, d2 = day2;

    // The clerk's company, truck and a trip of that quarter through Illinois and Indiana.
    Exec("insert into Company (Name, Address1, City, Jurisdiction, ZipCode) values ('Prairie Haul', '1 Main St', "
         "'Joliet', 'IL', '60431')");
    Exec("insert into Units (ID, FuelType) values ('T1', 'Diesel')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values ('1', 'T1', '" + d1 + " 08:00:00', '" + d2 +
         " 18:00:00')");
    Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, TollMiles, NonTollMiles, Taxable, "
         "Loaded) values ('1', 1, 'IL', '" + d1 + "', 0, 600, 'Y', 'Y'), ('1', 2, 'IN', '" + d2 +
         "', 0, 400, 'Y', 'Y')");
    Exec("insert into TripStops (TripNumber, StopSequence, Jurisdiction, StopDate, Gallons, Taxable, TaxPaid, Bulk) "
         "values ('1', 1, 'IL', '" + d1 + " 09:00:00', 200, 'Y', 'Y', 'N')");
    gDatabase.CommitWork();

    // View > Tax Rates on that quarter: no rates yet, so every member jurisdiction has its row, with the
    // surcharge rows the latest earlier quarter had; the quarter's rates are typed in and kept on Close.
    std::string refused;
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TaxRatesDlg&>(d);
        auto* quarter = dialog.ControlAs<QComboBox>(DV_TaxRatesDlg::kQuarter);
        quarter->setCurrentIndex(newQuarter - 1);
        emit quarter->activated(newQuarter - 1);
        auto* year = dialog.ControlAs<QLineEdit>(DV_TaxRatesDlg::kYear);
        year->setText(QString::number(newYear));
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(year, &out);
        SS_TaxRates& grid = *dialog.Grid();
        const int members = static_cast<int>(DBCountRows("Jurisdictions", "TaxMember = 'IFTA'"));
        EXPECT_EQ(grid.RowOf("IL", false), DBCountRows("Jurisdictions", "TaxMember = 'IFTA' and Abbreviation < 'IL'") + 1);
        EXPECT_NE(grid.RowOf("IN", false), 0);
        EXPECT_NE(grid.RowOf("KY", true), 0);
        EXPECT_EQ(grid.RowOf("IL", true), 0);
        EXPECT_GE(grid.Sheet()->GetMaxRow(), members);
        const int diesel = FuelColumn(grid, "D");
        ASSERT_NE(diesel, 0);
        EXPECT_TRUE(TypeRate(grid, grid.RowOf("IL", false), diesel, "0.7380"));
        EXPECT_TRUE(TypeRate(grid, grid.RowOf("IN", false), diesel, "0.63"));
        // A text that is no rate is refused with a word, not stored as nothing.
        boxes.Clear();
        EXPECT_FALSE(TypeRate(grid, grid.RowOf("OH", false), diesel, "47 cents"));
        refused = boxes.Shown().empty() ? "" : boxes.Shown()[0].text;
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(platform::RouteCommand(cm::kTaxRates, windows.MainWindow()));
    EXPECT_NE(refused.find("is not a rate"), std::string::npos) << refused;
    EXPECT_EQ(DBCountRows("TaxRates", quarterWhere.c_str()), 2);
    EXPECT_EQ(DBCountRows("TaxRates", (quarterWhere + " and Jurisdiction = 'IL' and FuelAbbrev = 'D' and "
                                                      "TaxRate = 0.738").c_str()),
              1);

    // Tax Forms: the quarter's base data, then Illinois's return opens from the templates the run script put in the
    // working folder, its lines at the typed rates.
    boxes.Clear();
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TaxFormsDlg&>(d);
        dialog.ControlAs<QComboBox>(DV_TaxFormsDlg::kQuarter)->setCurrentIndex(newQuarter - 1);
        dialog.ControlAs<QLineEdit>(DV_TaxFormsDlg::kYear)->setText(QString::number(newYear));
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        auto* list = dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions);
        const auto found = list->findItems("IL", Qt::MatchStartsWith);
        ASSERT_FALSE(found.isEmpty());
        found.front()->setSelected(true);
        dialog.Dispatch(DV_TaxFormsDlg::kOpen);
        dialog.Dispatch(1);
    });
    ASSERT_TRUE(platform::RouteCommand(cm::kTaxForms, windows.MainWindow()));
    for (const platform::BoxRequest& box : boxes.Shown())
        EXPECT_EQ(box.text.find("does not exist"), std::string::npos) << box.text;
    const auto forms = windows.MDIClient()->TaxFormChildren();
    ASSERT_EQ(forms.size(), 1u);
    auto* form = dynamic_cast<DV_TaxFormWindow*>(forms.front()->ClientWindow());
    ASSERT_NE(form, nullptr);
    platform::ss::Book& book = *form->GetBook();
    std::map<std::string, double> rates;
    for (int row = 18; row < 60; ++row) {
        const std::string jurisdiction = book.GetTextRC(row, 1);
        if (jurisdiction == "IL" || jurisdiction == "IN")
            rates[jurisdiction] = book.GetNumberRC(row, 8);
    }
    EXPECT_DOUBLE_EQ(rates["IL"], 0.738);
    EXPECT_DOUBLE_EQ(rates["IN"], 0.63);

    // Ctrl+P and Print All without a printer: said, and nothing printed.
    const auto printerCheck = MainWinMDIClient::PrinterCheck();
    MainWinMDIClient::PrinterCheck() = [] { return false; };
    program.Client().Area()->setActiveSubWindow(forms.front());
    for (int command : {cm::kPrintButton, cm::kPrintAllForms}) {
        boxes.Clear();
        ASSERT_TRUE(platform::RouteCommand(command, windows.MainWindow())) << command;
        ASSERT_EQ(boxes.Shown().size(), 1u) << command;
        EXPECT_NE(boxes.Shown()[0].text.find("No printer is set up"), std::string::npos) << boxes.Shown()[0].text;
    }
    MainWinMDIClient::PrinterCheck() = printerCheck;

    // A value typed over the filled return is not lost unasked: Close All asks; Cancel keeps the form, No drops it.
    std::string ref;
    book.GetDefinedName("InterestFactor", ref);
    ref = ref.substr(ref.rfind('!') + 1);
    const int row = CellRefRow(ref), col = CellRefColumn(ref);
    book.SetSelection(row, col, row, col);
    book.SetActiveCell(row, col);
    const QString typed = QStringLiteral("0.005");
    ASSERT_TRUE(form->View()->StartEdit(&typed));
    ASSERT_TRUE(form->View()->CommitEdit());
    boxes.Clear();
    boxes.Answer(platform::BoxAnswer::Cancel);
    ASSERT_TRUE(platform::RouteCommand(cm::kCloseAll, windows.MainWindow()));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Do you wish to save changes?");
    EXPECT_EQ(program.Client().TaxFormChildren().size(), 1u);
    boxes.Answer(platform::BoxAnswer::No);
    ASSERT_TRUE(platform::RouteCommand(cm::kCloseAll, windows.MainWindow()));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_TRUE(program.Client().TaxFormChildren().empty());
}

// What a new clerk meets before the first trip: the company's defaults, the printers' paper, the tax period the
// tax forms propose, the manual MPG dialog, the switch to odometer entry and the windows' icons.
TEST(FirstDay, ANewClerksDefaultsDialogsAndWindows) {
    FirstDayProgram program;
    ASSERT_TRUE(program.opened) << program.database.OpenFailure();
    platform::ScriptedBoxes& boxes = program.boxes;
    platform::ScriptedModals& modals = program.modals;

    // Edit > Company on a new database: the row starts with the first entry of each list.
    modals.OnDialog([](QDialog& d) { dynamic_cast<DV_CompanyDlg&>(d).Dispatch(DB_DialogCore::kClose); });
    ASSERT_TRUE(platform::RouteCommand(cm::kCompany, program.Main()));
    DB_Record company("Company", "*");
    ASSERT_TRUE(company.Read());
    std::string country, jurisdiction;
    company.GetString("Country", country);
    company.GetString("Jurisdiction", jurisdiction);
    EXPECT_EQ(country, "United States");
    EXPECT_EQ(jurisdiction, "AB");
    EXPECT_EQ(program.Client().PrinterSetup().pageLayout().pageSize().id(), QPageSize::Letter);

    // The tax forms show the tax period last chosen, or, with none stored, the latest quarter that has ended;
    // Update Late Data without a year says what is missing.
    int shownQuarter = 0;
    std::string shownYear;
    const auto look = [&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_TaxFormsDlg&>(d);
        shownQuarter = dialog.ControlAs<QComboBox>(DV_TaxFormsDlg::kQuarter)->currentIndex() + 1;
        shownYear = dialog.ControlAs<QLineEdit>(DV_TaxFormsDlg::kYear)->text().toStdString();
        dialog.ControlAs<QLineEdit>(DV_TaxFormsDlg::kYear)->clear();
        boxes.Clear();
        dialog.Dispatch(DV_TaxFormsDlg::kCloseOut);
        dialog.Dispatch(2);
    };
    Exec("update SelectionOptions set TaxQuarter = 2, TaxYear = 2026 where SelectionCode = 'RET'");
    gDatabase.CommitWork();
    modals.OnDialog(look);
    ASSERT_TRUE(platform::RouteCommand(cm::kTaxForms, program.Main()));
    EXPECT_EQ(shownQuarter, 2);
    EXPECT_EQ(shownYear, "2026");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("Choose the tax period"), std::string::npos) << boxes.Shown()[0].text;
    Exec("delete from SelectionOptions where SelectionCode = 'RET'");
    gDatabase.CommitWork();
    const QDate today = QDate::currentDate();
    int quarter = 0, year = 0;
    LastEndedQuarter(today.year(), today.month(), quarter, year);
    modals.OnDialog(look);
    ASSERT_TRUE(platform::RouteCommand(cm::kTaxForms, program.Main()));
    EXPECT_EQ(shownQuarter, quarter);
    EXPECT_EQ(shownYear, std::to_string(year));

    // Manual MPG closes with the values it came with (not used, all zero).
    int closed = -1;
    boxes.Clear();
    modals.OnDialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<DV_ManualMPGDlg&>(d);
        dialog.Dispatch(platform::IDOK);
        closed = dialog.result();
    });
    ASSERT_TRUE(platform::RouteCommand(cm::kManualMPG, program.Main()));
    EXPECT_EQ(closed, platform::IDOK);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;

    // A trip sheet is open when the clerk switches to odometer entry: it takes odometers at once.
    Exec("insert into Units (ID) values ('T1')");
    gDatabase.CommitWork();
    ASSERT_TRUE(platform::RouteCommand(cm::kTripSheets, program.Main()));
    QApplication::processEvents();
    ASSERT_EQ(program.Client().TripSheetChildren().size(), 1u);
    MainWinMDIChild* sheet = program.Client().TripSheetChildren().front();
    ASSERT_NE(sheet->GetTripSheetLayout()->GetLegsPane(), nullptr);
    ASSERT_TRUE(sheet->GetTripSheetLayout()->GetLegsPane()->IsOdometerComputed());
    // Closed without a change of entry, the settings leave the open sheet as it is (a mark beside the legs stays).
    platform::ss::Book* legsBook = sheet->GetTripSheetLayout()->GetLegsPane()->GetBook();
    legsBook->SetTextRC(300, 40, "mark");
    modals.OnDialog([](QDialog& d) { dynamic_cast<DV_SystemDlg&>(d).Dispatch(DB_DialogCore::kClose); });
    ASSERT_TRUE(platform::RouteCommand(cm::kSystemSettings, program.Main()));
    EXPECT_TRUE(sheet->GetTripSheetLayout()->GetLegsPane()->IsOdometerComputed());
    EXPECT_EQ(sheet->GetTripSheetLayout()->GetLegsPane()->GetBook()->GetTextRC(300, 40), "mark");
    modals.OnDialog([](QDialog& d) {
        auto& dialog = dynamic_cast<DV_SystemDlg&>(d);
        dialog.ControlAs<QRadioButton>(511)->click();
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ASSERT_TRUE(platform::RouteCommand(cm::kSystemSettings, program.Main()));
    EXPECT_FALSE(sheet->GetTripSheetLayout()->GetLegsPane()->IsOdometerComputed());
    EXPECT_NE(sheet->GetTripSheetLayout()->GetLegsPane()->GetBook()->GetTextRC(300, 40), "mark"); // reloaded

    // The windows show the program's icon, not the toolkit's.
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_EQ(sheet->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    EXPECT_EQ(program.Main()->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
}

} // namespace
