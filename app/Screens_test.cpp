// The running program on the screens clerks have: an old 1280x720 laptop with the desktop font made larger for
// tired eyes (16 points), beside a 4K screen at 200%. Every dialog the main window reaches fits the laptop's screen
// with its texts whole and its controls inside it; at the font the layouts were drawn for nothing changes; the
// tool bar's icons and the pictures of the about box and splash window are sharp at 200%; the long-work pop-up
// shows its text whole. The screens come from testing/laptop-and-4k.json (the offscreen platform's screens).
#include "app/quarter/QuarterProgram.h"
#include "foundation/db/DB_General.h"
#include "foundation/db/DB_Query.h"
#include "foundation/ui/StatusPopup.h"
#include "foundation/ui/TPropertyDialog.h"
#include "import/DV_ImportDlg.h"
#include "platform/window/DialogLayouts.h"
#include "platform/window/QtMessageBoxes.h"
#include "refdata/DV_EqpInfoDlg.h"
#include "refdata/DV_TrailInfoDlg.h"
#include "refdata/dbmaint/DV_DbMaintenanceDlg.h"
#include "refdata/dbmaint/DV_DbMaintenancePages.h"
#include "refdata/dbmaint/MaintSql.h"
#include "refdata/RefDataHelpers.h"
#include "platform/window/Dialog.h"
#include "platform/window/DialogScale.h"
#include "platform/window/ModalScript.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_Pictures.h"
#include "shell/DV_TripSheetBody.h"
#include "shell/DV_TripSheetLayout.h"
#include "shell/MainWinMDIChild.h"
#include "platform/spreadsheet/Book.h"
#include "platform/spreadsheet/SheetView.h"
#include "shell/MainWinMDIClient.h"
#include "shell/testing/WindowTesting.h"
#include "testsupport/TestDatabase.h"

#include <QAbstractButton>
#include <QAction>
#include <QFrame>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMdiArea>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::Engine;

namespace {

// The application's font at this point size while it lives (0: the font the layouts were drawn for).
class DesktopFont {
public:
    explicit DesktopFont(int points) : saved_(QApplication::font()) {
        if (points) {
            QFont font = saved_;
            font.setPointSize(points);
            QApplication::setFont(font);
        }
    }
    ~DesktopFont() { QApplication::setFont(saved_); }

private:
    QFont saved_;
};

// What a clerk would see as wrong in the dialog as it is shown: larger than the screen's free area, a text cut, a
// control outside its dialog or outside the page of a property sheet that holds it.
std::vector<std::string> Faults(QDialog& dialog) {
    std::vector<std::string> faults;
    const QRect area = dialog.screen()->availableGeometry();
    if (!area.contains(dialog.frameGeometry()))
        faults.push_back("larger than the screen or off it");
    for (const std::string& cut : shelltest::CutOffTexts(dialog))
        faults.push_back("cut: " + cut);
    QList<QDialog*> holders = dialog.findChildren<QDialog*>();
    holders.prepend(&dialog);
    for (QDialog* holder : holders) {
        if (!holder->isVisibleTo(&dialog) && holder != &dialog)
            continue;
        for (QWidget* control : holder->findChildren<QWidget*>()) {
            if (!control->isVisibleTo(holder) || !control->objectName().startsWith(QLatin1String("id")))
                continue;
            if (!holder->rect().contains(QRect(control->mapTo(holder, QPoint(0, 0)), control->size())))
                faults.push_back(control->objectName().toStdString() + " outside " +
                                 (holder == &dialog ? "the dialog" : "its page"));
        }
    }
    return faults;
}

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application::Ensure();
        database_ = std::make_unique<testsupport::TestDatabase>(Engine::SQLite);
        ASSERT_TRUE(database_->Ready()) << database_->Problem();
        folder_ = fs::temp_directory_path() / ("dervane-screens-" + std::to_string(getpid()));
        quarter::WriteSettings(folder_, database_->SettingsKeys(), false);
    }
    void TearDown() override {
        program_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // The program on the laptop's screen, as its main window first opens there, with a unit and a trip.
    void Start() {
        program_ = std::make_unique<quarter::Program>(folder_);
        ASSERT_TRUE(program_->Ok()) << program_->Problem();
        program_->Window().resize(1000, 680);
        program_->Window().move(0, 0);
        program_->Window().show();
        if (started_++)
            return;
        for (const char* sql :
             {"insert into Units (ID, FuelType, ActiveUnit) values ('T1', 'Diesel', 'Y')",
              "insert into Trips (Number, UnitID, StartDate, EndDate) values ('1', 'T1', '2026-04-05 08:00:00', "
              "'2026-04-06 18:00:00')"}) {
            DB_Query q;
            q.SetStatement(sql);
            ASSERT_TRUE(q.RunStatement()) << sql;
        }
        gDatabase.CommitWork();
    }

    // Opens every dialog the main window's menus and the trip sheet's menu reach, each page of a property sheet in
    // turn, and gives each to `check` under its menu entry's name before it is cancelled.
    void EveryDialog(const std::function<void(QDialog&, const std::string&)>& check) {
        quarter::Program& program = *program_;
        const auto inspect = [&](const std::string& name) {
            return [&check, name](QDialog& dialog) {
                QApplication::processEvents();
                if (auto* sheet = dynamic_cast<TPropertyDialog*>(&dialog)) {
                    for (int page = 0; page < sheet->PageCount(); ++page) {
                        sheet->SelectPage(page);
                        QApplication::processEvents();
                        check(dialog, name + ", page " + std::to_string(page + 1));
                    }
                } else {
                    check(dialog, name);
                }
            };
        };
        for (const auto& [menu, entry] : quarter::DialogMenuEntries()) {
            if (entry == "&Import Data...") {
                continue; // below, with its advanced settings
            }
            platform::ScriptedModals modals;
            modals.OnDialog(inspect(entry));
            EXPECT_TRUE(program.ChooseMenu(menu, entry)) << entry;
            EXPECT_EQ(modals.Asked().size(), 1u) << entry;
            program.CloseAll();
        }
        {
            // The import dialog, and its advanced settings opened from it.
            platform::ScriptedModals modals;
            modals.OnDialog([&](QDialog& dialog) {
                inspect("&Import Data...")(dialog);
                dynamic_cast<platform::Dialog&>(dialog).Dispatch(DV_ImportDlg::kAdvanced);
            });
            modals.OnDialog(inspect("Advanced Settings..."));
            EXPECT_TRUE(program.ChooseMenu("&Tools", "&Import Data..."));
            EXPECT_EQ(modals.Asked().size(), 2u);
        }
        // The trip sheet's own dialogs.
        ASSERT_TRUE(program.ChooseMenu("&Edit", "&Trip Sheets..."));
        for (const std::string entry : {"N&ew Trip", "Trip ID&s", "&Trip Details", "&Change Trip ID..."}) {
            platform::ScriptedModals modals;
            modals.OnDialog(inspect(entry));
            program.Client().Area()->setActiveSubWindow(program.Client().TripSheetChildren().front());
            EXPECT_TRUE(program.ChooseMenu("&Trip", entry)) << entry;
            EXPECT_GE(modals.Asked().size(), 1u) << entry;
        }
        program.CloseAll();
    }

    std::unique_ptr<testsupport::TestDatabase> database_;
    fs::path folder_;
    std::unique_ptr<quarter::Program> program_;
    int started_ = 0;
};

TEST_F(ScreensTest, EveryDialogFitsTheLaptopWithTheDesktopFontMadeLarger) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1280, 720));
    {
        // At the font the layouts were drawn for, every dialog is as drawn.
        DesktopFont drawn(0);
        Start();
        int dialogs = 0;
        EveryDialog([&](QDialog& dialog, const std::string& name) {
            ++dialogs;
            EXPECT_EQ(platform::LayoutScaleOf(&dialog), (platform::LayoutScale{1, 1, 1})) << name;
            EXPECT_EQ(Faults(dialog), std::vector<std::string>{}) << name;
        });
        EXPECT_EQ(dialogs, 38) << "the dialogs and pages opened";
        program_.reset();
    }
    for (int points : {12, 16}) {
        SCOPED_TRACE(std::to_string(points) + " points");
        DesktopFont larger(points);
        Start();
        int grown = 0;
        EveryDialog([&](QDialog& dialog, const std::string& name) {
            if (platform::LayoutScaleOf(&dialog).x > 1.2)
                ++grown;
            EXPECT_EQ(Faults(dialog), std::vector<std::string>{}) << name;
        });
        EXPECT_EQ(grown, 37) << "all but the about box, a picture of its own size";
        program_.reset();
    }
}

// The clerk made the main window smaller and put it in the laptop's lower right corner: every dialog, grown with a
// 16-point desktop font, some to about the screen's height, still opens with its whole window (title bar, frame and
// buttons) inside the screen's free area, as near its owner's middle as that allows.
TEST_F(ScreensTest, EveryDialogStaysOnTheLaptopOverAMainWindowInItsCorner) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    DesktopFont larger(16);
    Start();
    program_->Window().resize(700, 400);
    program_->Window().move(area.right() + 1 - program_->Window().frameGeometry().width(),
                            area.bottom() + 1 - program_->Window().frameGeometry().height());
    QApplication::processEvents();
    ASSERT_TRUE(area.contains(program_->Window().frameGeometry()));
    int tall = 0;
    EveryDialog([&](QDialog& dialog, const std::string& name) {
        if (dialog.frameGeometry().height() > area.height() * 3 / 4)
            ++tall;
        EXPECT_EQ(Faults(dialog), std::vector<std::string>{}) << name;
    });
    EXPECT_GT(tall, 0) << "no dialog grew to most of the screen's height";
    program_.reset();
}

// The unit and trailer lists show their columns under the headings above them, at the drawn font and where the
// layout grew with the font (the stops set in the layout's units).
TEST_F(ScreensTest, ListColumnsStandUnderTheirHeadings) {
    for (int points : {0, 16}) {
        SCOPED_TRACE(points);
        DesktopFont font(points);
        Start();
        for (const auto& [entry, listId] : std::vector<std::pair<std::string, int>>{
                 {"&Equipment Information...", DV_EqpInfoDlg::kUnitList},
                 {"T&railer Information...", DV_TrailInfoDlg::kTrailerList}}) {
            platform::ScriptedModals modals;
            modals.OnDialog([&, entry = entry, listId = listId](QDialog& dialog) {
                auto* list = dynamic_cast<QListWidget*>(platform::FindControl(&dialog, listId));
                ASSERT_NE(list, nullptr) << entry;
                const std::vector<int> stops = refdata::TabStops(list);
                ASSERT_EQ(stops.size(), 2u) << entry;
                // A cell's text starts 4 pixels inside its stop, within the list's frame.
                const int text = list->mapTo(&dialog, QPoint(0, 0)).x() + list->frameWidth() + 4;
                for (int i = 0; i < 2; ++i) {
                    auto* heading = dialog.findChild<QLabel*>(QStringLiteral("label%1").arg(i + 1));
                    ASSERT_NE(heading, nullptr);
                    EXPECT_NEAR(text + stops[i], heading->mapTo(&dialog, QPoint(0, 0)).x(), 3)
                        << entry << " " << heading->text().toStdString();
                }
            });
            EXPECT_TRUE(program_->ChooseMenu("&Edit", entry));
        }
        program_.reset();
    }
}

// Typing into a cell of the trip sheet: the typing stands whole in the cell's row, in the desktop's font where it
// fits the row, in the cell's own font where the desktop's font was made larger than the row.
TEST_F(ScreensTest, TypingIntoACellIsNotCutWithALargerDesktopFont) {
    for (int points : {0, 16}) {
        SCOPED_TRACE(points);
        DesktopFont font(points);
        Start();
        ASSERT_TRUE(program_->ChooseMenu("&Edit", "&Trip Sheets..."));
        DV_TripSheetBody& legs = *program_->Client().TripSheetChildren().front()->GetTripSheetLayout()->GetLegsPane();
        const int row = legs.GetHeaderRow() + 1;
        const int col = legs.GetJurisdictionColumn();
        legs.GetBook()->SetSelection(row, col, row, col);
        legs.GetBook()->SetActiveCell(row, col);
        const QString typed = QStringLiteral("NY");
        ASSERT_TRUE(legs.View()->StartEdit(&typed));
        auto* editor = legs.View()->findChild<QLineEdit*>("cellEditor");
        ASSERT_NE(editor, nullptr);
        EXPECT_LE(QFontMetrics(editor->font()).height(), editor->height());
        EXPECT_EQ(editor->height(), legs.View()->CellRect(row, col).height());
        if (!points) {
            EXPECT_EQ(editor->font(), QApplication::font()) << "the desktop's font, as before";
        }
        legs.View()->CancelEdit();
        program_.reset();
    }
}

TEST_F(ScreensTest, TheToolBarAndThePicturesAreSharpAt200Percent) {
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
    Start();
    int buttons = 0;
    for (QToolBar* bar : program_->Window().findChildren<QToolBar*>())
        for (QAction* action : bar->actions()) {
            if (action->isSeparator() || action->icon().isNull())
                continue;
            ++buttons;
            EXPECT_TRUE(action->icon().availableSizes().contains(QSize(48, 48))) << action->text().toStdString();
        }
    EXPECT_GE(buttons, 15);

    for (const QPixmap& picture : {DV_Pictures::About("16.3"), DV_Pictures::Splash("16.3")}) {
        EXPECT_EQ(picture.devicePixelRatio(), 2.0);
        EXPECT_EQ(picture.size(), picture.deviceIndependentSize().toSize() * 2);
    }
    EXPECT_EQ(DV_Pictures::About("16.3").deviceIndependentSize(), QSizeF(390, 132));
}

TEST_F(ScreensTest, TheLongWorkPopUpShowsItsTextWhole) {
    for (int points : {0, 16}) {
        SCOPED_TRACE(points);
        DesktopFont font(points);
        StatusPopup popup(100, 100, std::string("Process finished. Report is in 2026-04-fleet-card-purchases.LOG file."));
        auto* label = popup.Window()->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        const QFontMetrics metrics(label->font());
        const QStringList lines = label->text().split('\n');
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width());
        EXPECT_LE(int(lines.size()) * metrics.height(), label->contentsRect().height());
        EXPECT_GE(popup.Window()->width(), 400);
        EXPECT_GE(popup.Window()->height(), 70);
    }
    {
        StatusPopup popup(100, 100, std::string("Trip saved"));
        EXPECT_EQ(popup.Window()->size(), QSize(400, 70)) << "a short text in the drawn font: the pop-up's own size";
    }
}

// Validate's list of problems (twenty lines and more) with the desktop font made larger: the box stays on the
// laptop's screen with its OK button in reach, the list whole in it.
TEST_F(ScreensTest, ALongListOfProblemsStaysOnTheLaptopsScreen) {
    DesktopFont larger(16);
    Start();
    // Legs of missing trips, written past the engine's own check.
    ASSERT_FALSE(dbmaint::Exec("pragma foreign_keys = off").IsError());
    for (int i = 0; i < 25; ++i) {
        DB_Query q;
        q.SetStatement("insert into TripLegs (TripNumber, LegSequence) values ('GONE" + std::to_string(i) + "', 1)");
        ASSERT_TRUE(q.RunStatement());
    }
    ASSERT_TRUE(gDatabase.CommitWork());
    ASSERT_FALSE(dbmaint::Exec("pragma foreign_keys = on").IsError());

    // The real box, in place of the program's scripted answers, while the test lives.
    struct RealBoxes {
        platform::BoxHandler scripted = platform::SetMessageBoxHandler(platform::ShowQtMessageBox);
        ~RealBoxes() { platform::SetMessageBoxHandler(std::move(scripted)); }
    } realBoxes;
    bool seen = false;
    platform::ScriptedModals modals;
    modals.OnDialog([&](QDialog& dialog) {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            EXPECT_GE(box->text().count('\n'), 21) << box->text().toStdString();
            EXPECT_TRUE(box->screen()->availableGeometry().contains(box->frameGeometry()));
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(box->rect().contains(QRect(ok->mapTo(box, QPoint(0, 0)), ok->size())));
            ok->click();
        });
        dynamic_cast<DV_DbMaintenanceDlg&>(dialog).MaintenancePage()->Dispatch(DV_DbMntnnceTab1Dlg::kValidate);
    });
    EXPECT_TRUE(program_->ChooseMenu("&Tools", "&Database Maintenance..."));
    EXPECT_TRUE(seen);
}

} // namespace
