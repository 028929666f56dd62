// The commands of menu 15000 that the application answers.
#include "shell/DV_AppCommands.h"

#include <QMdiArea>

#include "foundation/db/DB_General.h"
#include "foundation/ui/TipControlBar.h"
#include "foundation/ui/TipStatusBar.h"
#include "platform/window/ModalScript.h"
#include "platform/window/Notifications.h"
#include "shell/DV_Application.h"
#include "shell/DV_Backup.h"
#include "shell/DV_HelpWindow.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QdrsAboutDlg.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"

namespace {

// The dialogs whose Help button reaches the application by the dialog's resource id.
constexpr int kDialogHelp[] = {4, 500, 700, 800, 900, 1101, 1200, 1300, 1500, 1700, 1800, 1903, 2000, 2100};

} // namespace

DV_AppCommands::DV_AppCommands(DV_Application& app, DV_MainWindow& window, MainWinMDIClient& client,
                               std::string version)
    : app_(app), window_(window), client_(client), version_(std::move(version))
{
    auto& table = window_.Commands();
    const auto enabled = [this](platform::CommandState& s) { s.enabled = app_.CommandsEnabled(); };

    table.Add(cm::kToolBar, [this] { window_.ToolBar()->setVisible(window_.ToolBar()->isHidden()); },
              [this](platform::CommandState& s) {
                  s.enabled = app_.CommandsEnabled();
                  s.checked = !window_.ToolBar()->isHidden();
              });
    table.Add(cm::kStatusBar, [this] { window_.StatusBar()->setVisible(window_.StatusBar()->isHidden()); },
              [this](platform::CommandState& s) {
                  s.enabled = app_.CommandsEnabled();
                  s.checked = !window_.StatusBar()->isHidden();
              });
    table.Add(cm::kBalloonHelp,
              [this] {
                  const bool on = !window_.ToolBar()->balloonEnabled;
                  window_.ToolBar()->balloonEnabled = on;
                  // An open trip sheet's tool bar follows the main one.
                  for (MainWinMDIChild* sheet : client_.TripSheetChildren())
                      if (auto* bar = dynamic_cast<TipControlBar*>(sheet->ToolBar()))
                          bar->balloonEnabled = on;
              },
              [this](platform::CommandState& s) {
                  s.enabled = app_.CommandsEnabled() && !window_.ToolBar()->isHidden();
                  s.checked = window_.ToolBar()->balloonEnabled;
              });
    table.Add(cm::kContiguousStates,
              [this] { app_.Settings().checkContiguousStates = !app_.Settings().checkContiguousStates; },
              [this](platform::CommandState& s) {
                  s.enabled = app_.CommandsEnabled();
                  s.checked = app_.Settings().checkContiguousStates;
              });

    table.Add(cm::kExit, [this] { window_.close(); }, enabled);
    table.Add(cm::kCascade, [this] { window_.MDIClient()->cascadeSubWindows(); }, enabled);
    table.Add(cm::kTileVertically, [this] { client_.TileChildren(true); }, enabled);
    table.Add(cm::kTileHorizontally, [this] { client_.TileChildren(false); }, enabled);

    // The File commands act on the active child. Open reads a saved tax form.
    const auto file = [this](int command) {
        return [this, command](platform::CommandState& s) { s.enabled = client_.CeFile(command); };
    };
    table.Add(cm::kOpen, [this] { client_.CmFileOpen(); }, file(cm::kOpen));
    table.Add(cm::kPrintAllForms, [this] { client_.CmPrintAll(cm::kPrintAllForms); }, file(cm::kPrintAllForms));
    table.Add(cm::kClose, [this] { client_.CmFileClose(); }, file(cm::kClose));
    table.Add(cm::kCloseAll, [this] { client_.CloseChildren(); }, enabled);
    table.Add(cm::kSave, [this] { client_.CmFileSave(); }, file(cm::kSave));
    table.Add(cm::kPrint, [this] { client_.CmPrint(true); }, file(cm::kPrint));
    table.Add(cm::kPrintButton, [this] { client_.CmPrint(false); }, file(cm::kPrintButton));
    table.Add(cm::kPrintAllReports, [this] { client_.CmPrintAll(cm::kPrintAllReports); }, file(cm::kPrintAllReports));
    table.Add(cm::kPrintSetup, [this] { client_.CmPrintSetup(); }, file(cm::kPrintSetup));

    table.Add(cm::kBackupDatabases, [this] { Backup(&DV_Backup::BackupDatabases); }, enabled);
    table.Add(cm::kBackupZip, [this] { Backup(&DV_Backup::BackupZip); }, enabled);
    table.Add(cm::kBackupAnyFile, [this] { Backup(&DV_Backup::BackupAnyFile); }, enabled);

    for (int context : {cm::kHelpContents, cm::kHelpUsing, cm::kHelpSearch, cm::kAbout}) {
        table.Add(context, [this, context] { Help(context); }, enabled);
    }
    for (int context : kDialogHelp) {
        table.Add(context, [this, context] { Help(context); }, enabled);
    }
    platform::ListenRegistered(&window_, "dbdlg_HelpMSG", [this](std::intptr_t context, void*) -> std::intptr_t {
        Help(int(context));
        return 0;
    });
}

DV_AppCommands::~DV_AppCommands() = default;

DV_BackupSource DV_AppCommands::BackupSource() const
{
    const auto& settings = app_.Settings();
    DV_BackupSource source;
    source.databaseFile = settings.databaseFile;
    source.serverMode = settings.serverMode;
    source.host = settings.databaseHost;
    source.database = settings.databaseServerName;
    source.user = settings.databaseUser;
    source.password = settings.databasePassword;
    source.sslMode = settings.databaseSslMode;
    source.sslRootCert = settings.databaseSslRootCert;
    return source;
}

void DV_AppCommands::Backup(void (DV_Backup::*command)())
{
    const unsigned long connection = gDatabase.Generation();
    MainWinBackupUi ui(&client_);
    DV_Backup backup(ui, BackupSource());
    (backup.*command)();
    // A local database is closed around its copy, and its open transaction, where the trip sheets hold their trips
    // (a new trip typed and not saved yet written back), went with it: the sheets hold their trips again, as after
    // an import, before another program can take one that the sheet's save would then write over.
    if (gDatabase.Generation() != connection && gDatabase.IsOpen())
        client_.ShowTripsAgain();
}

void DV_AppCommands::Help(int context)
{
    const auto request = DV_HelpFor(context);
    if (request.kind == DV_HelpRequest::Kind::None) {
        return;
    }
    if (request.kind == DV_HelpRequest::Kind::About) {
        DV_QdrsAboutDlg about(&window_, QString::fromStdString(version_));
        platform::RunModal(about);
        return;
    }
    if (!helpWindow_) {
        auto book = DV_HelpBook::Open(app_.HelpFile());
        if (!book) {
            return;
        }
        helpWindow_ = std::make_unique<DV_HelpWindow>(std::move(*book));
    }
    helpWindow_->Show(request);
}
