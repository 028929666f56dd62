// The import dialog's and the progress dialog's own rules, apart from a whole import: the fields each kind needs
// before an import may start, the count of a file's lines, the names of the report, the counts and the gauge shown
// line by line, the kind and format lists, and what each decision leaves in the database (both engines).
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Record.h"
#include "foundation/util/Messages.h"
#include "foundation/ui/DB_DialogCore.h"
#include "import/DV_Import.h"
#include "import/DV_ImportDlg.h"
#include "import/DV_ProcessingDlg.h"
#include "import/ImportFormat.h"
#include "import/ImportKinds.h"
#include "import/ImportTestSupport.h"
#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "testsupport/TestDatabase.h"

namespace fs = std::filesystem;

namespace {

// A detached format of the kind with eleven fields, those listed placed (by column number when comma-separated,
// else by start column and length).
ImportFormat FormatWith(int kind, bool commaSeparated, const std::vector<int>& placed) {
    ImportFormat format = ImportFormat::Detached(kind);
    // The tables below place positions up to 10, so the list is stretched to eleven before it is
    // indexed. A field that is not listed keeps its default placement, which the tests take as not
    // placed.
    format.Fields.resize(11);
    format.CommaSeparated = commaSeparated;
    for (int position : placed) {
        ImpField& field = format.Fields[static_cast<size_t>(position)];
        if (commaSeparated) {
            // Column numbers count from 1 because 0 stands for "not placed": position 2 becomes
            // column 3.
            field.ColumnNumber = static_cast<short>(position + 1);
        } else {
            // Ten-character fields lie end to end without overlap: position 0 starts at column 1,
            // position 3 at 31 and position 10 at 101.
            field.StartColumn = static_cast<short>(1 + 10 * position);
            field.FieldLength = 10;
        }
    }
    return format;
}

TEST(ImportKinds, CodesFiltersAndSaveAndRunFollowTheKindOrder) {
    struct Case {
        const char* code;
        const char* filter;
        bool run, runWithFuelRun;
    };
    // The row index is the kind's number, so the rows must stay in the order of the kinds. The
    // array is sized by kCount: a new kind without a row here would get null strings, while a
    // surplus row would not compile.
    const Case cases[importkind::kCount] = {
        {"ODS", "Orig/Dest Pairs(*.ods)", true, true},    {"TRP", "Orig/Stops/Dest(*.trp)", true, true},
        {"STA", "Trakvel batch (*.sta)", false, false},   {"MIL", "Custom-format/STA (*.mil)", false, false},
        {"FP", "Fuel Purchases(*.fp)", false, true},      {"UNT", "Unit/Equipment(*.unt)", false, false},
        {"NYT", "NY/Toll(*.nyt)", false, false},          {"TRA", "Trailers(*.tra)", false, false},
    };
    for (int kind = 0; kind < importkind::kCount; ++kind) {
        const Case& c = cases[kind];
        EXPECT_EQ(importkind::Code(kind), c.code);
        EXPECT_EQ(importkind::RunAllowed(kind, false), c.run) << kind;
        // The second argument of RunAllowed matters for one row only: fuel purchases go from false
        // to true, and the other kinds give the same answer either way.
        EXPECT_EQ(importkind::RunAllowed(kind, true), c.runWithFuelRun) << kind;
        const auto filters = importkind::FileFilters(kind);
        // The list opens with one filter for each kind, in kind order, so a kind's own filter sits
        // at its own index. The general filters follow from index kCount on and are collected into
        // the tail below.
        EXPECT_EQ(filters[static_cast<size_t>(kind)].description, std::string(c.filter)) << kind;
        std::vector<std::string> tail;
        for (size_t i = importkind::kCount; i < filters.size(); ++i) tail.push_back(filters[i].description);
        // State mileage is the one kind without the comma-delimited filter. This matches the
        // dialog, where choosing that kind clears a ".csv" file name.
        if (kind == importkind::kStateMileage) {
            EXPECT_EQ(tail, (std::vector<std::string>{"Spreadsheet Files(*.prn)", "All Files (*.*)"}));
        } else {
            EXPECT_EQ(tail, (std::vector<std::string>{"Spreadsheet Files(*.prn)", "Comma delimited(*.csv)",
                                                      "All Files (*.*)"}));
        }
    }
    // The first number past the last kind is accepted: it gives an empty code and may not run,
    // even with the flag that lets fuel purchases run.
    EXPECT_EQ(importkind::Code(importkind::kCount), "");
    EXPECT_FALSE(importkind::RunAllowed(importkind::kCount, true));
}

TEST(ImportRequiredFields, EachKindNeedsFieldsTwoAndThreeOrItsOwnAlternative) {
    struct Case {
        int kind;
        std::vector<int> placed;
        bool importable;
    };
    // Many of the false rows place other fields and leave out just the needed one, to prove that
    // nothing else can stand in for it. Origin/destination with everything but field 2 fails, for
    // instance. Multi-stop trips need only field 3, fuel purchases field 8, units and trailers
    // field 0, and custom mileage is content with either 4 or 10.
    const Case cases[] = {
        {importkind::kOriginDestination, {2, 3}, true},
        {importkind::kOriginDestination, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10}, false},
        {importkind::kOriginDestination, {2}, false},
        {importkind::kStateMileage, {2, 3}, true},
        {importkind::kStateMileage, {0, 4, 8, 10}, false},
        {importkind::kNewYorkTolls, {2, 3}, true},
        {importkind::kNewYorkTolls, {0, 1, 4, 5, 6, 7, 8, 9, 10}, false},
        {importkind::kMultiStop, {3}, true},
        {importkind::kMultiStop, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}, false},
        {importkind::kCustomMileage, {4}, true},
        {importkind::kCustomMileage, {10}, true},
        {importkind::kCustomMileage, {2, 8}, false},
        {importkind::kFuelPurchases, {8}, true},
        {importkind::kFuelPurchases, {3}, false},
        {importkind::kFuelPurchases, {2, 4, 10}, false},
        {importkind::kUnits, {0}, true},
        {importkind::kUnits, {3, 8}, false},
        {importkind::kTrailers, {0}, true},
        {importkind::kTrailers, {1, 2, 4}, false},
    };
    for (const Case& c : cases) {
        // The required fields do not depend on the layout, so each row must give the same answer
        // when placed by column number and by start and length.
        for (bool comma : {true, false}) {
            // The failure text reads the first placed position, so a row must list at least one.
            EXPECT_EQ(DV_ImportDlg::RequiredFieldsMapped(FormatWith(c.kind, comma, c.placed)), c.importable)
                << "kind " << c.kind << (comma ? ", comma-separated" : ", fixed columns") << ", first placed "
                << c.placed.front();
        }
    }
}

TEST(ImportRequiredFields, EachLayoutLooksOnlyAtItsOwnPlacement) {
    // Comma-separated: the origin placed by columns but with column number 0 is not placed.
    ImportFormat pairs = FormatWith(importkind::kOriginDestination, true, {0, 3});
    // Field 2 is the one origin/destination field FormatWith left unplaced here. Giving it a valid
    // start and length would satisfy the fixed layout, but the format is comma-separated, so the
    // answer stays false.
    pairs.Fields[2].StartColumn = 5;
    pairs.Fields[2].FieldLength = 10;
    EXPECT_FALSE(DV_ImportDlg::RequiredFieldsMapped(pairs));
    // The same placement for units imports: their ID (field 0) has a column number.
    ImportFormat units = FormatWith(importkind::kUnits, true, {0, 3});
    units.Fields[2] = pairs.Fields[2];
    EXPECT_TRUE(DV_ImportDlg::RequiredFieldsMapped(units));
    // Fixed columns need both the start and the length; a column number does not count.
    ImportFormat fixed = FormatWith(importkind::kOriginDestination, false, {2, 3});
    // Only the length is taken away and the start column stays at 31. The column number set next
    // is a decoy that would count in the comma-separated layout only.
    fixed.Fields[3].FieldLength = 0;
    fixed.Fields[3].ColumnNumber = 4;
    EXPECT_FALSE(DV_ImportDlg::RequiredFieldsMapped(fixed));
    // A length of 1 is enough, so from here the start column of 0 is the only thing that keeps
    // field 3 unplaced.
    fixed.Fields[3].FieldLength = 1;
    fixed.Fields[3].StartColumn = 0;
    EXPECT_FALSE(DV_ImportDlg::RequiredFieldsMapped(fixed));
}

TEST(ImportReportNames, ReportPathAndBaseNameTakeTheExtensionOfTheFileNameOnly) {
    struct Case {
        const char* data;
        const char* report;
        const char* base;
    };
    // Only the last dot after the last separator starts an extension: "orders.jan.trp" loses
    // ".trp" and keeps ".jan", while "run.2/may" has no extension and simply gains ".log".
    // Backslashes must count as separators too, which std::filesystem does not do by itself on
    // POSIX systems.
    const Case cases[] = {
        {"/data/orders.jan.trp", "/data/orders.jan.log", "orders.jan"},
        {"/old.data/trips.trp", "/old.data/trips.log", "trips"},
        {"/data/run.2/may", "/data/run.2/may.log", "may"},
        {"trips.TRP", "trips.log", "trips"},
        {"C:\\old.data\\trips.trp", "C:\\old.data\\trips.log", "trips"},
        {"C:\\run.2\\may", "C:\\run.2\\may.log", "may"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImportReportPath(c.data), c.report) << c.data;
        EXPECT_EQ(ImportBaseName(c.data), c.base) << c.data;
    }
}

// Gives the line count test a folder of its own and collects the message boxes, so the test can
// tell an empty file from a missing one although both count 0.
class ImportLineCount : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void SetUp() override {
        // The process number keeps test programs that run at the same time out of each other's
        // folder.
        folder_ = fs::temp_directory_path() / ("dervane-linecount-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path Write(const std::string& bytes) {
        const fs::path path = folder_ / "lines.trp";
        // Binary mode keeps the line ends byte for byte, which is what the test is about. The
        // unnamed stream is destroyed at the end of this statement, so the file is flushed and
        // closed before the caller reads it. Each call overwrites the same file.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path folder_;
    platform::ScriptedBoxes boxes;
};

TEST_F(ImportLineCount, CountsTheNonEmptyLinesAndReportsAMissingFile) {
    // Only lines with at least one byte count, and a space is a byte: " \n\n" gives 1. In
    // "a\r\n\r\nb\n\n" the lines are "a", empty, "b" and empty, which makes 2. In "a\r\rb" the
    // second carriage return ends an empty line, so the result is again 2. A last line without a
    // line end still counts.
    const std::pair<const char*, long> cases[] = {
        {"", 0}, {"\r\n\r\n\n", 0}, {"a\r\n\r\nb\n\n", 2}, {"a\nb", 2}, {" \n\n", 1},
        // A lone carriage return ends a line, as in the files of old Macintosh programs.
        {"a\rb\r", 2}, {"a\r\rb", 2},
        // A byte order mark belongs to no line, as the import reads the file.
        {"\xEF\xBB\xBF\r\na\n", 1}, {"\xEF\xBB\xBF", 0},
    };
    for (const auto& [bytes, count] : cases) {
        EXPECT_EQ(DV_ImportDlg::CountLines(Write(bytes).string()), count) << '"' << bytes << '"';
    }
    EXPECT_TRUE(boxes.Shown().empty()) << "an empty file is no error";
    const std::string missing = (folder_ / "none.trp").string();
    // The return value is the same 0 as for an empty file; the message box is the only sign that
    // the file is missing.
    EXPECT_EQ(DV_ImportDlg::CountLines(missing), 0);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("File: '" + missing +
                                         "' does not exist!!\nPlease specify an existing import file!"),
              std::string::npos)
        << boxes.Shown()[0].text;
}

// Reads the text of a control whatever its type, by trying the edit field, the label and the
// button in turn. An ID that fits none of them gives "?", which no test expects, so the comparison
// fails instead of passing on an empty text.
std::string TextOf(DV_ProcessingDlg& dialog, int id) {
    if (auto* edit = dialog.ControlAs<QLineEdit>(id)) return edit->text().toStdString();
    if (auto* label = dialog.ControlAs<QLabel>(id)) return label->text().toStdString();
    if (auto* button = dialog.ControlAs<QPushButton>(id)) return button->text().toStdString();
    return "?";
}

// Asks isHidden rather than isVisible because Qt calls a child invisible as long as its window is
// not on screen, while isHidden tells only whether the control itself was hidden. The ID must
// belong to an existing control, since the pointer is used at once.
bool Shown(DV_ProcessingDlg& dialog, int id) { return !dialog.Control(id)->isHidden(); }

TEST(ImportProgressCounts, EveryLineOfAShortFileShowsItsCountsAndGauge) {
    platform::Application::Ensure();
    // The 3 is the number of lines in the file and therefore the full length of the gauge.
    DV_ProcessingDlg dialog(nullptr, "/data/three.fp", 3, importkind::kFuelPurchases, false);
    dialog.Create();
    // Line by line, in quick succession: each call shows its own counts.
    struct Step {
        long good, bad;
        double total;
        long steps;
        const char *goodText, *badText, *totalText, *label;
        int percent;
    };
    // The last number passed to UpdateCounts is the lines read so far, not an increment. The
    // percentage is cut off, not rounded: 2 of 3 lines is 66.7 and shows 66. The total is rounded
    // to one decimal, 12.26 to "12.3", and a negative total means there is none, which blanks both
    // the number and its label.
    const Step steps[] = {
        {0, 0, 0.0, 0, "0", "0", "0.0", "Total distance", 0},
        {1, 0, 12.26, 1, "1", "0", "12.3", "Total distance", 33},
        {1, 1, -1.0, 2, "1", "1", "", "", 66},
        {2, 1, -1.0, 3, "2", "1", "", "", 100},
    };
    for (const Step& s : steps) {
        // False means that the user has not pressed Cancel, so the importer may read on.
        EXPECT_FALSE(dialog.UpdateCounts(s.good, s.bad, s.total, s.steps));
        EXPECT_EQ(TextOf(dialog, DV_ProcessingDlg::kGood), s.goodText) << "step " << s.steps;
        EXPECT_EQ(TextOf(dialog, DV_ProcessingDlg::kBad), s.badText) << "step " << s.steps;
        EXPECT_EQ(TextOf(dialog, DV_ProcessingDlg::kTotal), s.totalText) << "step " << s.steps;
        EXPECT_EQ(TextOf(dialog, DV_ProcessingDlg::kTotalLabel), s.label) << "step " << s.steps;
        EXPECT_EQ(dialog.GaugePercent(), s.percent) << "step " << s.steps;
    }
    // The trips to run restart the gauge; a step of 0 moves nothing.
    dialog.SetGauge(0, 4);
    EXPECT_EQ(dialog.GaugePercent(), 0);
    // Unlike UpdateCounts, StepGauge adds to the position: with a range of 4, one step gives 25
    // percent and three more reach 100.
    EXPECT_FALSE(dialog.StepGauge(1));
    EXPECT_EQ(dialog.GaugePercent(), 25);
    dialog.StepGauge(0);
    EXPECT_EQ(dialog.GaugePercent(), 25);
    dialog.StepGauge(3);
    EXPECT_EQ(dialog.GaugePercent(), 100);
}

// The progress dialog's decisions on both engines. A unit inserted into the open transaction stands for the rows an
// importer wrote before its decision; a second one for what routing wrote after it.
class ImportDecisionTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void TearDown() override {
        // The wait script is shared by all progress dialogs and captures a test's local variables
        // by reference. It must be dropped here, or a later dialog could call it after those
        // variables are gone.
        DV_ProcessingDlg::SetWaitScript({});
        DbTest::TearDown();
    }
    static long Units(const char* id) {
        return DBCountRows("Units", (std::string("ID = '") + id + "'").c_str());
    }
};

// Plays the importer's part against the dialog for each way an import can end, then rolls back and
// looks at which of the two units survived. Only what the dialog committed is still there, so the
// rows left behind show where the commits took place.
TEST_P(ImportDecisionTest, EachDecisionCommitsOrRollsBackAndNamesTheReport) {
    struct Case {
        const char* name;
        int kind;
        bool cancelWhileReading; // "Cancel" pressed before the importer asks
        bool importerAsks;       // the importer reached its decision point
        int press;               // the decision button (0: none is asked)
        int expected;            // WaitForDecision's answer
        bool cancelRouting;      // "Cancel" while the trips run
        const char* message;
        bool imported, routed;   // what is left in the database
    };
    // The answer is 0 for save, -1 for don't save and 1 for save and run. It is compared only
    // where the importer asks, so the 0 in the last three rows has no meaning. "Cancel reading,
    // then save" shows that Cancel only stops the reading: the records read until then can still
    // be saved.
    const Case cases[] = {
        {"save", 1, false, true, DV_ProcessingDlg::kSaveData, 0, false, "finished", true, false},
        {"cancel reading, then save", 1, true, true, DV_ProcessingDlg::kSaveData, 0, false, "finished", true, false},
        {"don't save", 1, false, true, DV_ProcessingDlg::kDontSave, -1, false, "cancelled", false, false},
        {"save and run", 1, false, true, DV_ProcessingDlg::kSaveAndRun, 1, false, "finished", true, true},
        {"save and run, cancel routing", 1, false, true, DV_ProcessingDlg::kSaveAndRun, 1, true, "cancelled", true,
         false},
        {"importer ended first, save", 5, false, false, DV_ProcessingDlg::kSaveData, 0, false, "finished", true,
         false},
        {"importer ended first, don't save", 5, false, false, DV_ProcessingDlg::kDontSave, 0, false, "cancelled",
         false, false},
        {"cancel before the importer", 1, true, false, 0, 0, false, "cancelled", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from Units");
        // Ends the transaction of the clean-up, so that the rollback at the end of the case cannot
        // bring back units from the case before.
        gDatabase.CommitWork();
        int waits = 0;
        std::string finalMessage;
        bool saveAndRunShownDisabled = false;
        // Called each time the dialog waits for the user. An empty final message means it is
        // asking for the decision; otherwise the import is over and only OK and the log button are
        // left.
        DV_ProcessingDlg::SetWaitScript([&](DV_ProcessingDlg& dialog) {
            ++waits;
            if (!dialog.FinalMessage().empty()) {
                finalMessage = dialog.FinalMessage();
                EXPECT_TRUE(Shown(dialog, DV_ProcessingDlg::kOk));
                EXPECT_TRUE(Shown(dialog, DV_ProcessingDlg::kShowLog));
                for (int id : {DV_ProcessingDlg::kCancel, DV_ProcessingDlg::kSaveData, DV_ProcessingDlg::kDontSave,
                               DV_ProcessingDlg::kSaveAndRun})
                    EXPECT_FALSE(Shown(dialog, id)) << id;
                dialog.Dispatch(DV_ProcessingDlg::kOk);
                return;
            }
            // Cancel gives way to the decision buttons while the decision is asked, and comes back
            // once the routing starts.
            EXPECT_FALSE(Shown(dialog, DV_ProcessingDlg::kCancel));
            // Records that the button is visible but greyed out, which is not the same as hidden.
            // Kinds that can never be run still show it.
            saveAndRunShownDisabled = Shown(dialog, DV_ProcessingDlg::kSaveAndRun) &&
                                      !dialog.Control(DV_ProcessingDlg::kSaveAndRun)->isEnabled();
            dialog.Dispatch(c.press);
        });
        DV_ProcessingDlg dialog(nullptr, "/data/orders.jan.trp", 2, c.kind, true);
        dialog.Create();
        dialog.SetRunAllowed(c.kind == importkind::kMultiStop);
        dialog.UpdateCounts(0, 0, 0.0, 0);
        // The press only sets the outcome of the next UpdateCounts, which returns true so that the
        // importer stops reading.
        if (c.cancelWhileReading) dialog.Dispatch(DV_ProcessingDlg::kCancel);
        Exec("insert into Units (ID, ActiveUnit) values ('IMP', 'Y')");
        EXPECT_EQ(dialog.UpdateCounts(1, 0, -1.0, 1), c.cancelWhileReading);
        if (c.importerAsks) {
            // The answer alone commits nothing on a save; the imported rows stay in the open
            // transaction until CommitImported.
            EXPECT_EQ(dialog.WaitForDecision(), c.expected);
            // The engine commits a saved import once its finishing step is written.
            if (c.expected >= 0) {
                EXPECT_TRUE(dialog.CommitImported());
            }
            // After "Save and Run" the same window serves the routing: the labels now speak of
            // trips, the old counts are blanked and Cancel applies to the routing alone.
            if (c.expected == 1) {
                EXPECT_FALSE(saveAndRunShownDisabled);
                EXPECT_TRUE(Shown(dialog, DV_ProcessingDlg::kCancel));
                EXPECT_FALSE(Shown(dialog, DV_ProcessingDlg::kSaveData));
                EXPECT_EQ(TextOf(dialog, DV_ProcessingDlg::kGoodLabel), "Valid trips");
                EXPECT_EQ(TextOf(dialog, DV_ProcessingDlg::kBadLabel), "Invalid trips");
                EXPECT_EQ(TextOf(dialog, DV_ProcessingDlg::kTotalLabel), "Total distance");
                EXPECT_EQ(TextOf(dialog, DV_ProcessingDlg::kHeading), "Running the trips");
                EXPECT_EQ(TextOf(dialog, DV_ProcessingDlg::kGood), "");
                dialog.SetGauge(0, 1);
                Exec("insert into Units (ID, ActiveUnit) values ('RUN', 'Y')");
                // By now the imported unit is committed. Cancelling here makes StepGauge return
                // true and costs only the 'RUN' unit, hence a "cancelled" message although the
                // import itself stays.
                if (c.cancelRouting) dialog.Dispatch(DV_ProcessingDlg::kCancel);
                EXPECT_EQ(dialog.StepGauge(1), c.cancelRouting);
            }
        } else if (c.press != 0) {
            // Asked at the end, "Save and Run " is there but cannot be chosen.
            dialog.FinishImport("orders.jan");
            EXPECT_TRUE(saveAndRunShownDisabled);
        }
        // Together with the branch above, this calls FinishImport exactly once in each case.
        if (c.importerAsks || c.press == 0) dialog.FinishImport("orders.jan");
        EXPECT_TRUE(dialog.IsFinished());
        // When reading was cancelled before the importer could ask, there is no decision left to
        // make and only the final OK is waited for.
        EXPECT_EQ(waits, c.press == 0 ? 1 : 2) << "the decision (when asked) and the final OK";
        EXPECT_EQ(finalMessage, std::string("Process ") + c.message + ". Report is in orders.jan.LOG file.");
        // Throws away whatever the dialog left uncommitted; without this the counts below would
        // also see rows that were never saved.
        gDatabase.RollbackWork();
        EXPECT_EQ(Units("IMP"), c.imported ? 1 : 0);
        EXPECT_EQ(Units("RUN"), c.routed ? 1 : 0);
    }
}

TEST_P(ImportDecisionTest, SaveAndRunNeedsBothTheKindAndTheRoutingServer) {
    // The columns are run allowed, routing available and the expected state of the button: it is
    // enabled only when both of the others are true.
    const bool cases[][3] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& [runAllowed, routing, enabled] : cases) {
        // Starts as the opposite of what is expected, so the test fails if the dialog never asks.
        bool shownEnabled = !enabled;
        DV_ProcessingDlg::SetWaitScript([&](DV_ProcessingDlg& dialog) {
            if (dialog.FinalMessage().empty()) {
                shownEnabled = !dialog.Control(DV_ProcessingDlg::kSaveAndRun)->isHidden() &&
                               dialog.Control(DV_ProcessingDlg::kSaveAndRun)->isEnabled();
            }
            dialog.Dispatch(dialog.FinalMessage().empty() ? DV_ProcessingDlg::kDontSave : DV_ProcessingDlg::kOk);
        });
        DV_ProcessingDlg dialog(nullptr, "/data/pairs.ods", 1, importkind::kOriginDestination, routing);
        dialog.Create();
        dialog.SetRunAllowed(runAllowed);
        dialog.UpdateCounts(1, 0, 10.0, 1);
        EXPECT_EQ(dialog.WaitForDecision(), -1);
        EXPECT_EQ(shownEnabled, enabled) << "run allowed " << runAllowed << ", routing " << routing;
        dialog.FinishImport("pairs");
    }
}

// Such an import is rolled back before the user is told: the rows it changed are not held from the other clerks
// while the box and the decision wait.
TEST_P(ImportDecisionTest, ATollFileWithABadRecordCanOnlyBeDiscarded) {
    Exec("insert into Units (ID, ActiveUnit) values ('OLD', 'Y')");
    // The old unit must be committed first; only then can it stand for a row that other clerks use
    // and that the import's transaction later holds.
    ASSERT_TRUE(gDatabase.CommitWork());
    std::vector<bool> heldAtBox;
    // Notes, at the moment a box appears, whether another session would find the old unit held. It
    // is optional so that the watch can be ended before the second dialog of this test.
    std::optional<importtest::BoxWatch> watch(std::in_place, [&](const platform::BoxRequest&) {
        heldAtBox.push_back(importtest::HeldForOthers(Database(), "Units", "ID = 'OLD'"));
    });
    // Both flags start at the value that would fail the test, so a script that never runs cannot
    // pass for a good result.
    bool saveEnabled = true;
    bool heldAtDecision = true;
    std::string dontSaveText;
    DV_ProcessingDlg::SetWaitScript([&](DV_ProcessingDlg& dialog) {
        if (!dialog.FinalMessage().empty()) {
            dialog.Dispatch(DV_ProcessingDlg::kOk);
            return;
        }
        saveEnabled = dialog.Control(DV_ProcessingDlg::kSaveData)->isEnabled();
        dontSaveText = TextOf(dialog, DV_ProcessingDlg::kDontSave);
        heldAtDecision = importtest::HeldForOthers(Database(), "Units", "ID = 'OLD'");
        dialog.Dispatch(DV_ProcessingDlg::kDontSave);
    });
    DV_ProcessingDlg dialog(nullptr, "/data/may.nyt", 2, importkind::kNewYorkTolls, true);
    dialog.Create();
    dialog.UpdateCounts(0, 0, 0.0, 0);
    // What the importer wrote: a new row, and a change to one that stood before (the server holds that one).
    Exec("insert into Units (ID, ActiveUnit) values ('IMP', 'Y')");
    Exec("update Units set Driver = 'Imported' where ID = 'OLD'");
    // If the change did not hold the row at this point, finding it free later would prove nothing
    // about the rollback.
    ASSERT_TRUE(importtest::HeldForOthers(Database(), "Units", "ID = 'OLD'")) << "the test's own premise";
    // One good and one bad record: the single bad one is enough to rule out saving the whole file.
    dialog.UpdateCounts(1, 1, -1.0, 2);
    EXPECT_EQ(dialog.WaitForDecision(), -1);
    EXPECT_FALSE(saveEnabled);
    // With nothing left to choose, the "Don't Save" button reads "Close", but it still answers -1.
    EXPECT_EQ(dontSaveText, "Close");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].title, "Import Error");
    EXPECT_EQ(boxes.Shown()[0].text,
              "Please see the log file to fix all reported problems and re-import all the records.");
    // One entry, and it is false: there was exactly one box, and the row was already free when it
    // appeared.
    EXPECT_EQ(heldAtBox, std::vector<bool>{false});
    EXPECT_FALSE(heldAtDecision);
    dialog.FinishImport("may");
    EXPECT_EQ(dialog.FinalMessage(), "Process cancelled. Report is in may.LOG file.");
    EXPECT_EQ(Units("IMP"), 0);
    // The rollback must undo the change to the old unit as well as remove the new one.
    EXPECT_EQ(DBCountRows("Units", "ID = 'OLD' and Driver = 'Imported'"), 0);
    watch.reset();

    // Without a bad record the toll file may be saved as any other.
    boxes.Clear();
    DV_ProcessingDlg::SetWaitScript([&](DV_ProcessingDlg& d) {
        // The flag is still false from the first dialog, so a true value below can only come from
        // this one.
        if (d.FinalMessage().empty()) saveEnabled = d.Control(DV_ProcessingDlg::kSaveData)->isEnabled();
        d.Dispatch(d.FinalMessage().empty() ? DV_ProcessingDlg::kSaveData : DV_ProcessingDlg::kOk);
    });
    DV_ProcessingDlg clean(nullptr, "/data/may.nyt", 1, importkind::kNewYorkTolls, true);
    clean.Create();
    clean.UpdateCounts(1, 0, -1.0, 1);
    EXPECT_EQ(clean.WaitForDecision(), 0);
    EXPECT_TRUE(saveEnabled);
    EXPECT_TRUE(boxes.Shown().empty());
    clean.FinishImport("may");
    EXPECT_EQ(clean.FinalMessage(), "Process finished. Report is in may.LOG file.");
}

// Between the decision and the commit or rollback that carries it out the import holds what it wrote; what it has to
// tell meanwhile (an error of the finishing step or of the routing, a history file that cannot be written, a commit
// the database refused) is shown once the transaction has ended, before the final message, so that no other clerk
// waits on the answer. A change to a unit that stood before stands for what the importer wrote, another for what
// the routing wrote after the decision.
TEST_P(ImportDecisionTest, WhatTheImportTellsAfterTheDecisionIsShownOnceItsTransactionHasEnded) {
    struct Case {
        const char* name;
        int press;
        // Commits are counted in the order of the import: the first keeps the imported rows, the
        // second the routing's. A refusal of the first therefore loses everything and no trip is
        // run, while a refusal of the second loses only the routing.
        int failingCommit;  // 0 none, 1 the import's commit, 2 the commit at the end
        const char* message;
        bool imported, routed;
        std::vector<std::string> told;  // the import's own boxes, in their order
    };
    const std::string refused = "The imported data could not be saved to the database.";
    const Case cases[] = {
        {"save", DV_ProcessingDlg::kSaveData, 0, "finished", true, false, {"finishing"}},
        {"don't save", DV_ProcessingDlg::kDontSave, 0, "cancelled", false, false, {"finishing"}},
        {"save, commit refused", DV_ProcessingDlg::kSaveData, 1, "cancelled", false, false, {"finishing", refused}},
        {"save and run", DV_ProcessingDlg::kSaveAndRun, 0, "finished", true, true, {"finishing", "routing"}},
        {"save and run, last commit refused", DV_ProcessingDlg::kSaveAndRun, 2, "cancelled", true, false,
         {"finishing", "routing", refused}},
    };
    Exec("insert into Units (ID, ActiveUnit) values ('OLD', 'Y')");
    // Unlike in the earlier decision test, the 'RUN' unit exists from the start and is changed by
    // the routing, so that another session can be asked whether it is held.
    Exec("insert into Units (ID, ActiveUnit) values ('RUN', 'Y')");
    ASSERT_TRUE(gDatabase.CommitWork());
    struct Shown {
        std::string text;
        bool held;
    };
    std::vector<Shown> shown;
    const importtest::BoxWatch watch([&](const platform::BoxRequest& box) {
        // Checked while the box is being shown, since afterwards the transaction may have ended
        // anyway. Either unit being held is enough to fail the case.
        shown.push_back({box.text, importtest::HeldForOthers(Database(), "Units", "ID = 'OLD'") ||
                                       importtest::HeldForOthers(Database(), "Units", "ID = 'RUN'")});
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the marks of the previous case and commits, so that 'Imported' and 'Routed' can
        // come only from this one.
        Exec("update Units set Driver = '' where ID in ('OLD', 'RUN')");
        ASSERT_TRUE(gDatabase.CommitWork());
        shown.clear();
        size_t shownBeforeTheEnd = 0;
        DV_ProcessingDlg::SetWaitScript([&](DV_ProcessingDlg& dialog) {
            if (dialog.FinalMessage().empty()) {
                dialog.Dispatch(c.press);
                return;
            }
            // The final message is already set at this wait, so the number of boxes seen so far is
            // the number shown ahead of it.
            shownBeforeTheEnd = shown.size();
            dialog.Dispatch(DV_ProcessingDlg::kOk);
        });
        DV_ProcessingDlg dialog(nullptr, "/data/orders.trp", 1, importkind::kMultiStop, true);
        dialog.Create();
        dialog.SetRunAllowed(true);
        Exec("update Units set Driver = 'Imported' where ID = 'OLD'");
        dialog.UpdateCounts(1, 0, -1.0, 1);
        const int decision = dialog.WaitForDecision();
        // The engine's finishing step (or, after Don't Save, its history line) tells of a failure.
        ShowError("finishing");
        // One commit is made to fail after the given number have gone through: for 1 none are let
        // through, for 2 the import's commit succeeds and the one at the end is refused.
        if (c.failingCommit) DBFailCommits(1, c.failingCommit - 1);
        // The order matters: CommitImported is called for both kinds of save, and the routing
        // starts only if that commit succeeded and running was chosen.
        if (decision >= 0 && dialog.CommitImported() && decision == 1) {
            dialog.SetGauge(0, 1);
            Exec("update Units set Driver = 'Routed' where ID = 'RUN'");
            ShowError("routing");
            dialog.StepGauge(1);
        }
        dialog.FinishImport("orders");
        // Switched off before anything else is committed, or an unused failure would strike the
        // set-up of the next case.
        DBFailCommits(0);
        EXPECT_EQ(dialog.FinalMessage(), std::string("Process ") + c.message + ". Report is in orders.LOG file.");
        std::vector<std::string> told;
        for (const Shown& box : shown) {
            // The refused commit's own database error stands beside the import's message.
            if (box.text.find("injected") == std::string::npos) told.push_back(box.text);
            EXPECT_FALSE(box.held) << "shown while the import's transaction held its rows: " << box.text;
        }
        EXPECT_EQ(told, c.told);
        // A box shown after the final message would make the list longer than the number noted at
        // that wait.
        EXPECT_EQ(shownBeforeTheEnd, shown.size()) << "every box before the final message";
        gDatabase.RollbackWork();
        EXPECT_EQ(DBCountRows("Units", "ID = 'OLD' and Driver = 'Imported'"), c.imported ? 1 : 0);
        EXPECT_EQ(DBCountRows("Units", "ID = 'RUN' and Driver = 'Routed'"), c.routed ? 1 : 0);
    }
}

// The import dialog opened on its own (no main window).
class ImportDialogTest : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }
    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base set-up returns only from the base function, so it has to be checked
        // here before going on without a database.
        if (IsSkipped()) return;
        ImportFormat::ResetSystemDefaults();
    }
    void TearDown() override {
        DV_ProcessingDlg::SetWaitScript({});
        DbTest::TearDown();
    }
    template <typename Script>
    void Open(Script script) {
        platform::ScriptedModals modals;
        modals.OnDialog([&](QDialog& d) {
            // The reference cast throws if another dialog opens instead, so a script never works
            // on the wrong window.
            auto& dialog = dynamic_cast<DV_ImportDlg&>(d);
            script(dialog);
            dialog.Dispatch(DB_DialogCore::kClose);
        });
        ExecuteImportDlg(nullptr, nullptr);
    }
    fs::path Write(const std::string& name, const std::string& bytes) {
        const fs::path path = Database().Folder() / name;
        // Binary mode, so that the carriage returns of a test file reach the importer unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::vector<std::string> Entries(QComboBox* box) {
        std::vector<std::string> entries;
        for (int i = 0; i < box->count(); ++i) entries.push_back(box->itemText(i).toStdString());
        return entries;
    }
};

TEST_P(ImportDialogTest, AFileOfEmptyLinesStartsNoImportAndShowsNoMessage) {
    const fs::path file = Write("blank.trp", "\r\n\r\n\r\n");
    int waits = 0;
    // No progress dialog is expected, but one that did open would be counted and answered, and the
    // test would fail on the count instead of hanging.
    DV_ProcessingDlg::SetWaitScript([&](DV_ProcessingDlg& dialog) {
        ++waits;
        dialog.Dispatch(dialog.FinalMessage().empty() ? DV_ProcessingDlg::kDontSave : DV_ProcessingDlg::kOk);
    });
    Open([&](DV_ImportDlg& dialog) {
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(importkind::kMultiStop);
        dialog.ControlAs<QLineEdit>(DV_ImportDlg::kFile)->setText(QString::fromStdString(file.string()));
        // A failed assertion leaves only this script; Open still closes the dialog afterwards.
        ASSERT_TRUE(dialog.ImportEnabled());
        dialog.Dispatch(DV_ImportDlg::kImport);
        EXPECT_TRUE(dialog.ImportEnabled());
    });
    EXPECT_EQ(waits, 0) << "no progress dialog";
    // The report would lie beside the data file under the same base name: "blank.trp" gives
    // "blank.log".
    EXPECT_FALSE(fs::exists(Database().Folder() / "blank.log")) << "no importer ran";
    // The first box is read only when the check fails, so the empty list of a passing test is
    // never accessed.
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

TEST_P(ImportDialogTest, AMissingFileIsReportedBeforeTheUnplacedFields) {
    Open([&](DV_ImportDlg& dialog) {
        dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds)->setCurrentIndex(importkind::kMultiStop);
        dialog.ControlAs<QLineEdit>(DV_ImportDlg::kFile)->setText("/nowhere/trips.trp");
        for (int position : {2, 3}) {
            ImpField& field = dialog.Format()->Fields[static_cast<size_t>(position)];
            // All three values are cleared so that the fields are unplaced in either layout. Field
            // 3 is the one a multi-stop import cannot do without.
            field.StartColumn = field.FieldLength = field.ColumnNumber = 0;
        }
        dialog.Dispatch(DV_ImportDlg::kImport);
        // Cleared before Open closes the dialog, so that the format edited here does not count as
        // modified at that point; the test allows for exactly two boxes.
        dialog.Format()->Modified = false;
    });
    // One press of Import reports both problems: the missing file does not keep the fields from
    // being checked.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_NE(boxes.Shown()[0].text.find("File: '/nowhere/trips.trp' does not exist!!"), std::string::npos);
    EXPECT_EQ(boxes.Shown()[1].title, "Import Data");
    EXPECT_EQ(boxes.Shown()[1].text,
              "Please make sure that all of the required import fields are specified in Advanced Importing Settings!");
    EXPECT_EQ(boxes.Shown()[1].icon, platform::BoxIcon::Warning);
}

TEST_P(ImportDialogTest, SwitchingTheKindTakesItsFirstFormatAndForgetsTheOptions) {
    // Copies the default multi-stop format under a name that is listed before "Default", so that
    // the first format and the default one can be told apart.
    Exec("insert into ImportFormats (ID, DescriptionID, ColumnName, FieldOrder, StartColumn, FieldLength, "
         "FormatString, ColumnNumber) select 'Alpha', DescriptionID, ColumnName, FieldOrder, StartColumn, "
         "FieldLength, FormatString, ColumnNumber from ImportFormats where DescriptionID = 'TRP' and ID = 'Default'");
    gDatabase.CommitWork();
    Open([&](DV_ImportDlg& dialog) {
        auto* kinds = dialog.ControlAs<QComboBox>(DV_ImportDlg::kKinds);
        auto* formats = dialog.ControlAs<QComboBox>(DV_ImportDlg::kFormats);
        auto* file = dialog.ControlAs<QLineEdit>(DV_ImportDlg::kFile);
        EXPECT_EQ(Entries(kinds), (std::vector<std::string>{"Origin/Destination pairs", "Multi-stop trips",
                                                             "State mileage batch files", "Custom mileage files",
                                                             "Fuel purchases", "Units and equipment",
                                                             "New York toll records", "Trailers"}));
        EXPECT_EQ(dialog.Kind(), 0);
        kinds->setCurrentIndex(importkind::kMultiStop);
        EXPECT_EQ(Entries(formats), (std::vector<std::string>{"Alpha", "Default"}));
        EXPECT_EQ(dialog.Format()->ID(), "Alpha");
        const char routeType = dialog.Format()->RouteType;
        // Picks a route type that differs from the default whatever the default is, so that a
        // later match proves the option was reset.
        dialog.Format()->RouteType = routeType == 'S' ? 'P' : 'S';
        dialog.Format()->SameUnitOneTrip = false;
        // Another format of the same kind starts from the default options too.
        formats->setCurrentIndex(1);
        EXPECT_EQ(dialog.Format()->ID(), "Default");
        EXPECT_EQ(dialog.Format()->RouteType, routeType);
        dialog.Format()->SameUnitOneTrip = false;
        // Leaves the kind and comes back with the second format selected and its options changed;
        // the return must land on index 0 with the defaults, not on what was left.
        kinds->setCurrentIndex(importkind::kFuelPurchases);
        EXPECT_EQ(dialog.Format()->Kind(), importkind::kFuelPurchases);
        kinds->setCurrentIndex(importkind::kMultiStop);
        EXPECT_EQ(formats->currentIndex(), 0);
        EXPECT_EQ(dialog.Format()->ID(), "Alpha");
        EXPECT_EQ(dialog.Format()->RouteType, routeType);
        EXPECT_TRUE(dialog.Format()->SameUnitOneTrip);
        // A ".csv" file is read comma-separated by every kind but state mileage, whose switch empties the field.
        file->setText("/data/trips.csv");
        kinds->setCurrentIndex(importkind::kOriginDestination);
        EXPECT_TRUE(dialog.Format()->CommaSeparated);
        kinds->setCurrentIndex(importkind::kStateMileage);
        EXPECT_EQ(file->text().toStdString(), "");
        EXPECT_FALSE(dialog.Format()->CommaSeparated);
        // Follows from the emptied file name: without a file there is nothing to import.
        EXPECT_FALSE(dialog.ImportEnabled());
    });
}

// Tests written with TEST_P run only for the parameters their suite is instantiated with, here the
// database engines. A new fixture of this sort needs its own line, while the plain TEST and TEST_F
// cases above need none.
DERVANE_DB_TEST_SUITE(ImportDecisionTest);
DERVANE_DB_TEST_SUITE(ImportDialogTest);

} // namespace
