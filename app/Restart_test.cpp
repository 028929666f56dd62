// What the program keeps in its settings file from one run to the next: the real main window, offscreen, is
// started on a settings file of the test's own folder, the clerk changes a setting from the menus, the window is
// closed as the user closes it, and a new start on the same file shows what the first one left. The hand-edited,
// truncated or nonsense file meets the defaults, and what else the file holds stays as it was written.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"
#include "refdata/DV_ManualMPGDlg.h"
#include "refdata/RefDataCommands.h"
#include "refdata/RefDataTestSupport.h"
#include "shell/DV_Application.h"
#include "shell/DV_IniFile.h"
#include "shell/DV_IniSearch.h"
#include "shell/DV_MainWindow.h"
#include "shell/DV_QtAppWindows.h"
#include "shell/testing/ShellTestSupport.h"

namespace {

using refdata::test::ChooseMenu;
using refdata::test::Type;

// The program's windows with the reference-data commands, on a clock that never makes the test wait for the
// splash; `user` runs once the message loop runs and ends by closing the main window.
class ProgramWindows : public DV_QtAppWindows {
public:
    ProgramWindows() : DV_QtAppWindows("16.3") { AddCommandModule(RefDataCommandModule()); }
    void Wait(Clock::duration) override {}
    int RunMessageLoop(const std::function<bool()>& canClose) override
    {
        if (user) {
            QTimer::singleShot(0, user);
        }
        return DV_QtAppWindows::RunMessageLoop(canClose);
    }
    std::function<void()> user;
};

// What a run saw of the settings it started with.
struct Seen {
    bool started = false;
    bool contiguousChecked = false; // the menu entry's check mark
    ManualMPGSettings mpg;          // the application's values
    std::string shownYes, shownLower, shownUpper, shownManual; // the manual MPG dialog as it opened
};

class RestartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }

    std::string Settings() const { return folder_.File("dervapp.ini"); }
    void WriteSettings(const std::string& tail)
    {
        folder_.Write("dervapp.ini", "; the clerk's own note\n[DataBase]\nName=" + folder_.Write("d.db", "") +
                                         "\n[Tax Forms]\nPath=f\n[Trip Sheets]\nPath=s\n" + tail);
    }

    // One start of the program on the settings file: `act` runs on the running program, then the main window is
    // closed from File > Exit. Answers what the run saw at its start.
    Seen Run(const std::function<void(DV_MainWindow&, platform::ScriptedModals&)>& act = {})
    {
        Seen seen;
        platform::ScriptedModals modals;
        ProgramWindows windows;
        shelltest::FakeDatabase database;
        DV_IniSearch search;
        search.currentFolder = folder_.Path();
        DV_AppServices services;
        services.database = &database;
        services.windows = &windows;
        services.programFolder = folder_.Path();
        services.programVersion = "16.3";
        windows.user = [&] {
            DV_MainWindow& window = *windows.MainWindow();
            seen.started = true;
            seen.contiguousChecked = EntryChecked(window, "&Tools", "Check for &contiguous states");
            seen.mpg = DV_Application::Instance()->Settings().manualMPG;
            modals.OnDialog([&](QDialog& d) {
                auto& dialog = dynamic_cast<DV_ManualMPGDlg&>(d);
                seen.shownYes = dialog.ControlAs<QRadioButton>(DV_ManualMPGDlg::kYes)->isChecked() ? "Yes" : "No";
                seen.shownLower = dialog.ControlAs<QLineEdit>(DV_ManualMPGDlg::kLower)->text().toStdString();
                seen.shownUpper = dialog.ControlAs<QLineEdit>(DV_ManualMPGDlg::kUpper)->text().toStdString();
                seen.shownManual = dialog.ControlAs<QLineEdit>(DV_ManualMPGDlg::kManual)->text().toStdString();
                dialog.Dispatch(platform::IDOK);
            });
            EXPECT_TRUE(ChooseMenu(window, "&Edit", "&Manual MPG..."));
            if (act) {
                act(window, modals);
            }
            EXPECT_TRUE(ChooseMenu(window, "&File", "E&xit..."));
        };
        EXPECT_EQ(DV_RunProgram(search, services, [] { return false; }), 0);
        EXPECT_TRUE(boxes_.Shown().empty()) << boxes_.Shown().front().text;
        return seen;
    }

    static bool EntryChecked(DV_MainWindow& window, const std::string& menu, const std::string& entry)
    {
        for (QAction* top : window.menuBar()->actions()) {
            if (top->text().toStdString() == menu && top->menu()) {
                emit top->menu()->aboutToShow();
                for (QAction* action : top->menu()->actions()) {
                    if (action->text().section('\t', 0, 0).toStdString() == entry) {
                        return action->isChecked();
                    }
                }
            }
        }
        ADD_FAILURE() << "no entry " << entry;
        return false;
    }

    std::string Key(const char* section, const char* key) const
    {
        return DV_IniFile::Load(Settings()).Get(section, key).value_or("<missing>");
    }

    shelltest::TempFolder folder_;
    platform::ScriptedBoxes boxes_;
};

// The manual MPG dialog answered as the clerk does: "Yes", three values typed, then Escape (which undoes the
// typing) when `undo`, then Close.
std::function<void(DV_MainWindow&, platform::ScriptedModals&)> TypeMPG(const char* lower, const char* upper,
                                                                       const char* manual, bool undo)
{
    return [=](DV_MainWindow& window, platform::ScriptedModals& modals) {
        modals.OnDialog([=](QDialog& d) {
            auto& dialog = dynamic_cast<DV_ManualMPGDlg&>(d);
            dialog.ControlAs<QRadioButton>(undo ? DV_ManualMPGDlg::kNo : DV_ManualMPGDlg::kYes)->click();
            Type(dialog, DV_ManualMPGDlg::kLower, lower);
            Type(dialog, DV_ManualMPGDlg::kUpper, upper);
            Type(dialog, DV_ManualMPGDlg::kManual, manual);
            if (undo) {
                dialog.Dispatch(platform::IDCANCEL);
            }
            dialog.Dispatch(platform::IDOK);
        });
        EXPECT_TRUE(ChooseMenu(window, "&Edit", "&Manual MPG..."));
    };
}

struct RestartCase {
    const char* name;
    const char* before;   // the [States] and [ManualMPG] part of the file the first run starts on
    int change;           // 0 nothing, 1 the contiguous-states entry, 2 manual MPG typed, 3 typed and undone
    const char* states;   // [States] checkStates after the first run
    const char* mpg;      // [ManualMPG] useManual, Lower, Upper, Manual after the first run, joined by blanks
    bool checked;         // the second run's check mark
    const char* shown;    // the second run's manual MPG dialog: Yes/No and the three values, joined by blanks
};

class RestartKinds : public RestartTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartKinds, WhatOneRunLeavesTheNextShows)
{
    const RestartCase& c = GetParam();
    WriteSettings(c.before);
    std::function<void(DV_MainWindow&, platform::ScriptedModals&)> act;
    if (c.change == 1) {
        act = [](DV_MainWindow& window, platform::ScriptedModals&) { EXPECT_TRUE(ChooseMenu(window, "&Tools", "Check for &contiguous states")); };
    } else if (c.change >= 2) {
        act = TypeMPG("1,234.5", "9.5", "6", c.change == 3);
    }
    ASSERT_TRUE(Run(act).started);
    EXPECT_EQ(Key("States", "checkStates"), c.states);
    EXPECT_EQ(Key("ManualMPG", "useManual") + " " + Key("ManualMPG", "Lower") + " " + Key("ManualMPG", "Upper") +
                  " " + Key("ManualMPG", "Manual"),
              c.mpg);
    EXPECT_EQ(Key("DataBase", "Name"), folder_.File("d.db")); // the rest of the file is as it was
    EXPECT_NE(shelltest::ReadFile(Settings()).find("; the clerk's own note\n"), std::string::npos);

    const Seen next = Run();
    ASSERT_TRUE(next.started);
    EXPECT_EQ(next.contiguousChecked, c.checked);
    EXPECT_EQ(next.shownYes + " " + next.shownLower + " " + next.shownUpper + " " + next.shownManual, c.shown);
    EXPECT_EQ(next.mpg.useManual, next.shownYes == "Yes");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RestartKinds,
    ::testing::Values(
        RestartCase{"ContiguousStatesSwitchedOff", "[States]\ncheckStates=Y\n", 1, "N", "N 0.0000 0.0000 0.0000",
                    false, "No 0.0000 0.0000 0.0000"},
        RestartCase{"ContiguousStatesSwitchedBackOn", "[States]\ncheckStates=no\n", 1, "Y", "N 0.0000 0.0000 0.0000",
                    true, "No 0.0000 0.0000 0.0000"},
        RestartCase{"ManualMPGTyped", "[ManualMPG]\nuseManual=N\nLower=5.5\n", 2, "Y",
                    "Y 1234.5000 9.5000 6.0000", true, "Yes 1234.5000 9.5000 6.0000"},
        RestartCase{"ManualMPGTypedThenUndone", "[ManualMPG]\nuseManual=Y\nLower=5.5\nUpper=8\nManual=6.5\n", 3,
                    "Y", "Y 5.5000 8.0000 6.5000", true, "Yes 5.5000 8.0000 6.5000"},
        // Hand-edited to nonsense: every value falls back to its default, and the close writes that back.
        RestartCase{"NonsenseMeetsTheDefaults",
                    "[States]\ncheckStates=\n[ManualMPG]\nuseManual=maybe\nLower=abc\nUpper=1e999\nManual=--3\n", 0,
                    "Y", "N 0.0000 0.0000 0.0000", true, "No 0.0000 0.0000 0.0000"},
        // Cut off in the middle of a line (a disk that filled up under an editor): the part that is there counts.
        RestartCase{"TruncatedFile", "[States]\ncheckStates=N\n[ManualMPG]\nuseManual=Y\nLower=4.25\nUpp", 0, "N",
                    "Y 4.2500 0.0000 0.0000", false, "Yes 4.2500 0.0000 0.0000"}),
    [](const ::testing::TestParamInfo<RestartCase>& info) { return info.param.name; });

// What another program (an editor, a second copy of the program on a shared file) wrote into the file while this
// run was open stays: the close changes only its own keys. Those keys are written whether or not this run
// changed them, so for them the last program closed wins.
TEST_F(RestartTest, WhatAnotherProgramWroteMeanwhileIsKept)
{
    WriteSettings("[States]\ncheckStates=Y\n[Printing]\nColor=Y\n");
    ASSERT_TRUE(Run([this](DV_MainWindow&, platform::ScriptedModals&) {
                    auto ini = DV_IniFile::Load(Settings());
                    ini.Set("Printing", "Color", "N");
                    ini.Set("States", "checkStates", "N");
                    ASSERT_TRUE(ini.Save());
                }).started);
    EXPECT_EQ(Key("Printing", "Color"), "N");
    EXPECT_EQ(Key("States", "checkStates"), "Y");
    EXPECT_EQ(Key("ManualMPG", "Lower"), "0.0000");
}

// A settings file the clerk may only read (the office's, beside the program, made by whoever installed it) that
// holds the clerk's settings already lets the program close: nothing needs writing, and the file stays as it was.
// (Before, every close was refused until the clerk made a file writable that was not theirs.)
TEST_F(RestartTest, AReadOnlySettingsFileThatHoldsTheSettingsLetsTheProgramClose)
{
    WriteSettings("[States]\ncheckStates=Y\n[ManualMPG]\nuseManual=N\nLower=0.0000\nUpper=0.0000\nManual=0.0000\n");
    const std::string before = shelltest::ReadFile(Settings());
    ASSERT_EQ(::chmod(Settings().c_str(), 0444), 0);
    // Were the close refused, a second Exit a while later with the file writable again ends the run, so that the
    // test never waits for ever (the timer goes with the window when the first Exit closes it).
    ASSERT_TRUE(Run([this](DV_MainWindow& window, platform::ScriptedModals&) {
                    QTimer::singleShot(2000, &window, [this, &window] {
                        ::chmod(Settings().c_str(), 0644);
                        EXPECT_TRUE(ChooseMenu(window, "&File", "E&xit..."));
                    });
                }).started);
    EXPECT_EQ(shelltest::ReadFile(Settings()), before);
    ::chmod(Settings().c_str(), 0644);
}

} // namespace
