#include "shell/DV_TripSheetCommands.h"

#include "foundation/ui/TipControlBar.h"
#include "foundation/util/Messages.h"
#include "platform/window/CommandTable.h"
#include "platform/window/MenuResources.h"
#include "shell/DV_Application.h"
#include "shell/DV_MainMenu.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

namespace {

// What the module keeps for one main window: the "&Trip" menu and the timer that refreshes the child windows' tool
// bars.
class TripSheetMenus : public QObject {
public:
    TripSheetMenus(DV_MainWindow& window, MainWinMDIClient& client) : window_(&window), client_(client) {
        tripmenu::RegisterTripMenu();
        menu_ = new QMenu(QStringLiteral("&Trip"), &window);
        platform::BuildPopupMenu(tripmenu::kTripMenu, *menu_, 0);
        connect(client.Area(), &QMdiArea::subWindowActivated, this, [this] { Update(); });
        timer_.callOnTimeout(this, [this] { RefreshToolBars(); });
        timer_.start(250);
    }

    ~TripSheetMenus() override {
        if (window_ && menu_)
            window_->menuBar()->removeAction(menu_->menuAction());
    }

    // The menu is merged while the active child is a trip sheet, between Tools and Window.
    void Update() {
        if (!window_)
            return;
        MainWinMDIChild* active = client_.ActiveChild();
        QMenuBar* bar = window_->menuBar();
        const bool wanted = active && active->GetTripSheetLayout();
        const bool shown = bar->actions().contains(menu_->menuAction());
        if (wanted == shown)
            return;
        if (!wanted) {
            bar->removeAction(menu_->menuAction());
            return;
        }
        QAction* before = nullptr;
        for (QAction* action : bar->actions())
            if (action->text() == QStringLiteral("&Window"))
                before = action;
        bar->insertMenu(before, menu_);
    }

    // Every child window's tool bar (the trip sheet's, its stops window's and routing trip sheet's, the trip list's)
    // follows its commands' enablers, asked from the child's own window.
    void RefreshToolBars() {
        for (QMdiSubWindow* sub : client_.Area()->subWindowList()) {
            auto* child = dynamic_cast<TDecoratedMDIChild*>(sub);
            QToolBar* bar = child ? child->ToolBar() : nullptr;
            if (!bar || !bar->isEnabled())
                continue;
            QWidget* from = child->ClientWindow() ? child->ClientWindow() : child;
            for (QAction* action : bar->actions())
                if (!action->isSeparator())
                    action->setEnabled(platform::QueryCommand(action->data().toInt(), from).enabled);
        }
    }

    QMenu* Menu() const { return menu_; }

private:
    QPointer<DV_MainWindow> window_;
    MainWinMDIClient& client_;
    QPointer<QMenu> menu_;
    QTimer timer_;
};

} // namespace

DV_CommandModule DV_TripSheetCommands() {
    return [](DV_Application& app, DV_MainWindow& window, MainWinMDIClient& client) -> std::shared_ptr<void> {
        window.Commands().Add(
            cm::kTripSheets,
            [&app, &window, &client] {
                app.CheckActiveUnits();
                if (client.RaiseTripSheet())
                    return;
                if (app.HasActiveUnits())
                    client.OpenTripSheet(window.ToolBar()->balloonEnabled);
                else
                    ShowErrorId(kNoActiveUnitText);
            },
            [&app](platform::CommandState& s) { s.enabled = app.CommandsEnabled(); });
        return std::make_shared<TripSheetMenus>(window, client);
    };
}
