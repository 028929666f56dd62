// The engine calls of an archive, a restore and a delete around each of their commits, on both engines: every one
// of them failing in turn, an operation told as done has done its work whole, one told as failed leaves the quarter
// in one place once the archives are next opened, and the archives can be opened again (a local archive whose
// detach failed is not left attached under the name the next one needs).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/db/DB_General.h"
#include "platform/sql/FaultInjection.h"
#include "refdata/dbmaint/ArchiveManager.h"
#include "refdata/dbmaint/ArchiveRows.h"
#include "refdata/dbmaint/DbMaintTestSupport.h"
#include "refdata/dbmaint/MaintSql.h"

using namespace dbmaint::test;

namespace {

class ArchiveLastCallsTest : public FixtureTest {
protected:
    void TearDown() override {
        ArchiveManager::SetStepHook({});
        platform::sql::InjectFault(0);
        FixtureTest::TearDown();
    }
    long MainQuarter4() {
        return static_cast<long>(
            Count("select count(*) from Trips where EndDate between '2024-10-01' and '2024-12-31 23:59:59'"));
    }
    // The quarter where the operation finds it: in the main database for an archive, archived for the others.
    void Prepare(const std::string& op) {
        ArchiveManager manager(folder_);
        const bool archived = LiveRows(2024, 4) == 1;
        if (op == "archive" && archived) {
            ASSERT_EQ(manager.Restore(2024, 4).error, 0);
        }
        if (MainQuarter4() == 0 && LiveRows(2024, 4) == 0) {
            LoadFixture([this](const std::string& sql) { Exec(sql); }, true);
        }
        if (op != "archive" && LiveRows(2024, 4) == 0) {
            ASSERT_EQ(manager.Archive(2024, 4).error, 0);
        }
    }
    MaintOutcome Run(const std::string& op) {
        ArchiveManager manager(folder_);
        return op == "archive" ? manager.Archive(2024, 4) : op == "restore" ? manager.Restore(2024, 4)
                                                                            : manager.Delete(2024, 4);
    }
    // Whether the operation's work is all there: where the quarter's three trips are and what Archives says.
    bool Done(const std::string& op) {
        const long live = LiveRows(2024, 4), inMain = MainQuarter4(), archived = ArchivedTrips(folder_, 2024, 4);
        if (op == "archive")
            return live == 1 && inMain == 0 && archived == 3;
        if (op == "restore")
            return live == 0 && inMain == 3 && archived <= 0;
        return live == 0 && inMain == 0 && archived <= 0;
    }
};

// The steps after which an operation commits, with the step (or the end, "") up to which its calls are failed.
std::vector<std::pair<std::string, std::string>> CommitWindows(const std::string& op, bool server) {
    if (op == "archive")
        return server ? std::vector<std::pair<std::string, std::string>>{{"archive.finish", "archive.stats"}}
                      : std::vector<std::pair<std::string, std::string>>{{"archive.note", "archive.copy"},
                                                                         {"archive.finish", "archive.stats"}};
    if (op == "restore")
        return server ? std::vector<std::pair<std::string, std::string>>{{"restore.commit", ""}}
                      : std::vector<std::pair<std::string, std::string>>{{"restore.commit", "remove.open"},
                                                                         {"remove.finish", ""}};
    return server ? std::vector<std::pair<std::string, std::string>>{{"delete.commit", "delete.stats"}}
                  : std::vector<std::pair<std::string, std::string>>{{"delete.note", "remove.open"},
                                                                     {"remove.finish", "delete.stats"}};
}

TEST_P(ArchiveLastCallsTest, AFailedCallAroundACommitIsNeverToldAsDoneAndTheArchivesOpenAgain) {
    const QuarterTotals fixture = TotalsEverywhere(folder_);
    for (const std::string op : {"archive", "restore", "delete"}) {
        for (const auto& [from, to] : CommitWindows(op, IsPostgres())) {
            // The engine calls between the two steps in a run that fails nowhere.
            Prepare(op);
            std::map<std::string, long> at;
            ArchiveManager::SetStepHook([&](std::string_view step) {
                at.emplace(std::string(step), platform::sql::EngineCalls());
                return false;
            });
            ASSERT_EQ(Run(op).error, 0) << op;
            const long end = platform::sql::EngineCalls();
            ArchiveManager::SetStepHook({});
            ASSERT_TRUE(at.count(from)) << op << " passes " << from;
            const long calls = (to.empty() ? end : at.at(to)) - at.at(from);
            ASSERT_GT(calls, 0) << op << " calls after " << from;
            for (long failAt = 1; failAt <= calls; ++failAt) {
                SCOPED_TRACE(op + ": call " + std::to_string(failAt) + " after " + from);
                Prepare(op);
                const QuarterTotals start = TotalsEverywhere(folder_);
                ArchiveManager::SetStepHook([&](std::string_view step) {
                    if (step == from)
                        platform::sql::InjectFault(failAt);
                    return false;
                });
                const MaintOutcome outcome = Run(op);
                ArchiveManager::SetStepHook({});
                const bool delivered = platform::sql::FaultDelivered();
                platform::sql::InjectFault(0);
                EXPECT_TRUE(delivered);
                if (outcome.error == 0) {
                    EXPECT_TRUE(Done(op)) << "told as done: live " << LiveRows(2024, 4) << ", in the main database "
                                          << MainQuarter4() << ", archived " << ArchivedTrips(folder_, 2024, 4);
                }
                // Whatever was told, the next opening of the archives leaves the quarter in one place.
                EXPECT_EQ(ArchiveManager(folder_).Recover().error, 0);
                EXPECT_EQ(Count("select count(*) from Archives where PendingStep <> ''"), 0);
                const bool deleted = op == "delete" && Done(op);
                EXPECT_EQ(TotalsEverywhere(folder_).trips, start.trips - (deleted ? 3 : 0)) << "nothing lost or doubled";
            }
        }
    }
    // The fixture's quarter back where it began.
    Prepare("archive");
    EXPECT_TRUE(TotalsEverywhere(folder_).Matches(fixture, 2));
}

// An archive noted in Archives whose archive file never took the quarter (it was cut short before): the next
// opening of the archives takes the note out. Each engine call of that recovery failing in turn, the recovery is
// told as failed and keeps the note for the next time, or is told as done with the note gone: an operation begun
// after a recovery told as done works on Archives as they are.
TEST_P(ArchiveLastCallsTest, ARecoveryIsToldAsDoneOnlyWhenItsWorkIsCommitted) {
    const dbmaint::ArchivesRow note{"Arch2024.cdb", 2024, 4, {}, "A", "N", 0, "7.1", "A", "A-cut-short"};
    const auto noted = [&] {
        return Count("select count(*) from Archives where OperationID = 'A-cut-short'");
    };
    // The calls of the second of two runs that fail nowhere: the first also reads the quarter table and describes
    // its statements once for every later run.
    long calls = 0;
    for (int run = 0; run < 2; ++run) {
        ASSERT_FALSE(dbmaint::InsertArchivesRow(note).IsError());
        ASSERT_FALSE(dbmaint::Commit().IsError());
        const long before = platform::sql::EngineCalls();
        ASSERT_EQ(ArchiveManager(folder_).Recover().error, 0);
        calls = platform::sql::EngineCalls() - before;
        ASSERT_EQ(noted(), 0);
    }
    ASSERT_GT(calls, 0);
    for (long failAt = 1; failAt <= calls; ++failAt) {
        SCOPED_TRACE("call " + std::to_string(failAt));
        ASSERT_FALSE(dbmaint::InsertArchivesRow(note).IsError());
        ASSERT_FALSE(dbmaint::Commit().IsError());
        platform::sql::InjectFault(failAt);
        const MaintOutcome outcome = ArchiveManager(folder_).Recover();
        const bool delivered = platform::sql::FaultDelivered();
        platform::sql::InjectFault(0);
        EXPECT_TRUE(delivered);
        EXPECT_EQ(noted(), outcome.error == 0 ? 0 : 1) << "error " << outcome.error;
        Exec("delete from Archives where OperationID = 'A-cut-short'");
        ASSERT_FALSE(dbmaint::Commit().IsError());
    }
}

} // namespace

DERVANE_DB_TEST_SUITE(ArchiveLastCallsTest);
