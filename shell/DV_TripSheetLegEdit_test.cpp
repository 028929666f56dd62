// Typing into and clicking the legs of a trip sheet over a real database on both engines: Yes/No cells step only
// on a leg, a typed row shows its new leg, odometers stay in order, times stay inside a one-day trip, and a grid
// template's row count is never below one. The panes run with their real templates, without a window.
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/util/DateText.h"
#include "foundation/util/TimeText.h"
#include "platform/spreadsheet/Book.h"
#include "platform/window/Application.h"
#include "platform/window/CommandTable.h"
#include "shell/DV_StopSheet.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetID.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/testing/WindowTesting.h"

#include <QApplication>
#include <QKeyEvent>
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

using shelltest::LegText;
using shelltest::TypeLeg;

namespace {

struct Sheet {
    std::unique_ptr<DV_TripSheetLayout> layout = std::make_unique<DV_TripSheetLayout>();
    DV_TripSheetBody* legs = new DV_TripSheetBody(layout.get());
    DV_TripSheetID* header = new DV_TripSheetID(layout.get(), legs);
};

class LegEditTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() {
        platform::Application::Ensure();
        SetTripSheetTemplateFolder(TRIPSHEET_TEMPLATE_DIR);
    }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec("insert into Units (ID, ActiveUnit, OdometerRecords) values ('U1', 'Y', 'M')");
        // T1 runs over three days, T2 is one day from 8:00 am to 5:00 pm.
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values ('T1', 'U1', "
             "'2026-03-01 08:00:00', '2026-03-03 17:00:00', 1000)");
        Exec("insert into Trips (Number, UnitID, StartDate, EndDate, StartOdometer) values ('T2', 'U1', "
             "'2026-03-05 08:00:00', '2026-03-05 17:00:00', 1000)");
        DV_BaseSS::EditAccepted = true;
    }
    void TearDown() override {
        DV_BaseSS::EditAccepted = true;
        DbTest::TearDown();
    }
    void Leg(const std::string& trip, int sequence, const char* jurisdiction, double exitOdometer) {
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate, NonTollMiles, ExitOdometer) "
             "values ('" + trip + "', " + std::to_string(sequence) + ", '" + jurisdiction +
             "', '2026-03-01 09:00:00', 10, " + std::to_string(exitOdometer) + ")");
    }
    std::unique_ptr<Sheet> Open(const std::string& trip, const std::string& entry = "D") {
        auto sheet = std::make_unique<Sheet>();
        sheet->layout->SetHeaderPane(sheet->header);
        EXPECT_TRUE(sheet->layout->LoadLegsTemplate(entry));
        EXPECT_TRUE(sheet->layout->LoadHeaderTemplate(trip));
        EXPECT_EQ(sheet->header->GetTripNumber(), trip);
        if (!sheet->legs->View())
            sheet->legs->Create();
        return sheet;
    }
    static int Row(DV_TripSheetBody& legs, int leg) { return legs.GetHeaderRow() + leg; }
    static int Col(DV_TripSheetBody& legs, DV_TripSheetBody::Column column) { return legs.GetColumn(column); }
};

TEST_P(LegEditTest, YesNoCellsStepOnALegAndTypingMakesTheLegOnlyBelowTheLegs) {
    Leg("T1", 1, "IL", 1010);
    Leg("T1", 2, "IN", 1020);
    auto sheet = Open("T1");
    DV_TripSheetBody& legs = *sheet->legs;
    ASSERT_EQ(LegText(legs, 1, DV_TripSheetBody::kLoaded), "Yes");

    // Clicks step forward, right clicks back, both cyclically, and each marks the legs changed.
    legs.OnClick(Row(legs, 1), Col(legs, DV_TripSheetBody::kLoaded));
    EXPECT_EQ(legs.FindLeg(1)->Loaded, "N");
    EXPECT_EQ(LegText(legs, 1, DV_TripSheetBody::kLoaded), "No");
    EXPECT_TRUE(legs.IsModified());
    legs.OnClick(Row(legs, 1), Col(legs, DV_TripSheetBody::kLoaded));
    EXPECT_EQ(legs.FindLeg(1)->Loaded, "Y");
    legs.OnRClick(Row(legs, 2), Col(legs, DV_TripSheetBody::kTaxable));
    EXPECT_EQ(legs.FindLeg(2)->Taxable, "N");
    EXPECT_EQ(LegText(legs, 2, DV_TripSheetBody::kTaxable), "No");
    // A value that is no choice stays what it is.
    legs.FindLeg(2)->Loaded = "X";
    EXPECT_TRUE(legs.StepChoice(Row(legs, 2), Col(legs, DV_TripSheetBody::kLoaded), +1));
    EXPECT_EQ(legs.FindLeg(2)->Loaded, "X");

    // Other cells and rows without a leg do not step; the empty row below the legs gets no leg from a click.
    legs.SetModified(false);
    EXPECT_FALSE(legs.StepChoice(Row(legs, 1), Col(legs, DV_TripSheetBody::kMajorHighways), +1));
    legs.OnClick(Row(legs, 3), Col(legs, DV_TripSheetBody::kLoaded));
    legs.OnRClick(Row(legs, 3), Col(legs, DV_TripSheetBody::kTaxable));
    EXPECT_EQ(legs.LegCount(), 2);
    EXPECT_FALSE(legs.IsModified());
    EXPECT_EQ(LegText(legs, 3, DV_TripSheetBody::kLoaded), "");

    // While a refused entry is pending, clicks change nothing.
    DV_BaseSS::EditAccepted = false;
    legs.OnClick(Row(legs, 1), Col(legs, DV_TripSheetBody::kLoaded));
    DV_BaseSS::EditAccepted = true;
    EXPECT_EQ(legs.FindLeg(1)->Loaded, "Y");

    // A key on a leg's Yes/No cell reaches the pane (the cells are unlocked on the protected sheet): it steps the
    // choice and opens no editor. On the empty row below the legs the key opens the editor.
    const auto key = [&](int leg, DV_TripSheetBody::Column column) {
        legs.GetBook()->SetSelection(Row(legs, leg), Col(legs, column), Row(legs, leg), Col(legs, column));
        legs.GetBook()->SetActiveCell(Row(legs, leg), Col(legs, column));
        const QString typed = QStringLiteral("N");
        return legs.View()->StartEdit(&typed);
    };
    EXPECT_FALSE(key(1, DV_TripSheetBody::kTaxable));
    EXPECT_EQ(legs.FindLeg(1)->Taxable, "N");
    EXPECT_EQ(LegText(legs, 1, DV_TripSheetBody::kTaxable), "No");
    EXPECT_FALSE(key(1, DV_TripSheetBody::kTaxable));
    EXPECT_EQ(legs.FindLeg(1)->Taxable, "Y");
    EXPECT_FALSE(key(2, DV_TripSheetBody::kLoaded));
    EXPECT_EQ(legs.FindLeg(2)->Loaded, "X") << "a value that is no choice stays";
    ASSERT_TRUE(key(3, DV_TripSheetBody::kLoaded));
    EXPECT_EQ(legs.LegCount(), 2);
    // What is typed there is the new leg's value, and the row shows the new leg.
    ASSERT_TRUE(legs.View()->CommitEdit());
    ASSERT_NE(legs.FindLeg(3), nullptr);
    EXPECT_EQ(legs.FindLeg(3)->Loaded, "N");
    EXPECT_EQ(legs.FindLeg(3)->Taxable, "Y");
    EXPECT_EQ(LegText(legs, 3, DV_TripSheetBody::kTaxable), "Yes");
    EXPECT_EQ(legs.FindLeg(3)->EnterDate, legs.FindLeg(2)->EnterDate);
    EXPECT_EQ(legs.CellNumber(DV_TripSheetBody::kStartDate, 3), legs.CellNumber(DV_TripSheetBody::kStartDate, 2));
}

// What is typed into a Yes/No cell of a new row is stored as the list's code whatever its case or spelling, so that
// the leg counts as taxable where the tax computation looks for "Y"; a text that is no choice stays as typed.
TEST_P(LegEditTest, AYesOrNoTypedOnANewRowIsStoredAsItsCode) {
    struct Case {
        const char* typed;
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {{"y", "Y", "Yes"}, {"yes", "Y", "Yes"}, {" No ", "N", "No"}, {"n", "N", "No"},
                          {"Y", "Y", "Yes"}, {"x", "x", "x"}};
    auto sheet = Open("T1");
    DV_TripSheetBody& legs = *sheet->legs;
    int leg = 0;
    for (const Case& c : cases) {
        ++leg;
        ASSERT_TRUE(TypeLeg(legs, leg, DV_TripSheetBody::kTaxable, c.typed)) << c.typed;
        ASSERT_NE(legs.FindLeg(static_cast<short>(leg)), nullptr) << c.typed;
        EXPECT_EQ(legs.FindLeg(static_cast<short>(leg))->Taxable, c.stored) << c.typed;
        EXPECT_EQ(LegText(legs, leg, DV_TripSheetBody::kTaxable), c.shown) << c.typed;
    }
    ASSERT_TRUE(TypeLeg(legs, leg + 1, DV_TripSheetBody::kLoaded, "no"));
    EXPECT_EQ(legs.FindLeg(static_cast<short>(leg + 1))->Loaded, "N");
    ASSERT_TRUE(legs.SaveLegs("T1"));
    gDatabase.CommitWork();
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T1' and Taxable = 'Y'"), 4);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T1' and Taxable = 'N'"), 2);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T1' and Loaded = 'N'"), 1);
}


TEST_P(LegEditTest, AKeyStepsTheYesNoChoiceOnRowsGrownPastTheTemplatesRows) {
    // More legs than the template's rows: the rows added for them take the prototype row's unlocked choice cells.
    const int count = 24;
    for (int leg = 1; leg <= count; ++leg)
        Leg("T1", leg, "IL", 1000 + 10 * leg);
    auto sheet = Open("T1");
    DV_TripSheetBody& legs = *sheet->legs;
    ASSERT_EQ(legs.LegCount(), count);
    for (int leg : {1, count - 1, count}) {
        for (DV_TripSheetBody::Column column : {DV_TripSheetBody::kLoaded, DV_TripSheetBody::kTaxable}) {
            legs.GetBook()->SetSelection(Row(legs, leg), Col(legs, column), Row(legs, leg), Col(legs, column));
            legs.GetBook()->SetActiveCell(Row(legs, leg), Col(legs, column));
            const QString typed = QStringLiteral(" ");
            EXPECT_FALSE(legs.View()->StartEdit(&typed)) << leg;
            EXPECT_EQ(LegText(legs, leg, column), "No") << leg;
        }
    }
    EXPECT_EQ(legs.FindLeg(count)->Loaded, "N");
    EXPECT_EQ(legs.FindLeg(count)->Taxable, "N");
    EXPECT_TRUE(legs.IsModified());

    // Delete empties no choice cell, on a leg's row or below the legs.
    sheet->layout->show();
    for (int leg : {1, count, count + 1}) {
        legs.GetBook()->SetSelection(Row(legs, leg), Col(legs, DV_TripSheetBody::kLoaded), Row(legs, leg),
                                     Col(legs, DV_TripSheetBody::kLoaded));
        legs.GetBook()->SetActiveCell(Row(legs, leg), Col(legs, DV_TripSheetBody::kLoaded));
        const std::string before = LegText(legs, leg, DV_TripSheetBody::kLoaded);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(legs.View(), &del);
        EXPECT_EQ(LegText(legs, leg, DV_TripSheetBody::kLoaded), before) << leg;
    }
    EXPECT_EQ(legs.FindLeg(1)->Loaded, "N");
}
TEST_P(LegEditTest, AnAcceptedEntryShowsTheLegsRowAsTheLegNowIs) {
    Leg("T1", 1, "NY", 1010);
    auto sheet = Open("T1");
    DV_TripSheetBody& legs = *sheet->legs;
    // A jurisdiction typed below the legs makes leg 2 with the defaults, all shown.
    ASSERT_TRUE(TypeLeg(legs, 2, DV_TripSheetBody::kJurisdiction, "ma"));
    EXPECT_EQ(LegText(legs, 2, DV_TripSheetBody::kJurisdiction), "MA");
    EXPECT_EQ(LegText(legs, 2, DV_TripSheetBody::kLoaded), "Yes");
    EXPECT_EQ(LegText(legs, 2, DV_TripSheetBody::kTaxable), "Yes");
    EXPECT_EQ(legs.CellNumber(DV_TripSheetBody::kStartDate, 2), legs.CellNumber(DV_TripSheetBody::kStartDate, 1));
    // Massachusetts toll miles alone make the leg not taxable, and its row says so.
    ASSERT_TRUE(TypeLeg(legs, 2, DV_TripSheetBody::kDistToll, "20"));
    EXPECT_EQ(legs.LegCount(), 2);
    EXPECT_EQ(legs.FindLeg(2)->Taxable, "N");
    EXPECT_EQ(LegText(legs, 2, DV_TripSheetBody::kTaxable), "No");
    // A permit number on a new row makes the leg and shows it; blanks alone make a leg with a blank permit.
    ASSERT_TRUE(TypeLeg(legs, 3, DV_TripSheetBody::kPermitNumber, "TP-1"));
    EXPECT_EQ(legs.FindLeg(3)->PermitNumber, "TP-1");
    EXPECT_EQ(LegText(legs, 3, DV_TripSheetBody::kLoaded), "Yes");
    EXPECT_EQ(legs.CellNumber(DV_TripSheetBody::kLegSequence, 3), 3);
    // A refused entry below the legs leaves no leg behind.
    EXPECT_FALSE(TypeLeg(legs, 4, DV_TripSheetBody::kPermitCost, "12a"));
    EXPECT_EQ(legs.LegCount(), 3);
    DV_BaseSS::EditAccepted = true;
    // A row typed below an empty row is a leg of its own, dated from the trip's start, and is saved.
    ASSERT_GT(legs.RowsShown(), 6);
    ASSERT_TRUE(TypeLeg(legs, 6, DV_TripSheetBody::kJurisdiction, "nj"));
    ASSERT_NE(legs.FindLeg(6), nullptr);
    EXPECT_EQ(legs.FindLeg(6)->Jurisdiction, "NJ");
    EXPECT_EQ(legs.FindLeg(6)->EnterDate, legs.TripStart());
    ASSERT_TRUE(legs.SaveLegs("T1"));
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T1' and LegSequence = 6 and Jurisdiction = 'NJ'"), 1);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T1'"), 4);
}

// A typed jurisdiction is taken in upper case when the jurisdiction list has it; the old Quebec code is refused
// with a word, and an empty text or one that is no code of the list is refused without one.
TEST_P(LegEditTest, AJurisdictionIsTakenOnlyAsACodeOfTheList) {
    Leg("T1", 1, "NY", 1010);
    auto sheet = Open("T1");
    DV_TripSheetBody& legs = *sheet->legs;
    const struct {
        const char* typed;
        bool accepted;
        const char* kept;  // leg 1's code afterwards
        const char* title; // the box shown, "" for none
    } cases[] = {
        {"pq", false, "NY", "Quebec Information"},
        {"qc", true, "QC", ""},
        {"", false, "QC", ""},
        {" on", false, "QC", ""}, // compared exactly: no blanks are taken off
        {"on", true, "ON", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.typed + "'");
        boxes.Clear();
        EXPECT_EQ(TypeLeg(legs, 1, DV_TripSheetBody::kJurisdiction, c.typed), c.accepted);
        DV_BaseSS::EditAccepted = true;
        EXPECT_EQ(legs.FindLeg(1)->Jurisdiction, c.kept);
        if (*c.title) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].title, c.title);
        } else {
            EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].title;
        }
    }
    EXPECT_EQ(legs.LegCount(), 1);
}

// A permit number or highways text longer than the leg's column holds is refused as it is typed, with a box naming
// the limit, and the leg keeps what it had; a text that fits, counted in characters, is stored whole on both engines.
TEST_P(LegEditTest, ALegTextLongerThanItsColumnIsRefusedAsTyped) {
    Leg("T1", 1, "NY", 1010);
    auto sheet = Open("T1");
    DV_TripSheetBody& legs = *sheet->legs;
    const std::string permit20 = "\xC3\x89" + std::string(19, '7'); // "É" and 19 digits: 20 characters, 21 bytes
    const std::string highways60 = std::string(57, 'I') + "-90";
    const struct {
        DV_TripSheetBody::Column column;
        std::string typed;
        const char* box; // the refusal, "" when the text is taken
    } cases[] = {
        {DV_TripSheetBody::kPermitNumber, permit20 + "8",
         "The permit number holds at most 20 characters; 21 were typed. Shorten it, or press Escape to keep the one "
         "stored."},
        {DV_TripSheetBody::kPermitNumber, permit20, ""},
        {DV_TripSheetBody::kMajorHighways, highways60 + ",",
         "The major highways holds at most 60 characters; 61 were typed. Shorten it, or press Escape to keep the one "
         "stored."},
        {DV_TripSheetBody::kMajorHighways, highways60, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.Clear();
        const std::string before = c.column == DV_TripSheetBody::kPermitNumber ? legs.FindLeg(1)->PermitNumber
                                                                                 : legs.FindLeg(1)->MajorHighways;
        EXPECT_EQ(TypeLeg(legs, 1, c.column, c.typed), !*c.box);
        DV_BaseSS::EditAccepted = true;
        const std::string now = c.column == DV_TripSheetBody::kPermitNumber ? legs.FindLeg(1)->PermitNumber
                                                                              : legs.FindLeg(1)->MajorHighways;
        if (*c.box) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].title, "Too long");
            EXPECT_EQ(boxes.Shown()[0].text, c.box);
            EXPECT_EQ(now, before);
        } else {
            EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0].text;
            EXPECT_EQ(now, c.typed);
        }
    }
    ASSERT_TRUE(legs.SaveLegs("T1"));
    ASSERT_TRUE(gDatabase.CommitWork());
    std::string where = "TripNumber = 'T1' and LegSequence = 1";
    DB_Query::AddCondition(where, "PermitNumber", permit20);
    DB_Query::AddCondition(where, "MajorHighways", highways60);
    EXPECT_EQ(DBCountRows("TripLegs", where.c_str()), 1);
}

TEST_P(LegEditTest, TypedOdometersStayBetweenTheLegsBeforeAndAfter) {
    Leg("T1", 1, "IL", 1200);
    Leg("T1", 2, "IN", 1500);
    auto sheet = Open("T1", "O");
    DV_TripSheetBody& legs = *sheet->legs;
    ASSERT_FALSE(legs.IsOdometerComputed());
    // Without a program's settings the check is on, as the settings file's default is.
    const struct {
        int leg;
        const char* typed;
        bool accepted;
        int messages; // "Negative miles" boxes
        double kept;  // the leg's odometer afterwards
    } cases[] = {
        {1, "999", false, 1, 1200},      // below the trip's start odometer
        {1, "1000", true, 0, 1000},      // the start odometer itself
        {1, "1600", false, 1, 1000},     // above the next leg's odometer
        {1, "1,499.5", true, 0, 1499.5}, // thousands commas
        {1, "1500", true, 0, 1500},      // the next leg's odometer itself: a leg of no distance
        {2, "1499", false, 1, 1500},     // below the leg before
        {2, "12a", false, 0, 1500},      // no number: refused without this message
        {2, "99,999", true, 0, 99999},   // the last leg has no upper bound
        {3, "5", false, 1, 0},           // a new leg after the last one starts from the last one's odometer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.leg) + " " + c.typed);
        boxes.Clear();
        EXPECT_EQ(TypeLeg(legs, c.leg, DV_TripSheetBody::kExitOdometer, c.typed), c.accepted);
        DV_BaseSS::EditAccepted = true;
        int negative = 0;
        for (const auto& box : boxes.Shown())
            negative += box.title == "Negative miles" &&
                        box.text == "You are trying to enter negative miles into the database.";
        EXPECT_EQ(negative, c.messages);
        const TripLeg* leg = legs.FindLeg(static_cast<short>(c.leg));
        EXPECT_DOUBLE_EQ(leg ? leg->ExitOdometer : 0, c.kept);
    }
    EXPECT_EQ(legs.LegCount(), 2);
}

TEST_P(LegEditTest, LegTimesStayInsideAOneDayTripAndAnyValidTimeFitsALongerOne) {
    Leg("T1", 1, "IL", 1010);
    Leg("T2", 1, "IL", 1010);
    Exec("update TripLegs set EnterDate = '2026-03-05 09:00:00' where TripNumber = 'T2'");
    const struct {
        const char* trip;
        const char* typed;
        bool accepted;
    } cases[] = {
        {"T2", "6:00 pm", false}, {"T2", "7:59 am", false}, {"T2", "8:00 am", true},
        {"T2", "5:00 pm", true},  {"T2", "13:75 pm", false}, {"T1", "6:00 pm", true},
        {"T1", "11:59 pm", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.trip) + " " + c.typed);
        auto sheet = Open(c.trip);
        const std::string before = sheet->legs->FindLeg(1)->EnterDate;
        EXPECT_EQ(TypeLeg(*sheet->legs, 1, DV_TripSheetBody::kStartTime, c.typed), c.accepted);
        DV_BaseSS::EditAccepted = true;
        const std::string& after = sheet->legs->FindLeg(1)->EnterDate;
        if (c.accepted)
            EXPECT_EQ(after.substr(after.find(' ') + 1), c.typed);
        else
            EXPECT_EQ(after, before);
    }
}

// A leg's new date moves the later legs dated outside it and the trip's end to it, with the leg's time; on a
// one-day trip a leg's new time moves the later legs timed outside it and the trip's end.
TEST_P(LegEditTest, ANewDateOrTimeCarriesForwardToLaterLegsOutsideTheRestOfTheTrip) {
    const struct {
        int sequence;
        const char* trip;
        const char* enterDate;
    } stored[] = {{1, "T1", "2026-03-01 09:00:00"}, {2, "T1", "2026-03-01 10:00:00"},
                  {3, "T1", "2026-03-02 07:00:00"}, {4, "T1", "2026-03-03 06:00:00"},
                  {1, "T2", "2026-03-05 09:00:00"}, {2, "T2", "2026-03-05 10:00:00"},
                  {3, "T2", "2026-03-05 11:00:00"}, {4, "T2", "2026-03-05 16:00:00"}};
    for (const auto& leg : stored)
        Exec("insert into TripLegs (TripNumber, LegSequence, Jurisdiction, EnterDate) values ('" +
             std::string(leg.trip) + "', " + std::to_string(leg.sequence) + ", 'IL', '" + leg.enterDate + "')");
    const auto times = [](DV_TripSheetBody& legs) {
        std::string out;
        for (short n = 1; n <= 4; ++n) {
            const std::string& date = legs.FindLeg(n)->EnterDate;
            out += std::to_string(ParseDate(date.substr(0, date.find(' ')))) + " " +
                   std::to_string(ParseTime(date.substr(date.find(' ') + 1))) + ";";
        }
        return out;
    };
    const std::string day1 = std::to_string(ParseDate("3/1/2026")), day3 = std::to_string(ParseDate("3/3/2026"));
    {
        auto sheet = Open("T1");
        ASSERT_TRUE(TypeLeg(*sheet->legs, 2, DV_TripSheetBody::kStartDate, "3/3/2026"));
        // Leg 3 lay before the new day: it takes the day and leg 2's time; leg 4 lay inside: it stays.
        EXPECT_EQ(times(*sheet->legs), day1 + " 540;" + day3 + " 600;" + day3 + " 600;" + day3 + " 360;");
        EXPECT_EQ(sheet->legs->CellNumber(DV_TripSheetBody::kStartDate, 3), ParseDate("3/3/2026"));
        // Times are not carried on a trip of several days.
        ASSERT_TRUE(TypeLeg(*sheet->legs, 3, DV_TripSheetBody::kStartTime, "11:00 am"));
        EXPECT_EQ(times(*sheet->legs), day1 + " 540;" + day3 + " 600;" + day3 + " 660;" + day3 + " 360;");
    }
    auto sheet = Open("T2");
    const std::string day5 = std::to_string(ParseDate("3/5/2026"));
    ASSERT_TRUE(TypeLeg(*sheet->legs, 2, DV_TripSheetBody::kStartTime, "12:30 pm"));
    // Leg 3 lay before the new time: it takes it; leg 4 lay between it and the trip's end: it stays.
    EXPECT_EQ(times(*sheet->legs), day5 + " 540;" + day5 + " 750;" + day5 + " 750;" + day5 + " 960;");
    EXPECT_EQ(LegText(*sheet->legs, 3, DV_TripSheetBody::kStartTime), "12:30 pm");
}

// A template's row count that is 0, negative or no number counts as one row.
TEST_P(LegEditTest, ATemplateRowCountBelowOneOrNoNumberGivesOneRow) {
    for (const char* minRows : {"0", "-3", "many", "7"}) {
        SCOPED_TRACE(minRows);
        auto sheet = Open("T1");
        auto [row, col] = shelltest::NamedCell(*sheet->legs, "MinRows");
        sheet->legs->GetBook()->SetTextRC(row, col, minRows);
        sheet->legs->ReadMinRows();
        const int want = std::string(minRows) == "7" ? 7 : 1;
        EXPECT_EQ(sheet->legs->MinRows(), want);
        EXPECT_EQ(sheet->legs->RowsShown(), want);

        DV_StopSheet stops;
        ASSERT_TRUE(stops.LoadTemplate(TripSheetTemplatePath("TSStops")));
        std::tie(row, col) = shelltest::NamedCell(stops, "MinRows");
        stops.GetBook()->SetTextRC(row, col, minRows);
        stops.FindColumns();
        EXPECT_EQ(stops.MinRows(), want);
        EXPECT_EQ(stops.RowsInUse(), want);
    }
}

// Close-out stamps and import dates are kept as stored: a quarter filed shows as "2 Q 2004", a year without its
// quarter is no stamp, and legs taken over from another sheet carry neither.
TEST_P(LegEditTest, StoredStampsComeBackAsStoredAndNoQuarterIsStoredAsNull) {
    Leg("T1", 1, "NY", 1010);
    Leg("T1", 2, "PA", 1020);
    Exec("update TripLegs set CloseOutQuarter = 2, CloseOutYear = 2004, CloseOutWDMonth = 4, CloseOutWDYear = 2004, "
         "DateImport = '2004-05-01 10:00:00' where LegSequence = 1");
    Exec("update TripLegs set CloseOutYear = 2005, CloseOutWDYear = 2005 where LegSequence = 2");
    gDatabase.CommitWork();
    auto sheet = Open("T1");
    DV_TripSheetBody& legs = *sheet->legs;
    EXPECT_EQ(LegText(legs, 1, DV_TripSheetBody::kPeriodFiled), "2 Q 2004");
    EXPECT_EQ(LegText(legs, 2, DV_TripSheetBody::kPeriodFiled), "");
    EXPECT_EQ(legs.FindLeg(2)->CloseOutYear, 0);
    EXPECT_EQ(legs.FindLeg(2)->CloseOutWDYear, 0);
    EXPECT_FALSE(legs.FindLeg(1)->DateImport.empty());

    // Nothing changed: nothing is written.
    Exec("update TripLegs set MajorHighways = 'kept' where LegSequence = 2");
    EXPECT_FALSE(legs.SaveLegs("T1"));
    EXPECT_EQ(DBCountRows("TripLegs", "MajorHighways = 'kept'"), 1);

    legs.SetModified(true);
    ASSERT_TRUE(legs.SaveLegs("T1"));
    gDatabase.CommitWork();
    EXPECT_EQ(DBCountRows("TripLegs", "LegSequence = 1 and CloseOutQuarter = 2 and CloseOutYear = 2004 and "
                                      "CloseOutWDMonth = 4 and CloseOutWDYear = 2004 and DateImport is not null"),
              1);
    EXPECT_EQ(DBCountRows("TripLegs", "LegSequence = 2 and CloseOutQuarter is null and CloseOutYear is null and "
                                      "CloseOutWDMonth is null and CloseOutWDYear is null and DateImport is null"),
              1);

    // Legs taken over from another sheet (a calculated route's) keep what they say but no stamp, and are unsaved.
    auto other = Open("T1");
    legs.SetModified(false);
    legs.ReplaceLegs(other->legs->FirstLeg());
    EXPECT_TRUE(legs.IsModified());
    ASSERT_EQ(legs.LegCount(), 2);
    EXPECT_EQ(legs.FindLeg(1)->Jurisdiction, "NY");
    EXPECT_EQ(legs.FindLeg(1)->CloseOutQuarter, 0);
    EXPECT_EQ(legs.FindLeg(1)->CloseOutWDMonth, 0);
    EXPECT_TRUE(legs.FindLeg(1)->DateImport.empty());
    EXPECT_EQ(LegText(legs, 1, DV_TripSheetBody::kPeriodFiled), "");
    legs.SetModified(false);
}

// Delete Leg with the active cell on a row above the legs (the headings, the title) finds no leg there: no leg is
// renumbered onto the headings, nothing is marked changed, and the legs are stored as they were.
TEST_P(LegEditTest, DeleteLegAboveTheLegsChangesNothing) {
    Leg("T1", 1, "IL", 1010);
    Leg("T1", 2, "IN", 1020);
    gDatabase.CommitWork();
    auto sheet = Open("T1");
    DV_TripSheetBody& legs = *sheet->legs;
    const int heading = legs.GetHeaderRow();
    const int jurisdictionCol = Col(legs, DV_TripSheetBody::kJurisdiction);
    const std::string headingText = legs.GetBook()->GetTextRC(heading, jurisdictionCol);
    ASSERT_FALSE(headingText.empty());
    for (int row : {heading, heading - 1}) {
        SCOPED_TRACE(row);
        legs.GetBook()->SetActiveCell(row, jurisdictionCol);
        ASSERT_TRUE(platform::RouteCommand(tripmenu::kDeleteLeg, sheet->layout.get()));
        EXPECT_FALSE(legs.IsModified());
        ASSERT_NE(legs.FindLeg(1), nullptr);
        EXPECT_EQ(legs.FindLeg(1)->Jurisdiction, "IL");
        EXPECT_EQ(legs.FindLeg(2)->Jurisdiction, "IN");
        EXPECT_EQ(legs.LargestSequence(), 2);
        EXPECT_EQ(legs.GetBook()->GetTextRC(heading, jurisdictionCol), headingText);
        EXPECT_EQ(LegText(legs, 1, DV_TripSheetBody::kJurisdiction), "IL");
    }
    EXPECT_FALSE(legs.DeleteLeg(0));
    EXPECT_FALSE(legs.DeleteLeg(-1));
    // A later save writes the legs under their own numbers.
    legs.SetModified(true);
    ASSERT_TRUE(legs.SaveLegs("T1"));
    gDatabase.CommitWork();
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T1' and LegSequence = 1 and Jurisdiction = 'IL'"), 1);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T1' and LegSequence = 2 and Jurisdiction = 'IN'"), 1);
    EXPECT_EQ(DBCountRows("TripLegs", "TripNumber = 'T1' and LegSequence < 1"), 0);
}

DERVANE_DB_TEST_SUITE(LegEditTest);

} // namespace
