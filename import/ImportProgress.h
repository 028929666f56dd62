// What an import asks of its progress and decision dialog (DV_ProcessingDlg): counts, gauge, the user's decision
// and the commit of what was imported. Tests drive the import engine through their own.
#pragma once

class ImportProgress {
public:
    virtual ~ImportProgress() = default;
    // Shows the counts and the running total (-1.0: none), moves the gauge to `steps` and lets the program's
    // windows work; true when the user has cancelled.
    virtual bool UpdateCounts(long good, long bad, double total, long steps) = 0;
    // The total counts fuel (true) rather than distance.
    virtual void ShowFuelLabel(bool fuel) = 0;
    // Asks the user: -1 don't save, 0 save, 1 save and run the trips. Nothing is committed here: the engine
    // commits the import through CommitImported once the importer's finishing step is written.
    virtual int WaitForDecision() = 0;
    // Restarts the gauge over a new maximum.
    virtual void SetGauge(long step, long maximum) = 0;
    // Switches the display to running the trips.
    virtual void BeginRunningTrips() = 0;
    // Commits what the import wrote; false (rolled back, and reported to the user) when the commit failed.
    [[nodiscard]] virtual bool CommitImported() = 0;
};
