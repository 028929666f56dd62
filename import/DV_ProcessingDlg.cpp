#include "import/DV_ProcessingDlg.h"

#include <QApplication>

#include <chrono>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

#include "foundation/db/DB_General.h"
#include "foundation/ui/DialogResources.h"
#include "foundation/ui/StatusPopup.h"
#include "foundation/util/Messages.h"
#include "foundation/util/TextFormat.h"
#include "import/DV_Import.h"
#include "import/HeldBoxes.h"
#include "import/ImportKinds.h"
#include "platform/os/MessageBox.h"
#include "resources/StringTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_TextViewer.h"
#include "shell/DV_TextWindow.h"

namespace {

DV_ProcessingDlg::Viewer gViewer;
DV_ProcessingDlg::WaitScript gWaitScript;

std::string Text(int id) { return std::string(resources::LoadStringText(id).value_or("")); }

} // namespace

DV_ProcessingDlg::DV_ProcessingDlg(QWidget* parent, std::string path, long lineCount, int kind, bool routingAvailable)
    : Dialog(parent, DialogResource(kResource)), path_(std::move(path)), maximum_(lineCount), kind_(kind),
      routingAvailable_(routingAvailable) {
    setModal(false);
    setWindowTitle("Importing Data");
    Commands().Add(kCancel, [this] { cancel_ = true; });
    Commands().Add(kOk, [this] {
        decided_ = true;
        run_ = false;
    });
    Commands().Add(kSaveData, [this] {
        cancel_ = false;
        run_ = false;
        decided_ = true;
    });
    Commands().Add(kSaveAndRun, [this] {
        cancel_ = false;
        run_ = true;
        decided_ = true;
    });
    Commands().Add(kDontSave, [this] {
        cancel_ = true;
        decided_ = true;
    });
    Commands().Add(kShowLog, [this] { ShowFile(this, LogPath()); });
}

DV_ProcessingDlg::~DV_ProcessingDlg() = default;

void DV_ProcessingDlg::SetViewer(Viewer viewer) { gViewer = std::move(viewer); }

void DV_ProcessingDlg::SetWaitScript(WaitScript script) { gWaitScript = std::move(script); }

void DV_ProcessingDlg::ShowFile(QWidget* owner, const std::string& file) {
    if (gViewer) {
        gViewer(owner, file);
        return;
    }
    const DV_Application* app = DV_Application::Instance();
    const std::string editor = app ? app->Settings().editorCommand : std::string();
    // The viewer gets the file as its one argument: no shell reads the name, and the viewer no option.
    if (!editor.empty() &&
        QProcess::startDetached(QString::fromStdString(editor),
                                {QString::fromStdString(DV_TextViewer::EditorArgument(file))})) {
        return;
    }
    auto* window = new DV_TextWindow(file, owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    window->show();
}

void DV_ProcessingDlg::SetText(int id, const std::string& text) {
    QWidget* control = Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(QString::fromStdString(text));
    else if (auto* label = qobject_cast<QLabel*>(control)) label->setText(QString::fromStdString(text));
    else if (auto* button = qobject_cast<QPushButton*>(control)) button->setText(QString::fromStdString(text));
}

void DV_ProcessingDlg::Show(int id, bool shown) {
    if (QWidget* control = Control(id)) control->setVisible(shown);
}

void DV_ProcessingDlg::SetupWindow() {
    SetText(kGood, "");
    SetText(kBad, "");
    SetText(kTotal, "");
    for (int id : {kSaveData, kDontSave, kShowLog, kSaveAndRun, kOk}) Show(id, false);
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName("id1017");
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    gauge_->setFormat("%p%");
    gauge_->setOrientation(Qt::Horizontal);
    if (QWidget* place = Control(kGaugePlace)) {
        gauge_->setGeometry(place->geometry().adjusted(2, 2, -2, -2));
        place->hide();
    }
    gauge_->show();
    SetText(kTotalLabel, Text(392));
}

void DV_ProcessingDlg::EvClose() {
    // The close box does nothing before the import has ended.
    if (finished_) CloseWindow(platform::IDCANCEL);
}

int DV_ProcessingDlg::GaugePercent() const { return gauge_ ? gauge_->value() : 0; }

bool DV_ProcessingDlg::StepGauge(long n) {
    if (n != 0) {
        steps_ += n;
        if (gauge_ && maximum_ > 0) {
            gauge_->setValue(static_cast<int>(std::min<long>(100, steps_ * 100 / maximum_)));
        }
    }
    PumpMessages();
    return cancel_;
}

void DV_ProcessingDlg::PumpMessages() {
    if (!cancel_) QApplication::processEvents();
}

void DV_ProcessingDlg::ShowCounts(long good, long bad, double total) {
    if (good != lastGood_) SetText(kGood, std::to_string(good));
    if (bad != lastBad_) SetText(kBad, std::to_string(bad));
    if (total == -1.0) {
        SetText(kTotal, "");
        SetText(kTotalLabel, "");
    } else if (total != lastTotal_) {
        SetText(kTotal, FormatText("%.1f", total));
    }
    lastGood_ = good;
    lastBad_ = bad;
    lastTotal_ = total;
}

bool DV_ProcessingDlg::UpdateCounts(long good, long bad, double total, long steps) {
    pending_ = {good, bad, total, steps};
    // A long import shows its counts and lets the windows work some thirty times a second, not after every line; a
    // short one, whose lines pass too quickly to cost anything, shows every line.
    constexpr long kEveryLineUpTo = 1000;
    const auto now = std::chrono::steady_clock::now();
    if (maximum_ > kEveryLineUpTo && shownOnce_ && steps < maximum_ &&
        now - lastShown_ < std::chrono::milliseconds(30)) {
        return cancel_;
    }
    shownOnce_ = true;
    lastShown_ = now;
    ShowCounts(good, bad, total);
    return StepGauge(steps - steps_);
}

void DV_ProcessingDlg::ShowPending() {
    if (!shownOnce_) return;
    ShowCounts(pending_.good, pending_.bad, pending_.total);
    if (pending_.steps != steps_ && gauge_ && maximum_ > 0) {
        steps_ = pending_.steps;
        gauge_->setValue(static_cast<int>(std::min<long>(100, steps_ * 100 / maximum_)));
    }
}

void DV_ProcessingDlg::ShowFuelLabel(bool fuel) {
    if (fuel) SetText(kTotalLabel, Text(422));
}

void DV_ProcessingDlg::WaitForButton() {
    decided_ = false;
    if (gWaitScript) gWaitScript(*this);
    while (!decided_) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

bool DV_ProcessingDlg::CommitImported() {
    const QPoint at = pos();
    {
        StatusPopup popup(at.x() - 50, at.y() + 50, Text(73));
        if (gDatabase.CommitWork()) return true;
        // A commit the engine refused may leave the transaction open (a local file another program keeps from
        // being written): it is ended here, so that nothing of it is held while the failure is told.
        gDatabase.RollbackWork();
    }
    ShowError("The imported data could not be saved to the database.");
    // Nothing is reported saved that is not: the import ends as cancelled.
    cancel_ = true;
    return false;
}

void DV_ProcessingDlg::HoldBoxes() {
    if (!held_) held_ = std::make_unique<HeldBoxes>();
}

void DV_ProcessingDlg::ReleaseBoxes() {
    if (held_) held_->Release();
    held_.reset();
}

int DV_ProcessingDlg::WaitForDecision() {
    ShowPending();
    mode_ = 1;
    SetText(kHeading, "");
    cancel_ = run_ = decided_ = false;
    Show(kCancel, false);
    for (int id : {kDontSave, kSaveAndRun, kShowLog, kSaveData}) Show(id, true);
    if (kind_ == importkind::kNewYorkTolls && lastBad_ > 0) {
        EnableControl(kSaveData, false);
        SetText(kDontSave, "Close");
        // Such an import can only be discarded: it is rolled back before the user is told, so that the New York
        // legs it changed are not held from other clerks while the box and the decision wait.
        {
            const QPoint at = pos();
            StatusPopup popup(at.x() - 50, at.y() + 50, Text(148));
            gDatabase.RollbackWork();
        }
        platform::BoxRequest box;
        box.title = "Import Error";
        box.text = "Please see the log file to fix all reported problems and re-import all the records.";
        box.icon = platform::BoxIcon::Warning;
        platform::ShowMessageBox(box);
    }
    EnableControl(kSaveAndRun, runAllowed_ && routingAvailable_);
    WaitForButton();
    // From the decision on, until the import's transaction has ended, what the importer has to tell waits.
    HoldBoxes();
    if (cancel_) {
        return -1;
    }
    // The import is committed by the engine once its finishing step is written (CommitImported).
    if (!run_) {
        cancel_ = false;
        return 0;
    }
    SetText(kGoodLabel, Text(390));
    SetText(kBadLabel, Text(391));
    SetText(kTotalLabel, Text(392));
    SetText(kHeading, Text(417));
    SetText(kGood, "");
    SetText(kBad, "");
    SetText(kTotal, "");
    lastGood_ = lastBad_ = -1;
    lastTotal_ = -1.0;
    for (int id : {kSaveAndRun, kSaveData, kDontSave, kShowLog}) Show(id, false);
    Show(kCancel, true);
    return 1;
}

void DV_ProcessingDlg::BeginRunningTrips() {
    Show(kCancel, true);
    SetText(kHeading, Text(417));
}

void DV_ProcessingDlg::SetGauge(long step, long maximum) {
    ShowPending();
    shownOnce_ = false;
    steps_ = 0;
    maximum_ = maximum;
    if (gauge_) gauge_->setValue(0);
    StepGauge(step);
}

void DV_ProcessingDlg::FinishImport(const std::string& baseName) {
    ShowPending();
    if (mode_ == 0 && !cancel_) {
        Show(kCancel, false);
        for (int id : {kSaveData, kSaveAndRun, kDontSave, kShowLog}) Show(id, true);
        EnableControl(kSaveAndRun, false);
        WaitForButton();
        HoldBoxes();
    }
    const QPoint at = pos();
    int message = 379;
    if (cancel_) {
        StatusPopup popup(at.x() - 50, at.y() + 50, Text(148));
        gDatabase.RollbackWork();
        message = 378;
    } else {
        bool saved = false;
        {
            StatusPopup popup(at.x() - 50, at.y() + 50, Text(73));
            saved = gDatabase.CommitWork();
            if (!saved) gDatabase.RollbackWork();
        }
        if (!saved) {
            ShowError("The imported data could not be saved to the database.");
            message = 378;
        }
    }
    // The transaction has ended: what was held back is shown now, before the final message.
    ReleaseBoxes();
    for (int id : {kCancel, kSaveData, kSaveAndRun, kDontSave}) Show(id, false);
    Show(kShowLog, true);
    Show(kOk, true);
    finalMessage_ = FormatText(Text(message), baseName);
    StatusPopup popup(at.x() - 50, at.y() + 50, finalMessage_);
    SetText(kHeading, finalMessage_);
    WaitForButton();
    finished_ = true;
}

std::string DV_ProcessingDlg::LogPath() const { return ImportReportPath(path_); }
