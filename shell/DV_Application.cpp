// Start-up, routing server binding and shutdown of the application object.
#include "shell/DV_Application.h"

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "platform/window/PaperSize.h"

#include <array>
#include <filesystem>

#include <QGuiApplication>
#include <QScreen>

#include "foundation/db/DBTrace.h"
#include "platform/window/CommandTable.h"
#include "foundation/sheet/SheetHelpers.h"
#include "foundation/sheet/SheetTemplates.h"
#include "foundation/ui/DB_DialogCore.h"
#include "foundation/util/Messages.h"
#include "platform/os/MessageBox.h"
#include "shell/DV_IniFile.h"
#include "shell/DV_ShellTexts.h"
#include "shell/DV_StartupChecks.h"
#include "shell/DV_StartupFailure.h"
#include "shell/DV_TKVServer.h"
#include "shell/DV_VersionCheck.h"
#include "shell/MainWinMDIClient.h"

namespace {

constexpr auto kSplashMinimum = std::chrono::seconds(4);

bool IsTrip(std::int32_t trip)
{
    return trip != 0 && trip != -1;
}

DV_Application* gApplication = nullptr;

} // namespace

DV_Application::DV_Application(const DV_IniSearch& search, DV_AppServices services)
    : services_(std::move(services))
{
    const auto iniPath = DV_FindIniFile(search);
    std::error_code ec;
    if (!iniPath || !std::filesystem::is_regular_file(*iniPath, ec)) {
        throw DV_StartupFailure(DV_IniNotFoundText(search));
    }
    importNoticeFile_ = DV_JoinFolder(services_.programFolder, "MTIIMPRT.TXT");
    helpFile_ = DV_JoinFolder(services_.programFolder, "help");
    importHistoryFile_ = DV_JoinFolder(services_.programFolder, "DERVAPPIM.TXT");

    settings_ = DV_ReadSettings(DV_IniFile::Load(*iniPath));

    services_.windows->ShowSplash();
    splashShown_ = true;
    splashSince_ = services_.windows->Now();

    SetReportFont(DV_InitialReportFont());
    services_.database->Configure(settings_);
    BindRoutingServer();

    // The sheets and forms print and unpack their templates by these settings; the data-entry dialogs that
    // close with changed data discard the tax computation.
    SetPrintNoColor(settings_.printNoColour);
    SetTemplatePassword(settings_.templatePassword.value_or(DefaultTemplatePassword()));
    DB_DialogCore::SetTaxCalcsInvalidator([] {
        if (auto* app = DV_Application::Instance()) {
            app->InvalidateTaxCalcs();
        }
    });
    // Each command tells a database failure once, however many of its statements fail with it (a lost server, a
    // local database another program holds), and starts on a connection opened again after a lost server.
    platform::SetCommandWrapper([](const std::function<void()>& handler) {
        DBErrorScope command;
        handler();
    });
    gApplication = this;
}

bool DV_Application::SetReportFont(const RPT_LogFont& font)
{
    const QScreen* screen = qGuiApp != nullptr ? QGuiApplication::primaryScreen() : nullptr;
    if (screen == nullptr) {
        return false;
    }
    return reportFont_.Set(font, int(screen->logicalDotsPerInchX() + 0.5), int(screen->logicalDotsPerInchY() + 0.5));
}

void DV_Application::DisableCommands()
{
    commandsEnabled_ = false;
    if (mdiClient_ != nullptr) {
        mdiClient_->DisableCommands();
    }
}

void DV_Application::EnableCommands()
{
    commandsEnabled_ = true;
    if (mdiClient_ != nullptr) {
        mdiClient_->EnableCommands();
    }
}

DV_Application* DV_Application::Instance()
{
    return gApplication;
}

void DV_Application::SetCurrentTaxCalcs(std::shared_ptr<DV_TaxCalcs> calcs)
{
    currentTaxCalcs_ = std::move(calcs);
    taxCalcsConnection_ = gDatabase.Generation();
}

std::shared_ptr<DV_TaxCalcs> DV_Application::SharedTaxCalcs() const
{
    if (currentTaxCalcs_ && taxCalcsConnection_ != gDatabase.Generation()) {
        currentTaxCalcs_.reset();
    }
    return currentTaxCalcs_;
}

bool DV_Application::CheckActiveUnits()
{
    activeUnitsFound_ = services_.database->HasActiveUnit();
    return activeUnitsFound_;
}

DV_Application::~DV_Application()
{
    // The main window's commands and its idle refresh of the tool bar call into the application: its window, still
    // open, goes first (the program closes it before; one that sets up the application anew must not leave the old
    // window refreshing into a freed one). A newer application's window is its own.
    if (gApplication == this && services_.windows) {
        services_.windows->CloseMainWindow();
    }
    if (gApplication == this) {
        gApplication = nullptr;
        DB_DialogCore::SetTaxCalcsInvalidator({});
        platform::SetCommandWrapper({});
    }
    InvalidateTaxCalcs();
    DBCloseTrace();
    ReleaseRouting();
    if (splashShown_) {
        services_.windows->CloseSplash();
    }
}

void DV_Application::BindRoutingServer()
{
    if (!settings_.routingPresent) {
        return;
    }
    const int kind = settings_.useVendralServer ? DV_TKVServer::kSecondName : DV_TKVServer::kFirstName;
    server_ = std::make_unique<DV_TKVServer>(kind, services_.programFolder);
    if (!server_->IsValid()) {
        server_.reset();
        services_.windows->CloseSplash();
        splashShown_ = false;
        throw DV_StartupFailure(shelltext::kLibraryFailure);
    }
    routingServerId_ = OpenTKVServer();
    if (routingServerId_ != 0) {
        GetTKVTrip();
    }
}

std::int16_t DV_Application::OpenTKVServer()
{
    std::array<char, 255> version{};
    if (server_->TKVSAbout("ProductVersion", version.data(), std::int32_t(version.size())) < 1) {
        ShowWarningText(shelltext::kNoRoutingVersion);
    }
    if (routingServerId_ == 0) {
        routingServerId_ = server_->TKVSOpenServer(0, 0);
    }
    if (routingServerId_ != 0) {
        // A trip made and dropped at once proves the server can route before the program counts on it.
        const auto testTrip = server_->TKVSNewTrip(routingServerId_);
        if (IsTrip(testTrip)) {
            server_->TKVSDeleteTrip(testTrip);
        }
    } else {
        ShowWarningText(shelltext::kNoRoutingServer);
    }
    return routingServerId_;
}

std::int32_t DV_Application::GetTKVTrip()
{
    // A library that lacks one of the other entry points the program calls gets no routing trip: routing is
    // unavailable then, for the route runs, the place lookups and the imports alike.
    if (routingTrip_ == 0 && routingServerId_ != 0 && server_ && server_->CanRoute()) {
        const auto trip = server_->TKVSNewTrip(routingServerId_);
        routingTrip_ = IsTrip(trip) ? trip : 0;
    }
    return routingTrip_;
}

void DV_Application::ReleaseRouting()
{
    if (server_) {
        if (routingTrip_ != 0) {
            server_->TKVSDeleteTrip(routingTrip_);
        }
        if (routingServerId_ != 0) {
            server_->TKVSCloseServer(routingServerId_);
        }
    }
    routingTrip_ = 0;
    routingServerId_ = 0;
    server_.reset();
}

void DV_Application::CloseSplash()
{
    if (splashShown_) {
        services_.windows->CloseSplash();
        splashShown_ = false;
    }
}

void DV_Application::FailVersionCheck(const char* text)
{
    CloseSplash();
    ReleaseRouting();
    services_.database->Close();
    throw DV_StartupFailure(text);
}

void DV_Application::CheckProductVersion()
{
    std::string databaseVersion;
    switch (services_.database->ReadProductVersion(databaseVersion)) {
    case DV_VersionRead::Ok:
        break;
    case DV_VersionRead::NoColumn:
        FailVersionCheck(shelltext::kDatabaseNotCurrent);
    case DV_VersionRead::QueryFailed:
    case DV_VersionRead::NoRow:
        FailVersionCheck(shelltext::kNoProductVersion);
    }
    if (services_.programVersion.empty()) {
        FailVersionCheck(shelltext::kNoProductVersion);
    }
    DV_VersionMatch match = DV_VersionMatch::Same;
    try {
        match = DV_CompareVersions(databaseVersion, services_.programVersion);
    } catch (const DV_StartupFailure& failure) {
        FailVersionCheck(failure.what());
    }
    if (match == DV_VersionMatch::MinorDiffers) {
        const auto answer = platform::ShowMessageBox({shelltext::kVersionQuestionTitle, shelltext::kVersionQuestion,
                                                      platform::BoxButtons::YesNo, platform::BoxIcon::Question});
        if (answer != platform::BoxAnswer::Yes) {
            FailVersionCheck(shelltext::kExiting);
        }
    }
}

void DV_Application::SetUpMainWindow()
{
    services_.windows->BuildMainWindow(*this);
    CheckProductVersion();
    ChoosePaper();
    const auto shownFor = services_.windows->Now() - splashSince_;
    if (shownFor < kSplashMinimum) {
        services_.windows->Wait(kSplashMinimum - shownFor);
    }
    services_.windows->CloseSplash();
    splashShown_ = false;
}

void DV_Application::ChoosePaper()
{
    // The paper of the company's country: letter size in the United States, Canada and Mexico (and while no
    // company is entered), A4 elsewhere.
    std::string country;
    if (gDatabase.Connection() != nullptr) {
        DB_Record company("Company", "*");
        if (company.Read()) {
            company.GetString("Country", country);
        }
    }
    const bool letter = country.empty() || country == "United States" || country == "USA" || country == "Canada" ||
                        country == "Mexico";
    platform::SetDefaultPaper(letter ? QPageSize::Letter : QPageSize::A4);
}

bool DV_Application::CanClose()
{
    if (!services_.windows->MainWindowCanClose()) {
        return false;
    }
    services_.windows->BackupReminder();
    // Read again so that whatever else the file holds now is kept; only the user's two settings change.
    auto ini = DV_IniFile::Load(settings_.settingsFile);
    const std::string stored = ini.Text();
    DV_WriteBackSettings(settings_, ini);
    // A file that holds these settings already needs no write: a settings file this user may only read (the
    // office's, beside the program) keeps the program open only when a setting of the user's own would be lost.
    if (ini.Text() == stored) {
        return true;
    }
    if (!ini.Save()) {
        // The close is refused; say why, so that the user can make the file writable and close again.
        ShowErrorText("The settings could not be written to " + settings_.settingsFile +
                      ". Make the file readable and writable and close the program again.");
        services_.windows->CloseRefused();
        return false;
    }
    return true;
}

int DV_RunProgram(const DV_IniSearch& search, DV_AppServices services,
                  const std::function<bool()>& anotherInstanceActivated)
{
    if (anotherInstanceActivated && anotherInstanceActivated()) {
        return 0;
    }
    auto* database = services.database;
    auto* windows = services.windows;
    // The application outlives its main window: the window's commands and its idle refresh call into it, also
    // while the start-up error box runs its own event loop.
    std::unique_ptr<DV_Application> app;
    try {
        app = std::make_unique<DV_Application>(search, std::move(services));
        if (!database->Open()) {
            const std::string reason = database->OpenFailure();
            throw DV_StartupFailure(reason.empty() ? std::string(shelltext::kDatabaseNotOpened)
                                                   : shelltext::kDatabaseNotOpened + std::string("\n\n") + reason);
        }
        app->SetUpMainWindow();
        const int result = windows->RunMessageLoop([&app] { return app->CanClose(); });
        database->Close();
        windows->CloseMainWindow();
        app.reset();
        return result;
    } catch (const DV_StartupFailure& failure) {
        if (app) {
            app->CloseSplash();
        }
        windows->CloseMainWindow();
        platform::ShowMessageBox({shelltext::kStartupErrorTitle, failure.what(), platform::BoxButtons::Ok,
                                  platform::BoxIcon::Error});
        app.reset();
        return -1;
    }
}
