// The main window's client area as the program uses it: it creates the child windows (report windows now), finds
// them by kind and title, fits and closes them, routes the File menu's Close, Save, Print, Print All and Print
// Setup to the active child, offers the program's file dialogs, and switches every child's commands off while a
// sheet cell is edited.
#pragma once

#include "shell/DV_Backup.h"

#include <array>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

class MainWinMDIChild;
class DV_TaxFormView;
class QMdiArea;
class QPrinter;
class QWidget;
class StatusPopup;
class RPT_RptWFtrs;
class TipStatusBar;

class MainWinMDIClient {
public:
    // File commands of the client.
    enum Command {
        kFileOpen = 24332, kFileClose = 24339, kFileSave = 24333, kPrintNow = 24337, kPrint = 24300,
        kPrintAllTaxForms = 15019, kPrintAllReports = 15020, kPrintSetup = 15024, kCloseAll = 24365,
    };

    explicit MainWinMDIClient(QMdiArea* area, TipStatusBar* hintBar = nullptr);
    ~MainWinMDIClient();
    MainWinMDIClient(const MainWinMDIClient&) = delete;
    MainWinMDIClient& operator=(const MainWinMDIClient&) = delete;

    QMdiArea* Area() const { return area_; }
    // The main window's status bar, where the children's tool-bar hints go.
    TipStatusBar* HintBar() const { return hintBar_; }

    // The file dialogs: the chosen path (starting in the last folder) and the 1-based index of the filter in use,
    // or -1 when cancelled. Tests replace them.
    using FileDialog = std::function<int(const std::string& title, const DV_FileFilters& filters, std::string& path)>;
    void SetFileDialogs(FileDialog open, FileDialog save);
    int GetOpenFileName(std::string& path, const std::string& title, const DV_FileFilters& filters);
    int GetSaveFileName(std::string& path, const std::string& title, const DV_FileFilters& filters);
    const std::string& LastFolder() const { return lastFolder_; }

    // One report window per part of a long report (parts taken over, first part first), each in a child titled
    // with the first part's title; the children share the chain of parts.
    std::vector<MainWinMDIChild*> OpenReportWindows(std::vector<std::unique_ptr<RPT_RptWFtrs>> parts,
                                                    const std::string& title, const std::string& selectionCode = {});

    // The trip sheet: a child around a DV_TripSheetLayout with the trip menu 16000 and its own tool bar, showing
    // the last trip; balloons says whether its tool bar shows balloons (the main tool bar's setting). Edit > Trip
    // Sheets opens it.
    MainWinMDIChild* OpenTripSheet(bool balloons);
    // Brings every trip sheet to the top; false when none is open.
    bool RaiseTripSheet();
    // Saves and reloads every open trip sheet with the legs template SystemSettings.TSDistOrOdom asks for now.
    void ReloadTripSheets();
    // After work outside the trip sheets (a dialog, an import) that committed or rolled back the connection's
    // transaction and may have changed stored trips: every open trip sheet shows its trip again and holds it
    // (DV_TripSheetID::ShowTripAgain), every stops window without unsaved changes loads its stops again, and every
    // open trip list reads its trips again.
    void ShowTripsAgain();
    // Every open trip list reads its trips again (DV_TripList::FillAgain), after trips were added or removed.
    void FillTripListsAgain();
    // Database maintenance moves trips between the main database and the archives. Before it runs, the trips the
    // trip sheets show, each with whether it is stored (the connection's open work rolled back first, as the
    // maintenance sheet does when it opens; a trip whose read failed is left out); after it,
    // ShowTripsAfterMaintenance with them: a stops window whose trip has left the main database closes without
    // saving, every trip sheet shows what is stored now (DV_TripSheetID::ShowTripAfterMaintenance), the other
    // stops windows load their stops again, every open trip list reads its trips again, and one message names the
    // trips that were left. A window whose trip could not be looked up, before or after, keeps what it holds: a
    // failed read is no trip gone.
    std::map<std::string, bool> StoredShownTrips();
    void ShowTripsAfterMaintenance(const std::map<std::string, bool>& storedBefore);
    std::vector<MainWinMDIChild*> TripSheetChildren() const;
    // The trucks and the trailers the open trip sheets hold for their trips, typed or stored, saved or not (a new
    // trip's too; a sheet that shows no trip holds none). A truck or trailer typed into a sheet is the trip's before
    // it is saved: the equipment and trailer dialogs count these as used by trips.
    std::set<std::string> TripSheetUnits() const;
    std::set<std::string> TripSheetTrailers() const;
    // The trip details list of a trip sheet (owner: its layout) with the trips under the options, sorted by trip
    // ID; null when the template cannot be loaded. tripCount sizes the list's sheet.
    MainWinMDIChild* OpenTripList(QWidget* owner, const std::string& tripNumber, const std::string& templatePath,
                                  const std::array<std::string, 4>& options, long tripCount);
    // Brings every trip list to the top; false when none is open.
    bool RaiseTripList();

    // The tax-form kind: a child around a window that is a DV_TaxFormView (taken over), titled with the form's
    // title; the child found by title; every tax-form child in order.
    MainWinMDIChild* OpenTaxFormWindow(QWidget* formWindow, const std::string& title);
    MainWinMDIChild* FindTaxFormWindow(const std::string& title) const;
    std::vector<MainWinMDIChild*> TaxFormChildren() const;
    // The first form of the id (exactly), year and quarter, and of the fuel type when both have one (case
    // ignored); null when none is open.
    DV_TaxFormView* FindTaxFormWindow(const std::string& formID, int year, int quarter,
                                      const std::string& fuelType) const;
    // Every other open form that refers to the form (its id, case ignored, with the same year and quarter and,
    // when both have one, fuel type) takes its references again.
    void ResolveReferringForms(const DV_TaxFormView& form);
    // Closes every tax-form child whose form holds no data.
    void CloseEmptyTaxForms();
    // Run before tax forms print (Print of one, Print All once): the tax forms register the signature reminder.
    void SetSignatureReminder(std::function<void()> reminder) { signatureReminder_ = std::move(reminder); }
    // The order in which Print All prints the tax forms of the given ids (one per child in order, empty for a child
    // that holds no form; `children` of all kinds open): as they come, except that with exactly four children a
    // first form "qcifta02" is held back and printed right after a second form "qcifta01", else last.
    static std::vector<size_t> TaxFormPrintOrder(const std::vector<std::string>& formIDs, size_t children);
    // File > Open: asks for a saved form (".tfm") and hands its path to the opener the tax forms register.
    using TaxFormFileOpener = std::function<void(const std::string& path)>;
    void SetTaxFormFileOpener(TaxFormFileOpener opener) { taxFormOpener_ = std::move(opener); }
    void CmFileOpen();

    // The children in the client's order, the active one (null when none or of another kind), and the first whose
    // title is the given one.
    std::vector<MainWinMDIChild*> Children() const;
    MainWinMDIChild* ActiveChild() const;
    MainWinMDIChild* FindByTitle(const std::string& title) const;
    std::vector<MainWinMDIChild*> ReportChildren() const;

    // Cascades the children, then fits each to its content.
    void FitChildren();
    // Close All: asks every child whether it may close and closes them all only when all agree; true when all
    // closed, false (and every child still open) when one refused.
    bool CloseChildren();
    // Tile Vertically: the children side by side, each the client's full height. Tile Horizontally: stacked,
    // each the client's full width. Minimised children stay where they are.
    void TileChildren(bool vertically);
    // Asks every child whether it may close, closing none; false as soon as one refuses. A trip sheet agrees by
    // saving its trip with a commit: when a child after it refuses, the trip sheets hold their trips again
    // (ShowTripsAgain).
    bool CanCloseChildren();

    // The printer set-up that Print Setup changes when no report window is active and that the trip sheet and the
    // trip list print with: the default printer until the user chooses another. A print on it that fails leaves its
    // choices on a new printer (one whose file could not be written would write nothing again).
    QPrinter& PrinterSetup();

    bool CommandsEnabled() const { return commandsEnabled_; }
    void DisableCommands();
    void EnableCommands();

    // Whether the File command is enabled now.
    bool CeFile(int command) const;
    void CmFileClose();
    // Saves the active report window's report with all its continuation parts; a failure is shown.
    void CmFileSave();
    // Asks where to save the form and saves it; false when the user cancelled or the save failed (shown).
    [[nodiscard]] bool SaveTaxForm(DV_TaxFormView& form);
    // Print (with the print dialog) and Ctrl+P (straight to the printer); Print All. Without a printer set up,
    // a tax form, trip sheet or trip list printed straight to it (Ctrl+P, Print All) says so and prints nothing.
    void CmPrint(bool showDialog);
    void CmPrintAll(int command);
    // Whether a printer is set up; tests put their own answer in place.
    static std::function<bool()>& PrinterCheck();
    void CmPrintSetup();

private:
    // File > Save on a trip sheet: the trip saved and reloaded under a "Trip saved" pop-up kept up a second.
    void SaveTripSheet(MainWinMDIChild& child);

    QMdiArea* area_;
    TipStatusBar* hintBar_;
    FileDialog open_;
    FileDialog save_;
    std::string lastFolder_;
    bool commandsEnabled_ = true;
    std::unique_ptr<QPrinter> printerSetup_; // made on first use
    TaxFormFileOpener taxFormOpener_;
    std::function<void()> signatureReminder_;
};

// The backups' window needs, over the client: its file dialogs and the status pop-up shown while a backup runs
// (50 pixels left of and below the client's corner).
class MainWinBackupUi : public DV_BackupUi {
public:
    explicit MainWinBackupUi(MainWinMDIClient* client);
    ~MainWinBackupUi() override;
    bool HasClient() override { return client_ != nullptr; }
    bool AskSaveFile(const std::string& title, const DV_FileFilters& filters, std::string& path) override;
    bool AskOpenFile(const std::string& title, const DV_FileFilters& filters, std::string& path) override;
    std::string DesktopFolder() override;
    std::string HomeFolder() override;
    void ShowStatus(const std::string& text) override;
    void CloseStatus() override;

private:
    MainWinMDIClient* client_;
    std::unique_ptr<StatusPopup> popup_;
};
