// The import's progress dialog as a clerk answers it in the benchmarks: nothing shown, "Save Data" chosen and the
// import committed.
#pragma once

#include "foundation/db/DB_General.h"
#include "import/ImportProgress.h"

namespace bench {

struct SavingProgress : ImportProgress {
    bool UpdateCounts(long, long, double, long) override { return false; }
    void ShowFuelLabel(bool) override {}
    int WaitForDecision() override { return 0; }
    void SetGauge(long, long) override {}
    void BeginRunningTrips() override {}
    bool CommitImported() override { return gDatabase.CommitWork(); }
};

} // namespace bench
