// The settings' text viewer is waited for before tax forms open (the readmes) and before they print (the signature
// reminder), with the program's windows working meanwhile: what the user does in them while the viewer is open
// (closing the form about to print, generating the base data anew) leaves the waiting command sound. From the real
// main window, on both engines.
#include "tax/DV_TaxFormsDlg.h"

#include "foundation/db/DB_General.h"
#include "platform/window/CommandTable.h"
#include "shell/DV_Application.h"
#include "shell/DV_MainMenu.h"
#include "shell/MainWinMDIChild.h"
#include "shell/MainWinMDIClient.h"
#include "tax/DV_TaxCalcs.h"
#include "tax/DV_TaxFormWindow.h"
#include "tax/TaxFormsDialogFixture.h"

#include <gmock/gmock.h>

#include <QListWidget>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// A viewer program that stays open until the test has done what the user does meanwhile: it marks that it runs,
// then waits (ten seconds at most, so that a broken test never hangs) for the mark that lets it end. Meanwhile
// the test's step runs from the program's own event loop, as the user's clicks would.
class ViewerWhileOpen {
public:
    explicit ViewerWhileOpen(const fs::path& folder)
        : script_(folder / "viewer.sh"), started_(folder / "viewer-started"), release_(folder / "viewer-release") {
        std::ofstream(script_) << "#!/bin/sh\n: > '" << started_.string() << "'\ni=0\nwhile [ ! -e '"
                               << release_.string() << "' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n";
        fs::permissions(script_, fs::perms::owner_all);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    }

    std::string Command() const { return script_.string(); }

    // step runs once the viewer has started; it answers true when the viewer may end (it is asked again until it
    // does).
    void WhileOpen(std::function<bool()> step) {
        step_ = std::move(step);
        stepsRun_ = 0;
        poll_.start(10);
    }
    int StepsRun() const { return stepsRun_; }

private:
    void Poll() {
        std::error_code ec;
        if (!step_ || !fs::exists(started_, ec)) return;
        ++stepsRun_;
        if (!step_()) return;
        step_ = {};
        poll_.stop();
        std::ofstream(release_) << "";
    }

    fs::path script_, started_, release_;
    QTimer poll_;
    std::function<bool()> step_;
    int stepsRun_ = 0;
};

class TaxFormsViewerWaitTest : public taxtest::TaxFormsDialogTest {};

// File > Print's tool button on a tax form whose window the user closes while the signature text is open: nothing
// is printed from the closed window, and the program goes on.
TEST_P(TaxFormsViewerWaitTest, AFormClosedWhileTheSignatureTextIsOpenIsNotPrinted) {
    const auto printerCheck = MainWinMDIClient::PrinterCheck();
    MainWinMDIClient::PrinterCheck() = [] { return true; };  // a printer is set up
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    ViewerWhileOpen viewer(Database().Folder());
    app.Settings().editorCommand = viewer.Command();
    MainWinMDIClient& client = *windows_.MDIClient();
    const QPointer<MainWinMDIChild> child = client.OpenTaxFormWindow(new DV_TaxFormWindow(), "saved.tfm");
    client.Area()->setActiveSubWindow(child);
    fs::create_directories(app.GetTaxFormsPath());
    std::ofstream(fs::path(app.GetTaxFormsPath()) / "signature.txt") << "Sign and date every return.";
    bool closed = false;
    viewer.WhileOpen([&] {
        if (!closed) closed = child->close();
        return closed && child.isNull();  // its window gone before the viewer ends
    });
    ASSERT_TRUE(platform::RouteCommand(cm::kPrintButton, windows_.MainWindow()));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(child.isNull());
    EXPECT_TRUE(client.TaxFormChildren().empty());
    EXPECT_TRUE(boxes.Shown().empty());
    MainWinMDIClient::PrinterCheck() = printerCheck;
}

// Open in the tax-forms dialog, with the base data generated again while the general readme is open: the forms
// chosen from the base that was replaced are not opened from it (nor from the new one), and the new base stays the
// program's.
TEST_P(TaxFormsViewerWaitTest, BaseDataGeneratedAgainWhileAReadmeIsOpenEndsTheOpening) {
    UseShippedTaxForms();
    DV_Application app(search_, services_);
    app.SetUpMainWindow();
    ViewerWhileOpen viewer(Database().Folder());
    app.Settings().editorCommand = viewer.Command();
    fs::create_directories(app.GetTaxFormsPath());
    std::ofstream(fs::path(app.GetTaxFormsPath()) / "formreadme.txt") << "Read me first.";
    DV_TaxCalcs* first = nullptr;
    DV_TaxCalcs* second = nullptr;
    RunTaxForms([&](DV_TaxFormsDlg& dialog) {
        Choose(dialog, 0, "2026");
        dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
        first = app.CurrentTaxCalcs();
        dialog.ControlAs<QListWidget>(DV_TaxFormsDlg::kJurisdictions)
            ->findItems("KY:", Qt::MatchStartsWith).front()->setSelected(true);
        viewer.WhileOpen([&] {
            dialog.Dispatch(DV_TaxFormsDlg::kGenerate);
            second = app.CurrentTaxCalcs();
            return true;
        });
        dialog.Dispatch(DV_TaxFormsDlg::kOpen);
    });
    EXPECT_EQ(viewer.StepsRun(), 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(app.CurrentTaxCalcs(), second);
    EXPECT_TRUE(windows_.MDIClient()->TaxFormChildren().empty());
    EXPECT_TRUE(boxes.Shown().empty());
}

DERVANE_DB_TEST_SUITE(TaxFormsViewerWaitTest);

}  // namespace
