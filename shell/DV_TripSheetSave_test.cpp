// A trip's save when the database says no, on both engines: a commit that fails reports nothing saved and keeps
// what was typed; another user's work (a close-out, a held truck, a held database) is neither erased nor taken for
// something else; a scratch trip nobody typed into is never stored.
#include "foundation/db/DBTrace.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/ui/TInputDialog.h"
#include "platform/window/Application.h"
#include "platform/window/CommandTable.h"
#include "platform/window/Dialog.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_NewTripDlg.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetCommands.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/TripLeg.h"
#include "shell/testing/OtherUser.h"
#include "shell/testing/WindowTesting.h"
#include "testsupport/TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

using shelltest::OtherUser;
using shelltest::Stored;

namespace {

struct Sheet {
    std::unique_ptr<DV_TripSheetLayout> layout = std::make_unique<DV_TripSheetLayout>();
    DV_TripSheetBody* legs = new DV_TripSheetBody(layout.get());
    DV_TripSheetID* header = new DV_TripSheetID(layout.get(), legs);
};

class TripSheetSaveTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() {
        platform::Application::Ensure();
        SetTripSheetTemplateFolder(TRIPSHEET_TEMPLATE_DIR);
    }
    void SetUp() override {
        DbTest::SetUp();
        LastTripStartDate().clear();
        Exec("insert into Units (ID, ActiveUnit, OdometerRecords) values ('M1', 'Y', 'M')");
        Exec("insert into Units (ID, ActiveUnit, OdometerRecords) values ('K1', 'Y', 'K')");
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate, Driver) values "
             "('T1', 'M1', '2026-03-01 08:00:00', '2026-03-01 08:00:00', 'Pat')");
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, ExitOdometer) "
             "values ('T1', 1, 'IL', '2026-03-01 08:00:00', 10, 10)");
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, ExitOdometer) "
             "values ('T1', 2, 'IN', '2026-03-01 09:00:00', 20, 30)");
        gDatabase.CommitWork();
    }
    void TearDown() override {
        DBFailCommits(0);
        DBFailEngineCalls(0);
        DbTest::TearDown();
    }
    std::unique_ptr<Sheet> Open(const std::string& trip) {
        auto sheet = std::make_unique<Sheet>();
        sheet->layout->SetHeaderPane(sheet->header);
        EXPECT_TRUE(sheet->layout->LoadLegsTemplate("D"));
        EXPECT_TRUE(sheet->layout->LoadHeaderTemplate(trip));
        return sheet;
    }
    // T1 as an Illinois leg (closed out in the first quarter or not) and an Indiana one, opened on a sheet whose
    // Wisconsin leg typed above them is written back uncommitted; then other work (an import) commits or rolls back
    // the transaction that held the write-back, and the sheet shows its trip again.
    std::unique_ptr<Sheet> OpenAfterWriteBackEnded(bool illinoisClosedOut, bool committed) {
        Exec("delete from TripLegs where TripNumber = 'T1' and LegSequence > 2");
        Exec(std::string("update TripLegs set Jurisdiction = 'IL', ") +
             (illinoisClosedOut ? "CloseOutQuarter = 1, CloseOutYear = 2026"
                                : "CloseOutQuarter = null, CloseOutYear = null, CloseOutWDMonth = null, "
                                  "CloseOutWDYear = null") +
             " where TripNumber = 'T1' and LegSequence = 1");
        Exec("update TripLegs set Jurisdiction = 'IN', CloseOutQuarter = null, CloseOutYear = null, "
             "CloseOutWDMonth = null, CloseOutWDYear = null where TripNumber = 'T1' and LegSequence = 2");
        gDatabase.CommitWork();
        boxes.Clear();
        auto sheet = Open("T1");
        EXPECT_TRUE(sheet->legs->InsertLeg(1));
        sheet->legs->FindLeg(1)->Jurisdiction = "WI";
        sheet->legs->SetModified(true);
        sheet->header->ShowTripAgain();
        if (committed)
            gDatabase.CommitWork();
        else
            gDatabase.RollbackWork();
        sheet->header->ShowTripAgain();
        return sheet;
    }
    // What another program sees: the committed rows only.
    long Committed(const char* table, const std::string& where) {
        OtherUser reader(Database());
        DB_Record count(table, "COUNT(*)", where.c_str());
        count.UseDatabase(reader.Db());
        long n = -1;
        if (count.Read())
            count.GetLong("COUNT(*)", n);
        return n;
    }
    // Every committed row of Trips and TripLegs, as another program reads them.
    std::string CommittedTrips() {
        OtherUser reader(Database());
        std::string out;
        for (const auto& [table, order] : {std::pair("Trips", "Number"), std::pair("TripLegs", "TripNumber, LegSequence")}) {
            DB_Query q(table, "*", nullptr, nullptr, nullptr, order);
            q.UseDatabase(reader.Db());
            if (!q.RunSelect())
                return std::string("read failed");
            for (int rows = 0; rows < 100 && q.FetchNext(); ++rows)
                for (int i = 0; i < q.GetFieldCount(); ++i) {
                    std::string value;
                    q.GetString(i, value);
                    out += (q.IsNull(i) ? std::string("NULL") : value) + "|";
                }
            q.CloseTable();
        }
        return out;
    }
    // Another user's close-out, committed while the sheet is open (on SQLite, one connection stands for both).
    void StampMeanwhile(const std::string& sql) {
        if (IsPostgres()) {
            OtherUser other(Database());
            ASSERT_TRUE(other.Exec(sql));
            other.Db().CommitWork();
        } else {
            Exec(sql);
            gDatabase.CommitWork();
        }
    }
    static void TypeLegDistance(Sheet& sheet, short leg, double miles) {
        sheet.legs->FindLeg(leg)->NonTollMiles = miles;
        sheet.legs->SetModified(true);
        sheet.legs->ShowLegs(1);
    }
};

TEST_P(TripSheetSaveTest, ACommitThatFailsSavesNothingSaysSoOnceAndKeepsTheTypedTripToSaveAgain) {
    struct Case {
        const char* trip;
        bool stored;
    };
    for (const Case c : {Case{"T1", true}, Case{"T9", false}}) {
        SCOPED_TRACE(c.trip);
        boxes.Clear();
        auto sheet = Open(c.trip);
        if (!c.stored) {
            ASSERT_TRUE(sheet->legs->InsertLeg(1));
            sheet->legs->FindLeg(1)->Jurisdiction = "WI";
            sheet->legs->FindLeg(1)->EnterDate = "2026-12-01 08:00:00";
        }
        sheet->header->Record().SetString("Driver", "Lee");
        sheet->header->Record().SetModified(true);
        TypeLegDistance(*sheet, 1, 44);
        DBFailCommits(2); // this save's, and the one of the move below
        EXPECT_FALSE(sheet->header->SaveTrip(true, true));
        EXPECT_TRUE(sheet->header->SaveFailed());
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_NE(boxes.Shown()[0].text.find("disk I/O error"), std::string::npos);
        // Nothing of it is stored, and the sheet still holds it, marked as changed.
        EXPECT_EQ(Committed("Trips", std::string("Number = '") + c.trip + "' and Driver = 'Lee'"), 0);
        const std::string typedLeg = std::string("TripNumber = '") + c.trip + "' and LegSequence = 1 and NonTollMiles > 20";
        EXPECT_EQ(Committed("TripLegs", typedLeg), 0);
        EXPECT_EQ(Committed("Trips", std::string("Number = '") + c.trip + "'"), c.stored ? 1 : 0);
        EXPECT_TRUE(sheet->header->Record().IsModified());
        EXPECT_TRUE(sheet->legs->IsModified());
        EXPECT_EQ(sheet->legs->FindLeg(1)->NonTollMiles, 44);
        // Moving on would throw the typed trip away: the sheet stays on it.
        sheet->header->CmNextTrip();
        EXPECT_EQ(sheet->header->GetTripNumber(), c.trip);
        EXPECT_TRUE(sheet->header->SaveFailed());
        // The next save stores it.
        EXPECT_TRUE(sheet->header->SaveTrip(true, true));
        EXPECT_FALSE(sheet->header->SaveFailed());
        EXPECT_EQ(Committed("Trips", std::string("Number = '") + c.trip + "' and Driver = 'Lee'"), 1);
        EXPECT_EQ(Committed("TripLegs", typedLeg), 1);
        EXPECT_EQ(boxes.Shown().size(), 2u); // one for each failed command
        EXPECT_TRUE(sheet->layout->CanClose());
    }
}

// Every read and write of a save in turn answers an error: each such save stores nothing, tells it once and keeps
// the typed trip; no failure is passed over as if the step had worked.
TEST_P(TripSheetSaveTest, AReadOrWriteThatFailsAtAnyStepOfASaveStoresNothingAndKeepsTheTypedTrip) {
    auto committed = [this] { return CommittedTrips(); };
    const std::string before = committed();
    auto sheet = Open("T1");
    sheet->header->Record().SetString("Driver", "Lee");
    sheet->header->Record().SetModified(true);
    ASSERT_TRUE(sheet->legs->InsertLeg(3));
    sheet->legs->FindLeg(3)->Jurisdiction = "OH";
    TypeLegDistance(*sheet, 2, 25);
    int step = 0;
    for (;; ++step) {
        ASSERT_LT(step, 200);
        SCOPED_TRACE("engine call " + std::to_string(step));
        boxes.Clear();
        DBFailEngineCalls(1, step);
        const bool saved = sheet->header->SaveTrip(true, true);
        const int left = DBEngineFaultsLeft();
        DBFailEngineCalls(0);
        if (saved) {
            EXPECT_EQ(left, 1) << "a failed step was taken for one that worked";
            break;
        }
        EXPECT_EQ(left, 0);
        EXPECT_TRUE(sheet->header->SaveFailed());
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(committed(), before);
        EXPECT_TRUE(sheet->header->Record().IsModified());
        EXPECT_TRUE(sheet->legs->IsModified());
        ASSERT_EQ(sheet->legs->LegCount(), 3);
        EXPECT_EQ(sheet->legs->FindLeg(2)->NonTollMiles, 25);
    }
    EXPECT_GT(step, 8) << "a save reads and writes the row, its legs and the close-out stamps";
    EXPECT_EQ(Committed("Trips", "Number = 'T1' and Driver = 'Lee'"), 1);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1'"), 3);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 2 and NonTollMiles = 25"), 1);
}

// Every read and write of a move to another trip in turn answers an error: whatever the sheet shows then, leaving
// it stores nothing in place of a trip that could not be read.
TEST_P(TripSheetSaveTest, AReadOrWriteThatFailsAtAnyStepOfALoadChangesNoStoredTrip) {
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, Driver, Origin) values "
         "('T2', 'K1', '2026-03-02 08:00:00', '2026-03-02 17:00:00', 'Kim', 'Gary, IN')");
    // T1's fleet is read again as it is shown: a failed read of it must not store it as none.
    Exec("insert into UnitHistory (RecordNumber, UnitID, AssignmentDate, FleetName) values (1, 'M1', '2026-01-01', "
         "'North')");
    Exec("update Trips set FleetID = 'North' where Number = 'T1'");
    gDatabase.CommitWork();
    const std::string before = CommittedTrips();
    int step = 0;
    for (;; ++step) {
        ASSERT_LT(step, 300);
        SCOPED_TRACE("engine call " + std::to_string(step));
        auto sheet = Open("T2");
        ASSERT_EQ(sheet->header->GetTripNumber(), "T2");
        boxes.Clear();
        DBFailEngineCalls(1, step);
        sheet->header->OpenTrip("T1");
        const int left = DBEngineFaultsLeft();
        DBFailEngineCalls(0);
        if (left == 0) {
            EXPECT_GE(boxes.Shown().size(), 1u) << "a failed step is told";
            // What the sheet shows now is either a trip as stored or nothing to change.
            const std::string shown = sheet->header->GetTripNumber();
            if (!sheet->header->IsReadOnly() && (shown == "T1" || shown == "T2")) {
                std::string driver;
                sheet->header->Record().GetString("Driver", driver);
                EXPECT_EQ(driver, shown == "T1" ? "Pat" : "Kim");
            }
        }
        sheet->layout->CanClose(); // a trip that could not be saved is given up (the boxes answer Yes)
        sheet.reset();
        EXPECT_EQ(CommittedTrips(), before);
        if (left == 1)
            break; // the move ran without a failure
    }
    EXPECT_GT(step, 5) << "a move saves the trip it leaves, then finds and reads the next one";
}

// New Trip onto an existing trip and Duplicate Trip, each with every read and write in turn answering an error:
// the existing trip keeps its own unit, and a copy is stored whole (trip and legs) or not at all.
TEST_P(TripSheetSaveTest, NewAndDuplicateTripWithAFailedReadOrWriteAtAnyStepChangeNoOtherTrip) {
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate, CostFormula, BordersOpen) values "
         "('T2', 'K1', '2026-03-02 08:00:00', '2026-03-02 17:00:00', 'S', 'N')");
    gDatabase.CommitWork();
    const std::string before = CommittedTrips();
    const struct {
        int command;
        const char* typed;
    } cases[] = {{tripmenu::kNewTrip, "T2"}, {tripmenu::kDuplicateTrip, "T5"}};
    for (const auto& c : cases) {
        int step = 0;
        for (;; ++step) {
            ASSERT_LT(step, 300);
            SCOPED_TRACE(std::string(c.typed) + ", engine call " + std::to_string(step));
            auto sheet = Open("T1");
            platform::ScriptedModals modals;
            modals.OnDialog([&](QDialog& shown) {
                auto& dialog = dynamic_cast<DV_NewTripDlg&>(shown);
                dialog.ControlAs<QLineEdit>(DV_NewTripDlg::kTripIdEdit)->setText(c.typed);
                dialog.ControlAs<QComboBox>(DV_NewTripDlg::kUnitCombo)->setEditText("M1");
                DBFailEngineCalls(1, step); // after the dialog's own reads
                dialog.Dispatch(platform::IDOK);
            });
            ASSERT_TRUE(platform::RouteCommand(c.command, sheet->layout.get()));
            const int left = DBEngineFaultsLeft();
            DBFailEngineCalls(0);
            sheet->layout->CanClose();
            sheet.reset();
            const long copies = DBCountRows("Trips", "Number = 'T5'");
            EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T5'"), copies * 2) << "a copy has both legs";
            Exec("delete from Trips where Number = 'T5'");
            gDatabase.CommitWork();
            EXPECT_EQ(CommittedTrips(), before); // T2 keeps its unit, route type and borders; T1 is untouched
            if (left == 1)
                break; // the command ran without a failure
        }
        EXPECT_GT(step, 3);
    }
}

// Change Trip ID onto a new ID and onto another trip (answered Yes), each with every read and write in turn
// answering an error: the trip is renamed whole or not at all, never stored under both IDs, and the failure is the
// one thing told (no rename refused by the database after a lookup that could not tell).
TEST_P(TripSheetSaveTest, ChangeTripIDWithAFailedReadOrWriteAtAnyStepRenamesWholeOrNotAtAll) {
    const struct {
        const char* typed;
        bool onAnotherTrip;
    } cases[] = {{"T5", false}, {"T2", true}};
    for (const auto& c : cases) {
        int step = 0;
        for (;; ++step) {
            ASSERT_LT(step, 300);
            SCOPED_TRACE(std::string(c.typed) + ", engine call " + std::to_string(step));
            // T1 as it was: renamed back when a step before left it renamed.
            Exec("update Trips set Number = 'T1' where Driver = 'Pat' and Number <> 'T1'");
            Exec("delete from Trips where Number <> 'T1'");
            if (c.onAnotherTrip)
                Exec("insert into Trips (Number, UnitID, StartDate, EndDate, Driver) values "
                     "('T2', 'K1', '2026-03-02 08:00:00', '2026-03-02 17:00:00', 'Kim')");
            gDatabase.CommitWork();
            const std::string before = CommittedTrips();
            auto sheet = Open("T1");
            ASSERT_EQ(sheet->header->GetTripNumber(), "T1");
            platform::ScriptedModals modals;
            modals.OnDialog([&](QDialog& shown) {
                auto& input = dynamic_cast<platform::Dialog&>(shown);
                input.ControlAs<QLineEdit>(TInputDialog::kEdit)->setText(c.typed);
                DBFailEngineCalls(1, step); // after the proposal's own reads
                input.Dispatch(platform::IDOK);
            });
            boxes.Clear();
            ASSERT_TRUE(platform::RouteCommand(tripmenu::kChangeTripID, sheet->layout.get()));
            const int left = DBEngineFaultsLeft();
            DBFailEngineCalls(0);
            long errors = 0;
            for (const auto& box : boxes.Shown())
                errors += box.title != "WARNING";
            EXPECT_EQ(errors, left == 0 ? 1 : 0) << "the failure, and nothing else, is told";
            const long renamed = Committed("Trips", std::string("Number = '") + c.typed + "' and Driver = 'Pat'");
            EXPECT_EQ(Committed("Trips", "Number = 'T1'"), 1 - renamed) << "not under both IDs";
            EXPECT_EQ(Committed("TripLegs", std::string("TripNumber = '") + c.typed + "'"), 2 * renamed);
            if (!renamed) {
                EXPECT_EQ(CommittedTrips(), before);
            }
            sheet->layout->CanClose();
            sheet.reset();
            if (left == 1) {
                EXPECT_EQ(renamed, 1);
                break; // the command ran without a failure
            }
        }
        EXPECT_GT(step, 3);
    }
}

TEST_P(TripSheetSaveTest, DeleteRenameAndDuplicateWhoseCommitFailsLeaveEveryTripAsItWas) {
    auto sheet = Open("T1");
    DBFailCommits(1);
    sheet->header->DeleteTrip();
    EXPECT_EQ(Committed("Trips", "Number = 'T1'"), 1);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1'"), 2);
    EXPECT_EQ(sheet->header->GetTripNumber(), "T1");
    EXPECT_TRUE(sheet->header->Record().IsFound());

    DBFailCommits(1, 1); // the rename's own commit, after the shown trip's save
    EXPECT_FALSE(sheet->header->ChangeTripID("T2", false));
    EXPECT_EQ(Committed("Trips", "Number = 'T2'"), 0);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1'"), 2);
    EXPECT_EQ(sheet->header->GetTripNumber(), "T1");

    platform::ScriptedModals modals;
    modals.OnDialog([](QDialog& shown) {
        auto& dialog = dynamic_cast<DV_NewTripDlg&>(shown);
        dialog.ControlAs<QLineEdit>(DV_NewTripDlg::kTripIdEdit)->setText("T5");
        dialog.ControlAs<QComboBox>(DV_NewTripDlg::kUnitCombo)->setEditText("M1");
        dialog.Dispatch(platform::IDOK);
    });
    DBFailCommits(1, 1); // the copy's commit, after the shown trip's save
    ASSERT_TRUE(platform::RouteCommand(tripmenu::kDuplicateTrip, sheet->layout.get()));
    EXPECT_EQ(Committed("Trips", "Number = 'T5'"), 0);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T5'"), 0);
    EXPECT_EQ(sheet->header->GetTripNumber(), "T1");
    // Each failure was told once.
    EXPECT_EQ(boxes.Shown().size(), 3u);
    EXPECT_TRUE(sheet->layout->CanClose());
}

TEST_P(TripSheetSaveTest, ACloseOutBetweenATripsLoadAndItsSaveSurvivesTheSave) {
    const char* closeOut = "update TripLegs set CloseOutQuarter = 1, CloseOutYear = 2026 where TripNumber = 'T1' "
                           "and CloseOutQuarter is null";
    {
        auto sheet = Open("T1");
        // The quarter is closed out meanwhile: by another clerk on a server; on a local database, which the open
        // sheet holds whole, by the same program's tax forms.
        std::unique_ptr<OtherUser> other;
        if (IsPostgres()) {
            other = std::make_unique<OtherUser>(Database());
            ASSERT_TRUE(other->Exec(closeOut));
            other->Db().CommitWork();
        } else {
            Exec(closeOut);
            gDatabase.CommitWork();
        }
        TypeLegDistance(*sheet, 2, 25);
        ASSERT_TRUE(sheet->header->SaveTrip(true, true));
    }
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and CloseOutQuarter = 1 and CloseOutYear = 2026"), 2);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 2 and NonTollMiles = 25"), 1);

    // A closed-out leg that the sheet no longer has would be erased: the save is refused with a message.
    Exec("update TripLegs set CloseOutQuarter = null, CloseOutYear = null where LegSequence = 1");
    gDatabase.CommitWork();
    auto sheet = Open("T1");
    sheet->legs->FindLeg(2)->Jurisdiction = "WI"; // typed over the leg that is about to be closed out
    sheet->legs->SetModified(true);
    if (IsPostgres()) {
        OtherUser other(Database());
        ASSERT_TRUE(other.Exec("update TripLegs set CloseOutWDMonth = 3, CloseOutWDYear = 2026 where "
                               "TripNumber = 'T1' and LegSequence = 2"));
        other.Db().CommitWork();
    } else {
        Exec("update TripLegs set CloseOutWDMonth = 3, CloseOutWDYear = 2026 where LegSequence = 2");
        gDatabase.CommitWork();
    }
    boxes.Clear();
    EXPECT_FALSE(sheet->header->SaveTrip(true, true));
    EXPECT_TRUE(sheet->header->SaveFailed());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("closed out for trip T1"), std::string::npos) << boxes.Shown()[0].text;
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 2 and Jurisdiction = 'IN' and "
                                    "CloseOutWDMonth = 3"), 1);
    boxes.Answer(platform::BoxAnswer::Yes); // close without the refused change
    EXPECT_TRUE(sheet->layout->CanClose());
}

// A closed-out leg moved down by a leg inserted above it, and a save whose commit fails: the rollback takes the
// renumbered rows back, so the next save finds the stamp where the sheet loaded it and stores the trip, the stamp
// on its own leg.
TEST_P(TripSheetSaveTest, AFailedCommitAfterALegIsInsertedAboveAClosedOutLegLeavesTheNextSaveToStoreIt) {
    Exec("update TripLegs set CloseOutQuarter = 1, CloseOutYear = 2026 where TripNumber = 'T1' and LegSequence = 1");
    gDatabase.CommitWork();
    auto sheet = Open("T1");
    ASSERT_TRUE(sheet->legs->InsertLeg(1));
    sheet->legs->FindLeg(1)->Jurisdiction = "WI";
    sheet->legs->SetModified(true);
    DBFailCommits(1);
    EXPECT_FALSE(sheet->header->SaveTrip(true, true));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1'"), 2);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 1 and Jurisdiction = 'IL' and "
                                    "CloseOutQuarter = 1"), 1);

    boxes.Clear();
    EXPECT_TRUE(sheet->header->SaveTrip(true, true));
    EXPECT_FALSE(sheet->header->SaveFailed());
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1'"), 3);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 1 and Jurisdiction = 'WI' and "
                                    "CloseOutQuarter is null"), 1);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 2 and Jurisdiction = 'IL' and "
                                    "CloseOutQuarter = 1 and CloseOutYear = 2026"), 1);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 3 and Jurisdiction = 'IN' and "
                                    "CloseOutQuarter is null"), 1);
    EXPECT_TRUE(sheet->layout->CanClose());
}

// A month closed out for weight-distance while the trip is open, with a leg of the same jurisdiction inserted above
// the stamped one: the stamp stays on the leg the month counted (now the second), not on the new leg that took its
// number; so does a quarter's stamp, and a leg deleted above a stamped one leaves the stamp on its own leg.
TEST_P(TripSheetSaveTest, AStampThatArrivesWhileLegsAreRenumberedStaysOnTheLegItWasWrittenOn) {
    {
        auto sheet = Open("T1");
        ASSERT_TRUE(sheet->legs->InsertLeg(1));
        sheet->legs->FindLeg(1)->Jurisdiction = "IL"; // the same jurisdiction as the leg it pushed down
        sheet->legs->SetModified(true);
        StampMeanwhile("update TripLegs set CloseOutWDMonth = 3, CloseOutWDYear = 2026, CloseOutQuarter = 1, "
                       "CloseOutYear = 2026 where TripNumber = 'T1' and LegSequence = 1");
        ASSERT_TRUE(sheet->header->SaveTrip(true, true));
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
        EXPECT_EQ(sheet->legs->FindLeg(1)->CloseOutWDMonth, 0);
        EXPECT_EQ(sheet->legs->FindLeg(2)->CloseOutWDMonth, 3);
        EXPECT_TRUE(sheet->layout->CanClose());
    }
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1'"), 3);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 1 and CloseOutWDMonth is null and "
                                    "CloseOutQuarter is null"), 1);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 2 and Jurisdiction = 'IL' and "
                                    "CloseOutWDMonth = 3 and CloseOutWDYear = 2026 and CloseOutQuarter = 1"), 1);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 3 and CloseOutWDMonth is null"), 1);

    // Leg 1 deleted on the sheet while the stored leg 3 (now the sheet's 2) is stamped: the stamp follows its leg.
    auto sheet = Open("T1");
    ASSERT_TRUE(sheet->legs->DeleteLeg(1));
    sheet->legs->SetModified(true);
    StampMeanwhile("update TripLegs set CloseOutWDMonth = 4, CloseOutWDYear = 2026 where TripNumber = 'T1' and "
                   "LegSequence = 3");
    ASSERT_TRUE(sheet->header->SaveTrip(true, true));
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1'"), 2);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 1 and Jurisdiction = 'IL' and "
                                    "CloseOutWDMonth = 3"), 1);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 2 and CloseOutWDMonth = 4"), 1);
    EXPECT_TRUE(sheet->layout->CanClose());
}

// The trip sheet writes what was typed back, uncommitted, when it shows its trip again after other work; the
// user's save then writes the legs a second time in the same transaction. When that commit fails, the rollback takes
// both writes back: the next save compares the stored stamps with those from before the first of them.
TEST_P(TripSheetSaveTest, AFailedCommitAfterATypedTripWasWrittenBackLeavesTheNextSaveToStoreIt) {
    Exec("update TripLegs set CloseOutQuarter = 1, CloseOutYear = 2026 where TripNumber = 'T1' and LegSequence = 1");
    gDatabase.CommitWork();
    auto sheet = Open("T1");
    ASSERT_TRUE(sheet->legs->InsertLeg(1));
    sheet->legs->FindLeg(1)->Jurisdiction = "WI";
    sheet->legs->SetModified(true);
    sheet->header->ShowTripAgain();
    ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    ASSERT_TRUE(sheet->legs->IsModified());
    DBFailCommits(1);
    EXPECT_FALSE(sheet->header->SaveTrip(true, true));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 1 and Jurisdiction = 'IL' and "
                                    "CloseOutQuarter = 1"), 1);

    boxes.Clear();
    EXPECT_TRUE(sheet->header->SaveTrip(true, true));
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1'"), 3);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 1 and Jurisdiction = 'WI' and "
                                    "CloseOutQuarter is null"), 1);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 2 and Jurisdiction = 'IL' and "
                                    "CloseOutQuarter = 1 and CloseOutYear = 2026"), 1);
}

// Other work (an import) ends the transaction that held the sheet's write-back of typed legs, and the sheet shows
// its trip again: rolled back (Don't Save), the stored legs are those from before the write-back; committed (Save),
// they are the written-back ones, and a later failed commit goes back to them. Either way the next saves find the
// closed-out leg where it is stored and keep its stamp on it, and a close-out another user makes after the failed
// commit lands on the leg whose row it was written on.
TEST_P(TripSheetSaveTest, AWriteBackThatOtherWorkCommittedOrRolledBackLeavesTheNextSavesToStoreTheTrip) {
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "committed" : "rolled back");
        auto sheet = OpenAfterWriteBackEnded(/*illinoisClosedOut=*/true, committed);
        ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
        // Another leg above the closed-out one, and a save whose commit fails.
        ASSERT_TRUE(sheet->legs->InsertLeg(1));
        sheet->legs->FindLeg(1)->Jurisdiction = "MI";
        sheet->legs->SetModified(true);
        DBFailCommits(1);
        EXPECT_FALSE(sheet->header->SaveTrip(true, true));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        // Another user closes out the month of the Indiana leg, wherever the database holds it now.
        StampMeanwhile("update TripLegs set CloseOutWDMonth = 3, CloseOutWDYear = 2026 where TripNumber = 'T1' and "
                       "Jurisdiction = 'IN'");

        boxes.Clear();
        EXPECT_TRUE(sheet->header->SaveTrip(true, true));
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
        EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1'"), 4);
        EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 3 and Jurisdiction = 'IL' and "
                                        "CloseOutQuarter = 1 and CloseOutYear = 2026"), 1);
        EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and CloseOutQuarter is not null"), 1);
        EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 4 and Jurisdiction = 'IN' and "
                                        "CloseOutWDMonth = 3 and CloseOutWDYear = 2026"), 1);
        EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and CloseOutWDMonth is not null"), 1);
    }
}

// As above with no leg closed out when the sheet was loaded, so that the stamps cannot tell a commit of the
// write-back from its rollback: the legs stored then tell it. Rolled back, the Indiana row is stored under its old
// number again, and another user's close-out of it after a failed commit lands on the Indiana leg at the retry,
// not on the leg that took its number.
TEST_P(TripSheetSaveTest, AWriteBackThatOtherWorkEndedIsSettledByItsLegsWhenNoLegIsClosedOut) {
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "committed" : "rolled back");
        auto sheet = OpenAfterWriteBackEnded(/*illinoisClosedOut=*/false, committed);
        ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
        DBFailCommits(1);
        EXPECT_FALSE(sheet->header->SaveTrip(true, true));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        StampMeanwhile("update TripLegs set CloseOutWDMonth = 3, CloseOutWDYear = 2026 where TripNumber = 'T1' and "
                       "Jurisdiction = 'IN'");

        boxes.Clear();
        EXPECT_TRUE(sheet->header->SaveTrip(true, true));
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
        EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1'"), 3);
        EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 3 and Jurisdiction = 'IN' and "
                                        "CloseOutWDMonth = 3 and CloseOutWDYear = 2026"), 1);
        EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and CloseOutWDMonth is not null"), 1);
    }
}

// A leg inserted above a closed-out leg, the typed legs written back uncommitted, then the user's save whose commit
// fails: both writes are rolled back, and the rows are stored again under the numbers from before the first of
// them. Another user's close-out made then, on the row below the closed-out one, goes onto the leg of that row at
// the retry, and the first close-out stays on its own leg.
TEST_P(TripSheetSaveTest, AStampAfterAWrittenBackTripsFailedCommitStaysOnTheLegItWasWrittenOn) {
    Exec("update TripLegs set CloseOutQuarter = 1, CloseOutYear = 2026 where TripNumber = 'T1' and LegSequence = 1");
    gDatabase.CommitWork();
    auto sheet = Open("T1");
    ASSERT_TRUE(sheet->legs->InsertLeg(1));
    sheet->legs->FindLeg(1)->Jurisdiction = "WI";
    sheet->legs->SetModified(true);
    sheet->header->ShowTripAgain();
    ASSERT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    DBFailCommits(1);
    EXPECT_FALSE(sheet->header->SaveTrip(true, true));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    StampMeanwhile("update TripLegs set CloseOutWDMonth = 3, CloseOutWDYear = 2026 where TripNumber = 'T1' and "
                   "LegSequence = 2");

    boxes.Clear();
    EXPECT_TRUE(sheet->header->SaveTrip(true, true));
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    EXPECT_EQ(sheet->legs->FindLeg(2)->CloseOutQuarter, 1);
    EXPECT_EQ(sheet->legs->FindLeg(2)->CloseOutWDMonth, 0);
    EXPECT_EQ(sheet->legs->FindLeg(3)->CloseOutWDMonth, 3);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1'"), 3);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 1 and Jurisdiction = 'WI' and "
                                    "CloseOutQuarter is null and CloseOutWDMonth is null"), 1);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 2 and Jurisdiction = 'IL' and "
                                    "CloseOutQuarter = 1 and CloseOutYear = 2026 and CloseOutWDMonth is null"), 1);
    EXPECT_EQ(Committed("TripLegs", "TripNumber = 'T1' and LegSequence = 3 and Jurisdiction = 'IN' and "
                                    "CloseOutWDMonth = 3 and CloseOutWDYear = 2026 and CloseOutQuarter is null"), 1);
    EXPECT_TRUE(sheet->layout->CanClose());
}

TEST_P(TripSheetSaveTest, ATrucksUnitsAreReadWithoutHoldingThemAndAHeldTruckIsNeverTakenForMiles) {
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('K1A', 'K1', '2026-03-02 08:00:00', '2026-03-02 08:00:00')");
    Exec("insert into Trips (Number, UnitID, StartDate, EndDate) values "
         "('K1B', 'K1', '2026-03-03 08:00:00', '2026-03-03 08:00:00')");
    gDatabase.CommitWork();
    OtherUser other(Database());
    ASSERT_TRUE(other.Ok());
    if (!IsPostgres()) {
        // The other program's open work holds the whole local database: one message, no trip, nothing written.
        ASSERT_TRUE(other.Exec("update Units set Driver = 'Kim' where ID = 'K1'"));
        auto sheet = Open("K1A");
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text.rfind("Another user holds the database", 0), 0u) << boxes.Shown()[0].text;
        EXPECT_TRUE(sheet->header->IsReadOnly());
        other.Db().CommitWork();
        EXPECT_TRUE(sheet->layout->CanClose());
        EXPECT_EQ(Committed("TripLegs", "TripNumber = 'K1A'"), 0);
        return;
    }
    // A trip open here holds its own row only: the other clerk can still take the truck's row.
    {
        auto sheet = Open("K1A");
        EXPECT_FALSE(other.FindsHeld("Units", "ID = 'K1'"));
        EXPECT_TRUE(other.FindsHeld("Trips", "Number = 'K1A'"));
        other.Db().RollbackWork();
        EXPECT_TRUE(sheet->layout->CanClose());
    }
    // The other clerk holds the truck's row: this sheet still reads its kilometres and stores miles from them.
    ASSERT_FALSE(other.FindsHeld("Units", "ID = 'K1'"));
    auto sheet = Open("K1B");
    EXPECT_EQ(sheet->header->OdometerUnits(), 'K');
    ASSERT_TRUE(sheet->legs->InsertLeg(1));
    sheet->legs->FindLeg(1)->Jurisdiction = "IL";
    TypeLegDistance(*sheet, 1, 100);
    ASSERT_TRUE(sheet->header->SaveTrip(true, true));
    EXPECT_NEAR(Stored("select NonTollMiles from TripLegs where TripNumber = 'K1B'"), 62.137119223733397, 1e-9);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

TEST_P(TripSheetSaveTest, AnUntouchedScratchTripIsNeverStoredAndATypedOneIs) {
    if (!IsPostgres())
        GTEST_SKIP() << "a local database is held whole: no scratch trip is free while another user works";
    OtherUser other(Database());
    ASSERT_TRUE(other.Ok());
    ASSERT_FALSE(other.FindsHeld("Trips", "Number = 'T1'"));
    {
        auto sheet = Open("T1");
        EXPECT_EQ(sheet->header->GetTripNumber(), "TEMP1");
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text.rfind("Another user has trip T1 open.", 0), 0u) << boxes.Shown()[0].text;
        EXPECT_TRUE(sheet->layout->CanClose());
    }
    EXPECT_EQ(Committed("Trips", "Number like 'TEMP%'"), 0);
    auto sheet = Open("T1");
    ASSERT_EQ(sheet->header->GetTripNumber(), "TEMP1");
    sheet->header->Record().SetString("Driver", "Lee");
    sheet->header->Record().SetModified(true);
    EXPECT_TRUE(sheet->layout->CanClose());
    EXPECT_EQ(Committed("Trips", "Number = 'TEMP1' and Driver = 'Lee'"), 1);
}

DERVANE_DB_TEST_SUITE(TripSheetSaveTest);

} // namespace
