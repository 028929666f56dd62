// The main window.
#include "shell/DV_MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QTimer>

#include "foundation/ui/TipControlBar.h"
#include "foundation/ui/TipStatusBar.h"
#include "platform/window/MenuResources.h"
#include "shell/DV_MainMenu.h"

namespace {

// A tool-bar glyph: the command's short name on a rounded plate, for commands without a standard icon.
QIcon Plate(const QString& letters, QColor colour)
{
    QPixmap glyph(24, 24);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(140));
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
    QFont font("DejaVu Sans");
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(glyph.rect(), Qt::AlignCenter, letters);
    return QIcon(glyph);
}

QIcon Glyph(const QStyle& style, int command)
{
    const QColor edit(0x2e, 0x6d, 0xa4), view(0x6a, 0x4c, 0x93), generate(0x1d, 0x7a, 0x46), tools(0x8a, 0x5a, 0x12);
    switch (command) {
    case cm::kExit: return style.standardIcon(QStyle::SP_DialogCloseButton);
    case cm::kOpen: return style.standardIcon(QStyle::SP_DialogOpenButton);
    case cm::kClose: return style.standardIcon(QStyle::SP_DialogDiscardButton);
    case cm::kSave: return style.standardIcon(QStyle::SP_DialogSaveButton);
    case cm::kPrintButton: return Plate("Pr", QColor(0x55, 0x55, 0x55));
    case cm::kHelpContents: return style.standardIcon(QStyle::SP_DialogHelpButton);
    case cm::kTripSheets: return Plate("TS", edit);
    case cm::kEquipment: return Plate("EQ", edit);
    case cm::kTrailers: return Plate("TR", edit);
    case cm::kFleets: return Plate("FL", edit);
    case cm::kCompany: return Plate("CO", edit);
    case cm::kPreparer: return Plate("PR", edit);
    case cm::kJurisdictions: return Plate("JU", edit);
    case cm::kTaxRates: return Plate("R%", view);
    case cm::kTaxPeriods: return Plate("TP", view);
    case cm::kTaxForms: return Plate("TF", generate);
    case cm::kReports: return Plate("RP", generate);
    case cm::kImport: return Plate("IM", tools);
    case cm::kSystemSettings: return Plate("SS", tools);
    case cm::kDbMaintenance: return Plate("DB", tools);
    default: return {};
    }
}

// The balloon part of a hint names the button.
std::string ButtonText(int command)
{
    const auto hint = DV_CommandHint(command);
    if (!hint) {
        return std::to_string(command);
    }
    const auto newline = hint->find('\n');
    return newline == std::string::npos ? *hint : hint->substr(newline + 1);
}

} // namespace

DV_MainWindow::DV_MainWindow(std::function<bool()> canClose)
    : canClose_(std::move(canClose)), client_(new QMdiArea(this)), refresh_(new QTimer(this))
{
    setObjectName("DV_MainWindow");
    setWindowTitle(QStringLiteral("TRAKVEL|Dervane"));
    resize(1000, 680);
    client_->setObjectName("MainWinMDIClient");
    setCentralWidget(client_);

    DV_RegisterMainMenu();
    platform::SetMenuStatusTipSource([](int command) {
        const std::string hint = DV_CommandHint(command).value_or("");
        return hint.substr(0, hint.find('\n')); // the status-bar part
    });
    platform::BuildMenuBar(cm::kMainMenu, *menuBar());
    platform::InstallAccelerators(cm::kMainMenu, this);
    CreateToolBar();
    CreateStatusBar();
    platform::SetMenuHintHandler([bar = QPointer<TipStatusBar>(statusBar_)](int command) {
        if (bar) {
            bar->SetHintText(command != 0 ? DV_CommandHint(command) : std::nullopt);
        }
    });

    // The tool bar follows the commands' enablers while the program is idle.
    connect(refresh_, &QTimer::timeout, this, &DV_MainWindow::RefreshToolBar);
    refresh_->start(250);
}

DV_MainWindow::~DV_MainWindow()
{
    platform::SetMenuHintHandler({});
}

void DV_MainWindow::CreateToolBar()
{
    toolBar_ = new TipControlBar(this);
    toolBar_->setObjectName(QString::number(cm::kToolBarId));
    toolBar_->setWindowTitle(QStringLiteral("Tool Bar"));
    toolBar_->setMovable(false);
    QFont font = toolBar_->font();
    font.setPointSize(10);
    toolBar_->setFont(font);
    toolBar_->SetHintSource(&DV_CommandHint);
    for (int command : DV_MainToolBarButtons()) {
        if (command == 0) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* button = toolBar_->AddButton(command, Glyph(*style(), command), ButtonText(command));
        button->setEnabled(false);
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
}

void DV_MainWindow::CreateStatusBar()
{
    statusBar_ = new TipStatusBar(this, TipStatusBar::kCapsLock | TipStatusBar::kNumLock | TipStatusBar::kScrollLock |
                                            TipStatusBar::kOvertype);
    statusBar_->setObjectName(QString::number(cm::kStatusBarId));
    setStatusBar(statusBar_);
}

void DV_MainWindow::RefreshToolBar()
{
    for (QAction* action : toolBar_->actions()) {
        if (!action->isSeparator()) {
            action->setEnabled(platform::QueryCommand(action->data().toInt(), this).enabled);
        }
    }
}

void DV_MainWindow::Activate()
{
    if (isMinimized()) {
        showNormal();
    }
    show();
    raise();
    activateWindow();
}

void DV_MainWindow::closeEvent(QCloseEvent* event)
{
    if (canClose_ && !canClose_()) {
        event->ignore();
        return;
    }
    event->accept();
    if (onClosed_) {
        onClosed_();
    }
}
