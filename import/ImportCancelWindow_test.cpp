// Cancels of an import from the running program's main window, on both engines: a toll import whose month is not
// given ends as cancelled with nothing changed; a cancel while a file is read, then Save Data, keeps what a file
// ending at that line would have; while a file is read only the progress dialog takes input, and a second Cancel
// is as one; and the progress dialog's counts, gauge and close box.
#include "import/ImportWindowFixture.h"

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "foundation/db/DB_General.h"
#include "import/DV_Import.h"
#include "import/DV_ProcessingDlg.h"
#include "import/ImportTestSupport.h"
#include "platform/window/Application.h"

namespace fs = std::filesystem;

namespace {
using namespace importwindow;

class ImportCancelWindowTest : public ImportWindowTest {
protected:
    // Every trip gone, so that the next import starts from an empty database.
    void DeleteTrips() {
        Exec("delete from TripLegs");
        Exec("delete from TripStops");
        Exec("delete from Trips");
        gDatabase.CommitWork();
    }
};

TEST_P(ImportCancelWindowTest, ACancelledTollMonthEndsAsCancelledWithoutAChangeAndTheNextImportRuns) {
    Exec("insert into Units (ID, ActiveUnit) values ('101', 'Y')");
    Exec("insert into Units (ID, ActiveUnit) values ('102', 'Y')");
    gDatabase.CommitWork();
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(ShippedSample(Database().Folder(), "sample.sta"), false, 2);
    Exec("update Trips set StartDate = '2026-05-11 08:00:00' where Number = '3001'");
    gDatabase.CommitWork();
    const fs::path tolls = ShippedSample(Database().Folder(), "sample.nyt");
    const std::string before = Snapshot();
    const std::string history = ReadFile(Database().Folder() / "DERVAPPIM.TXT");

    // The month is not given: nothing is read, nothing is offered to save, and the end says so.
    decisions_ = Decisions{};
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(tolls, false, 6, [](QDialog& d) { dynamic_cast<GetMonthYearDlg&>(d).Dispatch(platform::IDCANCEL); });
    EXPECT_EQ(decisions_.finalMessage, "Process cancelled. Report is in sample.LOG file.");
    EXPECT_EQ(decisions_.waits, 1) << "only the final OK is awaited";
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ReadFile(Database().Folder() / "DERVAPPIM.TXT"), history);

    // The next import of the same file, with its month, runs as usual.
    decisions_ = Decisions{};
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(tolls, false, 6, [](QDialog& d) {
        auto& dialog = dynamic_cast<GetMonthYearDlg&>(d);
        dialog.ControlAs<QComboBox>(GetMonthYearDlg::kMonth)->setCurrentIndex(4);
        dialog.ControlAs<QLineEdit>(GetMonthYearDlg::kYear)->setText("2026");
        dialog.Dispatch(platform::IDOK);
    });
    EXPECT_EQ(decisions_.finalMessage, "Process finished. Report is in sample.LOG file.");
    EXPECT_NE(Snapshot(), before);
}

// "Cancel" on the progress dialog as soon as its counts show `lines` lines read.
class CancelAfterLines {
public:
    explicit CancelAfterLines(long lines) {
        QObject::connect(&timer_, &QTimer::timeout, [this, lines] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* progress = dynamic_cast<DV_ProcessingDlg*>(window);
                if (!progress || !progress->isVisible()) continue;
                const auto count = [&](int id) {
                    return progress->ControlAs<QLineEdit>(id)->text().toLong();
                };
                if (count(DV_ProcessingDlg::kGood) + count(DV_ProcessingDlg::kBad) >= lines) {
                    progress->Dispatch(DV_ProcessingDlg::kCancel);
                    timer_.stop();
                }
            }
        });
        timer_.start(0);
    }

private:
    QTimer timer_;
};

TEST_P(ImportCancelWindowTest, CancelWhileReadingThenSaveKeepsWhatAFileEndingThereWouldHave) {
    Exec("insert into Units (ID, ActiveUnit) values ('101', 'Y')");
    Exec("insert into Units (ID, ActiveUnit) values ('102', 'Y')");
    gDatabase.CommitWork();
    struct Case {
        const char* sample;
        int kind;
        long lines;  // read before "Cancel": the middle of a trip
    };
    // The trips, stops and legs, with the moment of the import (stamped on each row) taken out: its hour is written
    // in two places, so a space pads the hours before ten.
    const auto trips = [] {
        const std::regex today(QDate::currentDate().toString("yyyy-MM-dd").toStdString() + " +[0-9:]+ [ap]m");
        std::string rows;
        std::istringstream all(Snapshot());
        for (std::string line; std::getline(all, line);) {
            if (line.starts_with("Default|") || line.starts_with("Reduced GPS|")) continue;
            rows += std::regex_replace(line, today, "today") + "\n";
        }
        return rows;
    };
    for (const Case& c : {Case{"sample.trp", 1, 5}, Case{"sample.sta", 2, 4}, Case{"sample.mil", 3, 2},
                          Case{"sample.fp", 4, 3}}) {
        SCOPED_TRACE(c.sample);
        const fs::path whole = ShippedSample(Database().Folder(), c.sample);
        std::vector<std::string> head;
        {
            std::ifstream in(whole);
            std::string line;
            while (static_cast<long>(head.size()) < c.lines && std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                head.push_back(line);
            }
        }
        const fs::path cut = WriteFile(std::string("head") + fs::path(c.sample).extension().string(), head);
        decisions_ = Decisions{};
        decisions_.decision = DV_ProcessingDlg::kSaveData;
        ImportThroughTheMenu(cut, false, c.kind);
        const std::string ended = trips();
        ASSERT_NE(ended.find(head.front().substr(0, 4)), std::string::npos) << ended;
        DeleteTrips();

        decisions_ = Decisions{};
        decisions_.decision = DV_ProcessingDlg::kSaveData;
        {
            CancelAfterLines cancel(c.lines);
            ImportThroughTheMenu(whole, false, c.kind);
        }
        EXPECT_EQ(decisions_.finalMessage, "Process finished. Report is in sample.LOG file.");
        EXPECT_EQ(trips(), ended);
        DeleteTrips();
    }
}

// While a file is read, the progress dialog is the only window that takes input: the main window (its menus, the
// Import command among them) and the import dialog are disabled until the import has ended. "Cancel" pressed twice
// ends the reading as once does.
TEST_P(ImportCancelWindowTest, WhileAFileIsReadOnlyTheProgressDialogTakesInputAndCancelTwiceIsCancelOnce) {
    Exec("insert into Units (ID, ActiveUnit) values ('101', 'Y')");
    Exec("insert into Units (ID, ActiveUnit) values ('102', 'Y')");
    gDatabase.CommitWork();
    const fs::path whole = ShippedSample(Database().Folder(), "sample.trp");
    struct Seen {
        bool looked = false, mainWindow = true, importDialog = true, progress = false;
    } seen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* progress = dynamic_cast<DV_ProcessingDlg*>(window);
            if (!progress || !progress->isVisible() || progress->ControlAs<QLineEdit>(DV_ProcessingDlg::kGood)->text().toLong() < 2)
                continue;
            seen = {true, Window().isEnabled(), progress->parentWidget()->isEnabled(), progress->isEnabled()};
            progress->Dispatch(DV_ProcessingDlg::kCancel);
            progress->Dispatch(DV_ProcessingDlg::kCancel);
            timer.stop();
        }
    });
    timer.start(0);
    decisions_ = Decisions{};
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(whole, false, 1);
    ASSERT_TRUE(seen.looked);
    EXPECT_FALSE(seen.mainWindow);
    EXPECT_FALSE(seen.importDialog);
    EXPECT_TRUE(seen.progress);
    // Saved as read up to the cancel: fewer trips than the whole file holds, and the program works on.
    EXPECT_EQ(decisions_.finalMessage, "Process finished. Report is in sample.LOG file.");
    const long cancelled = Count("Trips");
    EXPECT_GT(cancelled, 0);
    DeleteTrips();
    decisions_ = Decisions{};
    decisions_.decision = DV_ProcessingDlg::kSaveData;
    ImportThroughTheMenu(whole, false, 1);
    EXPECT_LT(cancelled, Count("Trips"));
}

TEST(ImportProgressDialog, CountsGaugeAndCloseBox) {
    platform::Application::Ensure();
    DV_ProcessingDlg dialog(nullptr, "/data/orders.jan.trp", 3, 1, false);
    dialog.Create();
    const auto text = [&](int id) {
        if (auto* edit = dialog.ControlAs<QLineEdit>(id)) return edit->text().toStdString();
        if (auto* label = dialog.ControlAs<QLabel>(id)) return label->text().toStdString();
        return std::string("?");
    };
    EXPECT_FALSE(dialog.UpdateCounts(1, 0, 0.0, 1));
    EXPECT_EQ(dialog.GaugePercent(), 33);
    EXPECT_EQ(text(DV_ProcessingDlg::kGood), "1");
    EXPECT_EQ(text(DV_ProcessingDlg::kTotal), "0.0");
    EXPECT_EQ(text(DV_ProcessingDlg::kTotalLabel), "Total distance");
    dialog.ShowFuelLabel(true);
    EXPECT_EQ(text(DV_ProcessingDlg::kTotalLabel), "Total fuel");
    EXPECT_FALSE(dialog.UpdateCounts(2, 1, -1.0, 3));
    EXPECT_EQ(dialog.GaugePercent(), 100);
    EXPECT_EQ(text(DV_ProcessingDlg::kBad), "1");
    EXPECT_EQ(text(DV_ProcessingDlg::kTotal), "");
    EXPECT_EQ(text(DV_ProcessingDlg::kTotalLabel), "");
    // Cancel is only a flag, answered by the next count; the close box does nothing before the end.
    dialog.Dispatch(DV_ProcessingDlg::kCancel);
    EXPECT_TRUE(dialog.UpdateCounts(2, 1, -1.0, 3));
    dialog.show();
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.LogPath(), "/data/orders.jan.log");
    EXPECT_EQ(ImportReportPath("/data/run.2/may"), "/data/run.2/may.log");
    EXPECT_EQ(ImportBaseName("/old.data/trips.trp"), "trips");
}

DERVANE_DB_TEST_SUITE(ImportCancelWindowTest);

} // namespace
