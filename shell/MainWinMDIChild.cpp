#include "shell/MainWinMDIChild.h"

#include "foundation/report/RPT_Win.h"
#include "foundation/sheet/DV_BaseSS.h"
#include "foundation/ui/TipStatusBar.h"
#include "platform/os/MessageBox.h"
#include "platform/spreadsheet/SheetView.h"
#include "resources/StringTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_TaxFormView.h"
#include "shell/MainWinMDIClient.h"
#include "shell/DV_TripList.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/TripSheetMDIChild.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMdiArea>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

TDecoratedMDIChild::TDecoratedMDIChild(QMdiArea* client, const std::string& title, QWidget* clientWindow)
    : client_(client), frame_(new QWidget), clientWindow_(clientWindow) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(title));
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (clientWindow_)
        layout->addWidget(clientWindow_);
    setWidget(frame_);
}

void TDecoratedMDIChild::SetToolBar(QToolBar* toolBar) {
    toolBar_ = toolBar;
    static_cast<QVBoxLayout*>(frame_->layout())->insertWidget(0, toolBar_);
}

bool TDecoratedMDIChild::event(QEvent* event) {
    // Hints of the child's own tool bar and menus reach the main window's status bar.
    if (event->type() == QEvent::StatusTip && hintBar_) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        hintBar_->SetHintText(tip.isEmpty() ? std::nullopt : std::optional<std::string>(tip.toStdString()));
        return true;
    }
    return QMdiSubWindow::event(event);
}

void TDecoratedMDIChild::CloseAgreed() {
    closeAgreed_ = true;
    close();
    closeAgreed_ = false;
}

void TDecoratedMDIChild::closeEvent(QCloseEvent* event) {
    if (!closeAgreed_ && !CanClose()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

MainWinMDIChild::MainWinMDIChild(QMdiArea* client, const std::string& title, QWidget* clientWindow)
    : TDecoratedMDIChild(client, title, clientWindow), rptWin_(dynamic_cast<RPT_Win*>(clientWindow)),
      tripSheet_(dynamic_cast<DV_TripSheetLayout*>(clientWindow)),
      tripList_(dynamic_cast<DV_TripList*>(clientWindow)) {
    // A trip sheet made active (clicked) while a window opened for its trip is open brings that window forward:
    // the sheet itself takes no input meanwhile.
    if (tripSheet_)
        connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            // After the activation has run its course, which raises the sheet itself.
            if ((now & Qt::WindowActive) && !(before & Qt::WindowActive))
                QTimer::singleShot(0, this, [this] { BringCompanionForward(); });
        });
}

void MainWinMDIChild::BringCompanionForward() {
    TDecoratedMDIChild* companion = tripSheet_ ? FindCompanion() : nullptr;
    if (!companion)
        return;
    companion->show();
    companion->raise();
    client_->setActiveSubWindow(companion);
}

void MainWinMDIChild::DisableCommands() {
    commandsEnabled_ = false;
    if (tripSheet_)
        tripSheet_->DisableCommands();
}

void MainWinMDIChild::EnableCommands() {
    commandsEnabled_ = true;
    if (tripSheet_)
        tripSheet_->EnableCommands();
}

void MainWinMDIChild::DisableTripSheet() {
    if (!tripSheet_)
        return;
    tripSheet_->setEnabled(false);
    if (ToolBar())
        ToolBar()->setEnabled(false);
}

void MainWinMDIChild::EnableTripSheet() {
    if (!tripSheet_)
        return;
    tripSheet_->setEnabled(true);
    if (ToolBar())
        ToolBar()->setEnabled(true);
}

bool MainWinMDIChild::CanClose() {
    if (tripSheet_)
        return tripSheet_->CanClose();
    // A tax form the user typed into is not closed (alone, by Close All or with the program) without a question.
    auto* form = dynamic_cast<DV_TaxFormView*>(ClientWindow());
    if (!form)
        return true;
    // A cell still being typed into ends as with Enter first, so that what it holds counts as typed: it is asked
    // about with the rest, not dropped with the window unasked. An entry the sheet refuses keeps the window open.
    if (auto* sheet = dynamic_cast<DV_BaseSS*>(ClientWindow());
        sheet && sheet->View() && sheet->View()->IsEditing() && !sheet->CanClose())
        return false;
    if (!form->IsFormModified())
        return true;
    platform::BoxRequest box;
    box.title = windowTitle().toStdString();
    box.text = std::string(resources::LoadStringText(53).value_or("Do you wish to save changes?"));
    box.buttons = platform::BoxButtons::YesNoCancel;
    box.icon = platform::BoxIcon::Question;
    switch (platform::ShowMessageBox(box)) {
    case platform::BoxAnswer::Yes: {
        DV_Application* app = DV_Application::Instance();
        return app && app->GetMDIClient() && app->GetMDIClient()->SaveTaxForm(*form);
    }
    case platform::BoxAnswer::No:
        // No mark is kept: a close that another window refuses leaves the form open with its changes, and its
        // next close asks again. The closes that follow an answer (Close All, the program's) do not ask again.
        return true;
    default:
        return false;
    }
}

MainWinMDIChild::~MainWinMDIChild() {
    if (rptWin_)
        delete rptWin_->GetReport();
}

TDecoratedMDIChild* MainWinMDIChild::FindCompanion() const {
    for (QMdiSubWindow* sub : client_->subWindowList(QMdiArea::CreationOrder))
        if (auto* companion = dynamic_cast<TripSheetMDIChild*>(sub))
            return companion;
    return nullptr;
}

void MainWinMDIChild::focusInEvent(QFocusEvent* event) {
    TDecoratedMDIChild::focusInEvent(event);
    BringCompanionForward();
}

void MainWinMDIChild::closeEvent(QCloseEvent* event) {
    if (tripSheet_) {
        // A companion that stays open (its stops could not be saved) keeps its trip sheet open too: the stops
        // still to be saved belong to the trip the sheet holds.
        if (TDecoratedMDIChild* companion = FindCompanion(); companion && !companion->close()) {
            event->ignore();
            return;
        }
        // The trip sheet is asked once: not again after a caller that agreed the close (Close All asked it
        // already), and not again by the frame below, which would save a second time and, when the save fails,
        // ask a second time whether to give the typed trip up.
        if (!IsCloseAgreed() && !tripSheet_->CanClose()) {
            event->ignore(); // a cell holds a refused entry, or the user keeps a trip that could not be saved
            return;
        }
        QMdiSubWindow::closeEvent(event);
        return;
    }
    TDecoratedMDIChild::closeEvent(event);
    if (event->isAccepted() && chain_) {
        for (auto& part : chain_->parts)
            if (part == rptWin_)
                part = nullptr;
    }
}

void MainWinMDIChild::CreateOrRaise() {
    if (!created_) {
        created_ = true;
        client_->addSubWindow(this);
        show();
    }
    raise();
    client_->setActiveSubWindow(this);
    // The focus goes with it: when the main window is activated again (after a dialog, or when the window
    // manager hands it back), the toolkit gives the focus back to the main window's focus widget, whose window
    // would then come in front of this one.
    if (ClientWindow())
        ClientWindow()->setFocus(Qt::ActiveWindowFocusReason);
}

void MainWinMDIChild::FitToContent() {
    auto* taxForm = dynamic_cast<DV_TaxFormView*>(ClientWindow());
    if (!rptWin_ && !tripSheet_ && !taxForm)
        return;
    int wantedWidth = 0, wantedHeight = 0;
    if (rptWin_) {
        wantedWidth = rptWin_->ExtentWidth();
        wantedHeight = rptWin_->ExtentHeight();
    } else if (tripSheet_) {
        wantedWidth = tripSheet_->WantedWidth();
        wantedHeight = tripSheet_->WantedHeight();
    } else {
        taxForm->ComputeExtent();
        wantedWidth = taxForm->PreferredExtent.width;
        wantedHeight = taxForm->PreferredExtent.height;
    }
    const QMargins frame = contentsMargins();
    int width = wantedWidth + frame.left() + frame.right();
    int height = wantedHeight + frame.top() + frame.bottom() + style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    if (ToolBar())
        height += ToolBar()->sizeHint().height();
    const QRect area = client_->viewport()->rect();
    // A child placed where it cannot show its content whole moves left and up as far as it must.
    if (x() + width > area.right() + 1 || y() + height > area.bottom() + 1)
        move(std::min(x(), std::max(0, area.right() + 1 - width)), std::min(y(), std::max(0, area.bottom() + 1 - height)));
    width = std::min(width, area.right() + 1 - x());
    height = std::min(height, area.bottom() + 1 - y());
    const bool hidden = isHidden();
    resize(std::max(width, 1), std::max(height, 1));
    if (hidden)
        hide();
}
