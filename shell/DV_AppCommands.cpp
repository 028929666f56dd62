// The commands of menu 15000 that the application answers.
#include "shell/DV_AppCommands.h"

#include <QMdiArea>

#include "foundation/ui/TipControlBar.h"
#include "foundation/ui/TipStatusBar.h"
#include "platform/window/ModalScript.h"
#include "platform/window/Notifications.h"
#include "shell/DV_Application.h"
#include "shell/DV_HelpWindow.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QdrsAboutDlg.h"

namespace {

// The dialogs whose Help button reaches the application by the dialog's resource id.
constexpr int kDialogHelp[] = {4, 500, 700, 800, 900, 1101, 1200, 1300, 1500, 1700, 1800, 1903, 2000, 2100};

} // namespace

DV_AppCommands::DV_AppCommands(DV_Application& app, DV_MainWindow& window, std::string version)
    : app_(app), window_(window), version_(std::move(version))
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
    table.Add(cm::kBalloonHelp, [this] { window_.ToolBar()->balloonEnabled = !window_.ToolBar()->balloonEnabled; },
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
    table.Add(cm::kTileVertically, [this] { window_.MDIClient()->tileSubWindows(); }, enabled);
    table.Add(cm::kTileHorizontally, [this] { window_.MDIClient()->tileSubWindows(); }, enabled);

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
