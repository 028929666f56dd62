/*
 * Drives the whole desktop program in-process, the way a user would, and reads the results back as
 * plain values. Constructing a Program opens the database and builds the main window; its methods
 * then pick menu entries or route commands, and type into sheet cells. Modal dialogs block their
 * caller, so a method first registers a script for the dialog and only then issues the command
 * that opens it. Results come from the windows left open or from the application's current tax
 * computation. The processing dialog's hooks and the pop-up clock are static, so they are shared
 * beyond one Program and the destructor resets them.
 */
#include "app/quarter/QuarterProgram.h"

#include "foundation/db/DB_General.h"
#include "foundation/report/RPT_Win.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/ui/DB_DialogCore.h"
#include "foundation/ui/StatusPopup.h"
#include "import/DV_ImportDlg.h"
#include "import/DV_ProcessingDlg.h"
#include "import/ImportCommands.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetView.h"
#include "platform/window/Application.h"
#include "platform/window/CommandTable.h"
#include "platform/window/ModalScript.h"
#include "refdata/RefDataCommands.h"
#include "reports/DV_ReportDialog.h"
#include "reports/DV_ReportPage1Dlg.h"
#include "reports/DV_ReportPage2Dlg.h"
#include "reports/DV_ReportPageDlg.h"
#include "reports/DisplayReportDialog.h"
#include "reports/ReportCommands.h"
#include "shell/DV_Application.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_StartupFailure.h"
#include "shell/DV_TripSheetCommands.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/DV_TaxFormsDlg.h"
#include "tax/IftaReturn.h"
#include "tax/TaxCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMdiArea>
#include <QMenuBar>
#include <QRadioButton>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace quarter {

// The texts keep their ampersands, because ChooseMenu compares them with the raw action texts. The
// list is built on the first call, and the returned reference stays valid afterwards.
const std::vector<MenuEntry>& DialogMenuEntries() {
    static const std::vector<MenuEntry> entries{
        {"&Edit", "&Equipment Information..."},   {"&Edit", "T&railer Information..."},
        {"&Edit", "&Fleet Information..."},       {"&Edit", "&Company Information..."},
        {"&Edit", "&Preparer Information..."},    {"&Edit", "&Jurisdiction Information..."},
        {"&Edit", "&Manual MPG..."},              {"&View", "Tax &Rates"},
        {"&View", "Tax &Periods"},                {"&Generate", "&Tax Forms..."},
        {"&Generate", "&Reports..."},             {"&Tools", "&Import Data..."},
        {"&Tools", "&System Settings..."},        {"&Tools", "&Database Maintenance..."},
        {"&Help", "&About TRAKVEL|Dervane..."}};
    return entries;
}

namespace {

// Window set whose Wait returns at once, so that a scripted run does not spend real time in
// pauses.
class QuickWindows : public DV_QtAppWindows {
public:
    QuickWindows() : DV_QtAppWindows("16.3") {}
    void Wait(Clock::duration) override {}
};

// Resolves a defined name of the pane's book to a row and column pair, which TypeHeader passes on
// to TypeInto.
std::pair<int, int> NamedCell(DV_BaseSS& pane, const char* name) {
    std::string ref;
    pane.GetBook()->GetDefinedName(name, ref);
    // Drops a sheet prefix up to the last exclamation mark: "Sheet1!$B$4" becomes "$B$4", while a
    // reference without a prefix is kept whole.
    ref = ref.substr(ref.rfind('!') == std::string::npos ? 0 : ref.rfind('!') + 1);
    return {CellRefRow(ref), CellRefColumn(ref)};
}

} // namespace

// Goes through the view's editor instead of setting the cell's value, so the entry can be refused
// as typed input can. Both a refused start and a refused commit give false.
bool TypeInto(DV_BaseSS& pane, int row, int col, const std::string& text) {
    // StartEdit is given no position, so the target cell has to be selected and active before it
    // is called.
    pane.GetBook()->SetSelection(row, col, row, col);
    pane.GetBook()->SetActiveCell(row, col);
    const QString typed = QString::fromStdString(text);
    if (!pane.View()->StartEdit(&typed))
        return false;
    const bool accepted = pane.View()->CommitEdit();
    // A refused commit would otherwise leave the edit pending, in the way of the next entry.
    if (!accepted)
        pane.View()->CancelEdit();
    return accepted;
}

// An unset variable and an empty one both give an empty string, since a std::string must not be
// built from a null pointer.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Replaces an existing dervapp.ini. The keys are written as they are, directly before the next
// section heading, so databaseKeys must end with a newline.
void WriteSettings(const fs::path& folder, const std::string& databaseKeys, bool routing) {
    fs::create_directories(folder);
    std::ofstream ini(folder / "dervapp.ini");
    ini << "[DataBase]\n" << databaseKeys << "[Tax Forms]\nPath=" << QUARTER_TAXFORM_DIR
        << "\n[Trip Sheets]\nPath=" << QUARTER_TRIPSHEET_DIR << "\n";
    if (routing)
        ini << "[Trakvel]\nPresent=Y\n";
}

// One line that compares two computations in a single string test, for example "miles=186
// gallons=30 tax=1250 NY D:186/1250" with miles before cents. The map keeps the lines in key
// order, so equal figures give equal text.
std::string ReturnFigures::Text() const {
    std::ostringstream out;
    out << "miles=" << miles << " gallons=" << gallons << " tax=" << taxCents;
    // Using at() throws when a line has cents but no miles; IftaFigures fills both maps under the
    // same keys.
    for (const auto& [line, cents] : lineCents)
        out << " " << line << ":" << lineMiles.at(line) << "/" << cents;
    return out.str();
}

// The command modules are added before the application is built on the window set. A startup
// failure or an unopened database leaves ok_ false and the reason in problem_, so check Ok()
// before using the windows.
Program::Program(const fs::path& folder) : folder_(folder) {
    platform::Application::Ensure();
    // The pop-ups that stay up a moment to be read ("Trip saved") see their seconds pass at once.
    StatusPopup::SetClock([] {
        // Each reading is two seconds after the last: 2, 4, 6 and so on. The counter is static, so
        // it goes on rising when a second Program is started in the same process.
        static std::time_t now = 0;
        return now += 2;
    });
    windows_ = std::make_unique<QuickWindows>();
    windows_->AddCommandModule(DV_TripSheetCommands());
    windows_->AddCommandModule(RefDataCommandModule());
    windows_->AddCommandModule(TaxCommandModule());
    windows_->AddCommandModule(ReportCommandModule());
    windows_->AddCommandModule(ImportCommandModule());
    // Holds plain pointers to database_ and the window set, so both must outlive app_.
    services_ = {&database_, windows_.get(), QUARTER_PROGRAM_DIR, "16.3"};
    search_.currentFolder = folder.string();
    try {
        app_ = std::make_unique<DV_Application>(search_, services_);
        if (!database_.Open()) {
            problem_ = "the database did not open: " + database_.OpenFailure();
            return;
        }
        app_->SetUpMainWindow();
    } catch (const DV_StartupFailure& failure) {
        problem_ = failure.what();
        return;
    }
    Window().resize(1600, 1000);
    ok_ = true;
}

// Order matters: the windows close while the application still exists, the application goes before
// the database it was given, and the clock is reset last because closing may still use it.
Program::~Program() {
    DV_ProcessingDlg::SetWaitScript({});
    DV_ProcessingDlg::SetViewer({});
    if (app_) {
        CloseAll();
        windows_->CloseMainWindow();
    }
    app_.reset();
    database_.Close();
    StatusPopup::SetClock({});
}

DV_MainWindow& Program::Window() { return *windows_->MainWindow(); }
MainWinMDIClient& Program::Client() { return *windows_->MDIClient(); }

std::string Program::BoxTexts() const {
    std::string all;
    for (const auto& box : boxes.Shown())
        all += box.title + ": " + box.text + "\n";
    return all;
}

// Looks through the direct entries of the menu, not its submenus. A disabled entry counts as not
// found. Scripts for a dialog the entry opens must be registered before the call.
bool Program::ChooseMenu(const std::string& menu, const std::string& entry) {
    DV_MainWindow& window = Window();
    // Activation takes effect through events, so they are processed before the entry is chosen.
    if (QApplication::activeWindow() != &window) {
        window.show();
        window.activateWindow();
        QApplication::processEvents();
    }
    for (QAction* top : window.menuBar()->actions()) {
        if (top->text().toStdString() != menu || !top->menu())
            continue;
        // Qt sends this signal when a menu is about to be displayed. The menu is never displayed
        // here, so it is emitted by hand to let its handlers bring the entries up to date before
        // isEnabled() is read.
        emit top->menu()->aboutToShow();
        for (QAction* action : top->menu()->actions()) {
            // Text after a tab is the shortcut, so "&Save\tCtrl+S" is compared as "&Save".
            if (action->text().section('\t', 0, 0).toStdString() == entry && action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
    }
    return false;
}

// Two scripts cooperate: one fills in the import dialog, the other answers the processing dialog
// that the import opens. The empty viewer keeps a log from being displayed.
std::string Program::Import(const fs::path& file, int kind, int decision, const std::string& format) {
    std::string finalMessage;
    DV_ProcessingDlg::SetViewer([](QWidget*, const std::string&) {});
    // Runs at each wait of the processing dialog. While there is no final message it sends the
    // decision; once there is one, it keeps the text and presses OK.
    DV_ProcessingDlg::SetWaitScript([&](DV_ProcessingDlg& dialog) {
        if (!dialog.FinalMessage().empty()) {
            finalMessage = dialog.FinalMessage();
            dialog.Dispatch(DV_ProcessingDlg::kOk);
            return;
        }
        dialog.Dispatch(decision);
    });
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        // The cast to a reference throws std::bad_cast if some other dialog opens, so the script
        // cannot act on the wrong one.
        auto& dialog = dynamic_cast<DV_ImportDlg&>(d);
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(kind);
        if (!format.empty()) {
            auto* formats = dialog.ControlAs<QComboBox>(DV_ImportDlg::kFormats);
            const int index = formats->findText(QString::fromStdString(format));
            // An unknown format name closes the dialog without importing, and the caller gets an
            // empty message.
            if (index < 0) {
                dialog.Dispatch(DB_DialogCore::kClose);
                return;
            }
            formats->setCurrentIndex(index);
        }
        dialog.ControlAs<QLineEdit>(DV_ImportDlg::kFile)->setText(QString::fromStdString(file.string()));
        if (dialog.ImportEnabled())
            dialog.Dispatch(DV_ImportDlg::kImport);
        dialog.Dispatch(DB_DialogCore::kClose);
    });
    ChooseMenu("&Tools", "&Import Data...");
    // The script refers to this call's local variables, so it must be removed before they go out
    // of scope.
    DV_ProcessingDlg::SetWaitScript({});
    return finalMessage;
}

namespace {
void ChooseQuarter(DV_TaxFormsDlg& dialog, int quarter, int year) {
    // Quarters count from 1 and list positions from 0, so quarter 4 selects index 3.
    dialog.ControlAs<QComboBox>(DV_TaxFormsDlg::kQuarter)->setCurrentIndex(quarter - 1);
    dialog.ControlAs<QLineEdit>(DV_TaxFormsDlg::kYear)->setText(QString::number(year));
}
} // namespace

// The dialog is generated from and dismissed inside the script; the computation is read from the
// application after the command returns. Null also when the command was not handled.
DV_TaxCalcs* Program::GenerateBaseData(int quarter, int year) {
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& window) {
        auto& dialog = dynamic_cast<DV_TaxFormsDlg&>(window);
        ChooseQuarter(dialog, quarter, year);
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        dialog.Dispatch(1);
    });
    if (!platform::RouteCommand(cm::kTaxForms, &Window()))
        return nullptr;
    return app_->CurrentTaxCalcs();
}

std::string Program::CloseOut(int quarter, int year, const std::string& moment) {
    std::string state;
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& window) {
        auto& dialog = dynamic_cast<DV_TaxFormsDlg&>(window);
        ChooseQuarter(dialog, quarter, year);
        dialog.ShowCloseOutState();
        // Registered before the close-out is dispatched, because the prompt for the moment opens
        // while that dispatch is still running.
        modals.OnDialog([&](QDialog& ask) {
            auto& asked = dynamic_cast<platform::Dialog&>(ask);
            asked.ControlAs<QLineEdit>(100)->setText(QString::fromStdString(moment));
            asked.Dispatch(1);
        });
        dialog.Dispatch(DV_TaxFormsDlg::kCloseOut);
        // Read before the dialog is dismissed, while the button still shows the state after the
        // close-out.
        state = dialog.ControlAs<QAbstractButton>(DV_TaxFormsDlg::kCloseOut)->text().toStdString();
        dialog.Dispatch(1);
    });
    platform::RouteCommand(cm::kTaxForms, &Window());
    return state;
}

std::vector<std::string> Program::OpenReturns(int quarter, int year, const std::vector<std::string>& jurisdictions) {
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& window) {
        auto& dialog = dynamic_cast<DV_TaxFormsDlg&>(window);
        ChooseQuarter(dialog, quarter, year);
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        auto* list = dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions);
        for (const std::string& code : jurisdictions) {
            // Matches the start of the entry, so a code with its colon such as "NY:" is enough.
            // The first match is selected, and a code without a match is passed over.
            const auto items = list->findItems(QString::fromStdString(code), Qt::MatchStartsWith);
            if (!items.isEmpty())
                items.front()->setSelected(true);
        }
        if (dialog.Control(DV_TaxFormsDlg::kOpen)->isEnabled())
            dialog.Dispatch(DV_TaxFormsDlg::kOpen);
        dialog.Dispatch(1);
    });
    platform::RouteCommand(cm::kTaxForms, &Window());
    std::vector<std::string> titles;
    for (MainWinMDIChild* child : Client().TaxFormChildren())
        titles.push_back(child->windowTitle().toStdString());
    return titles;
}

// Selects the title, period and scope on the report pages, generates, then looks for the new
// window. Null when the title is not listed or no window was added.
const RPT_Report* Program::Report(const std::string& title, int quarter, int year) {
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& d) {
        auto& sheet = dynamic_cast<DV_ReportDialog&>(d);
        auto* list = sheet.ReportPage(0)->ControlAs<QComboBox>(DV_ReportPageDlg::kReportList);
        const int index = list->findText(QString::fromStdString(title));
        if (index >= 0) {
            list->setCurrentIndex(index);
            // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is sent
            // by hand here and for the quarter below.
            emit list->activated(index);
            auto& dates = *sheet.ReportPage(0);
            dates.ControlAs<QRadioButton>(DV_ReportPage1Dlg::kTaxPeriod)->click();
            auto* periods = dates.ControlAs<QComboBox>(DV_ReportPage1Dlg::kQuarter);
            periods->setCurrentIndex(quarter - 1);
            emit periods->activated(quarter - 1);
            auto* yearEdit = dates.ControlAs<QLineEdit>(DV_ReportPage1Dlg::kYear);
            yearEdit->setText(QString::number(year));
            // setText clears the modified flag, so it is set again to make the year look typed.
            yearEdit->setModified(true);
            sheet.ReportPage(1)->ControlAs<QRadioButton>(DV_ReportPage2Dlg::kEntireCompany)->click();
            modals.OnDialog([](QDialog& criteria) {
                dynamic_cast<DisplayReportDialog&>(criteria).Dispatch(platform::IDOK);
            });
            sheet.Dispatch(DV_ReportDialog::kGenerate);
        }
        sheet.Dispatch(DB_DialogCore::kClose);
    });
    // Counted beforehand so that an older window with the same title is not taken for the result
    // when nothing new opens.
    const size_t before = Client().ReportChildren().size();
    if (!ChooseMenu("&Generate", "&Reports..."))
        return nullptr;
    const auto children = Client().ReportChildren();
    if (children.size() == before)
        return nullptr;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->windowTitle().toStdString() == title)
            return (*it)->GetRptWin()->GetReport();
    }
    return nullptr;
}

DV_TripSheetID* Program::TripSheet() {
    if (Client().TripSheetChildren().empty())
        platform::RouteCommand(cm::kTripSheets, &Window());
    // Fetched again, since the command above may just have opened the first sheet.
    const auto sheets = Client().TripSheetChildren();
    if (sheets.empty())
        return nullptr;
    return sheets.front()->GetTripSheetLayout()->GetHeaderPane();
}

bool Program::TypeHeader(const char* name, const std::string& text) {
    DV_TripSheetID* header = TripSheet();
    if (!header)
        return false;
    const auto [row, col] = NamedCell(*header, name);
    return TypeInto(*header, row, col, text);
}

bool Program::TypeLeg(int sequence, DV_TripSheetBody::Column column, const std::string& text) {
    DV_TripSheetID* header = TripSheet();
    if (!header || !header->Legs())
        return false;
    DV_TripSheetBody& legs = *header->Legs();
    // Legs start right under the header row: with the header in row 3, sequence 2 is typed into
    // row 5.
    return TypeInto(legs, legs.GetHeaderRow() + sequence, legs.GetColumn(column), text);
}

bool Program::Save() {
    DV_TripSheetID* header = TripSheet();
    if (!header)
        return false;
    // File > Save goes to the active window: the clerk's trip sheet.
    MainWinMDIChild* sheet = Client().TripSheetChildren().front();
    Client().Area()->setActiveSubWindow(sheet);
    sheet->setFocus();
    header->setFocus();
    // True only when the command was handled and the header reports no failed save, as a handled
    // command alone does not prove that the trip was stored.
    return platform::RouteCommand(cm::kSave, &Window()) && !header->SaveFailed();
}

void Program::CloseAll() {
    platform::RouteCommand(cm::kCloseAll, &Window());
    // Qt holds back deleteLater until an event loop handles it, so the pending deletions are
    // carried out here and the closed windows are gone on return.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Miles and gallons are summed over the fuel types, while the tax is the return's own total, not a
// sum made here.
ReturnFigures IftaFigures(const DV_TaxCalcs& calcs) {
    std::vector<IftaFuelSummary> fuels;
    std::vector<IftaLineInput> lines;
    CollectIftaInputs(calcs, fuels, lines);
    const IftaReturnFigures figures = ComputeIftaReturn(fuels, lines, 0, 0);
    ReturnFigures out;
    for (const IftaFuelSummary& fuel : figures.fuels) {
        out.miles += fuel.totalMiles;
        out.gallons += fuel.totalGallons;
    }
    for (const IftaLine& line : figures.lines) {
        const std::string key = line.input.jurisdiction + " " + line.input.fuelType;
        // Lines sharing a jurisdiction and fuel type are added together: 500 and 250 cents under
        // "NY D" become 750.
        out.lineCents[key] += line.TotalCents();
        out.lineMiles[key] += line.input.totalMiles;
    }
    out.taxCents = figures.taxCents;
    return out;
}

std::vector<std::string> ReportCells(const RPT_Report& report, unsigned row) {
    std::vector<std::string> cells;
    const std::string* text = report.GetRowText(row);
    if (text == nullptr)
        return cells;
    std::stringstream in(*text);
    std::string cell;
    while (std::getline(in, cell, '\t'))
        cells.push_back(cell);
    // getline yields no last field after a closing tab, so "a\tb\t" would give two cells; the
    // empty third is added to keep the column count. An empty row gives none.
    if (!text->empty() && text->back() == '\t')
        cells.emplace_back();
    return cells;
}

} // namespace quarter
