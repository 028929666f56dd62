// The modeless progress and decision dialog of one import: the counts of good and bad records, a running total and
// a percentage gauge while the file is read ("Cancel" stops reading); then the decision "Save Data ", "Don't Save "
// or "Save and Run " with "Show Log"; the commit or rollback; the "Running the trips" display while the saved trips
// are routed; and the final message naming the report, confirmed with "OK". It keeps the program's windows working
// between the importer's steps and cannot be closed before the import has ended. Nothing waits on the user while
// the import holds rows it can no longer keep: an import that can only be discarded is rolled back before the user
// is told so, and from the decision until the commit or rollback the importer's messages are held back.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "import/ImportProgress.h"
#include "platform/window/Dialog.h"

class HeldBoxes;
class QProgressBar;

class DV_ProcessingDlg : public platform::Dialog, public ImportProgress {
public:
    static constexpr int kResource = 1000;
    enum : int {
        kCancel = 2, kSaveData = 1001, kDontSave = 1002, kShowLog = 1003, kHeading = 1004, kOk = 1005,
        kGoodLabel = 1010, kBadLabel = 1011, kTotalLabel = 1012, kGood = 1013, kBad = 1014, kTotal = 1015,
        kGaugePlace = 1016, kSaveAndRun = 1018
    };

    // path: the data file; lineCount: the gauge's maximum while reading; routingAvailable: the program holds an
    // open routing server and its routing trip (else "Save and Run " stays disabled).
    DV_ProcessingDlg(QWidget* parent, std::string path, long lineCount, int kind, bool routingAvailable);
    ~DV_ProcessingDlg() override;

    void SetRunAllowed(bool allowed) { runAllowed_ = allowed; }

    // ImportProgress.
    bool UpdateCounts(long good, long bad, double total, long steps) override;
    void ShowFuelLabel(bool fuel) override;
    int WaitForDecision() override;
    void SetGauge(long step, long maximum) override;
    void BeginRunningTrips() override;
    bool CommitImported() override;

    // Once the importer has returned: asks for the decision when it was never asked, commits (or rolls back after
    // a cancel), shows "Process finished. Report is in <base>.LOG file." (or cancelled) and waits for "OK".
    void FinishImport(const std::string& baseName);

    // Steps the gauge by n, lets the windows work and answers the cancel flag.
    bool StepGauge(long n);
    int GaugePercent() const;
    // The report this dialog's "Show Log" opens.
    std::string LogPath() const;
    // The final message shown (empty before).
    const std::string& FinalMessage() const { return finalMessage_; }
    bool IsFinished() const { return finished_; }
    bool Cancelled() const { return cancel_; }

    // Shows a text file without waiting for it (the settings' viewer program, started with the file as its one
    // argument and no shell, or the program's own text window).
    using Viewer = std::function<void(QWidget* owner, const std::string& file)>;
    static void SetViewer(Viewer viewer);
    static void ShowFile(QWidget* owner, const std::string& file);
    // For tests: called whenever the dialog waits for a button (the decision, the final "OK"); it presses them.
    using WaitScript = std::function<void(DV_ProcessingDlg&)>;
    static void SetWaitScript(WaitScript script);

protected:
    void SetupWindow() override;
    void EvClose() override;

private:
    void ShowCounts(long good, long bad, double total);
    // Shows the last counts given, when they were held back.
    void ShowPending();
    void PumpMessages();
    void WaitForButton();
    void SetText(int id, const std::string& text);
    void Show(int id, bool shown);
    // From the user's decision until the import's commit or rollback, the boxes that only inform are held back
    // (HeldBoxes) and shown once the transaction has ended.
    void HoldBoxes();
    void ReleaseBoxes();

    std::string path_;
    long maximum_;
    long steps_ = 0;
    int kind_;
    int mode_ = 0;
    bool routingAvailable_;
    bool runAllowed_ = false;
    bool cancel_ = false;
    bool run_ = false;
    bool decided_ = false;
    bool finished_ = false;
    long lastGood_ = -1;
    long lastBad_ = -1;
    double lastTotal_ = -1.0;
    QProgressBar* gauge_ = nullptr;
    struct Counts {
        long good = 0, bad = 0;
        double total = -1.0;
        long steps = 0;
    } pending_;
    bool shownOnce_ = false;
    std::chrono::steady_clock::time_point lastShown_{};
    std::string finalMessage_;
    std::unique_ptr<HeldBoxes> held_;
};
