// The shell's own windows, headless: splash, about box, help window and text window, with PNG grabs of each.
#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include "foundation/ui/DialogResources.h"
#include "platform/window/Application.h"
#include "platform/window/DialogLayouts.h"
#include "shell/DV_HelpWindow.h"
#include "shell/DV_QdrsAboutDlg.h"
#include "shell/DV_SplashWin.h"
#include "shell/DV_TextWindow.h"
#include "shell/testing/ShellTestSupport.h"
#include "shell/testing/WindowTesting.h"

namespace {

class DV_WindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::Application::Ensure(); }

    // Writes a picture of the window for a person to look at, when the run asks for grabs.
    static void Grab(QWidget& window, const char* name)
    {
        if (const char* dir = std::getenv("DERVANE_GRAB_DIR")) {
            std::filesystem::create_directories(dir);
            EXPECT_TRUE(window.grab().save(QString::fromUtf8(dir) + "/" + name + ".png"));
        }
    }
};

TEST_F(DV_WindowsTest, SplashIsCentredWithoutCaption)
{
    DV_SplashWin splash(QStringLiteral("16.3"));
    splash.ShowNow();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(splash.geometry().center().x() - desk.center().x(), 0) << "within rounding";
    EXPECT_LE(std::abs(splash.geometry().center().y() - desk.center().y()), 1);
    Grab(splash, "splash");
}

TEST_F(DV_WindowsTest, AboutBoxHasItsOkButtonInPlace)
{
    DV_QdrsAboutDlg about(nullptr, QStringLiteral("16.3"));
    EXPECT_EQ(about.pos(), QPoint(0, 0));
    EXPECT_EQ(about.OkButton()->geometry(), QRect(300, 96, 75, 24));
    EXPECT_TRUE(about.rect().contains(about.OkButton()->geometry()));
    about.OkButton()->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
    Grab(about, "about");
}

TEST_F(DV_WindowsTest, HelpWindowAnswersEachRequest)
{
    DV_HelpWindow help(*DV_HelpBook::Open(DV_HELP_DIR));
    help.Show(DV_HelpFor(24381));
    EXPECT_TRUE(help.isVisible());
    EXPECT_TRUE(help.CurrentPage().endsWith("/contents.html"));
    EXPECT_FALSE(help.KeywordListShown());

    help.Show(DV_HelpFor(1800)); // the tax-rates dialog's Help: one topic, opened at once
    EXPECT_TRUE(help.CurrentPage().endsWith("/taxrates.html"));
    EXPECT_FALSE(help.KeywordListShown());

    help.Show(DV_HelpFor(24383)); // search: every keyword offered
    EXPECT_TRUE(help.KeywordListShown());
    EXPECT_EQ(help.OfferedKeywords().size(), qsizetype(DV_HelpBook::Open(DV_HELP_DIR)->Topics().size()));

    help.Show({DV_HelpRequest::Kind::Keyword, "viewing"}); // two topics begin so: the list offers both
    EXPECT_TRUE(help.KeywordListShown());
    EXPECT_EQ(help.OfferedKeywords(), (QStringList{"Viewing tax periods", "Viewing tax rates"}));
    Grab(help, "help");
}

TEST_F(DV_WindowsTest, TextWindowShowsTheFileReadOnly)
{
    shelltest::TempFolder folder;
    const auto file = folder.Write("readme.txt", "Reports need the quarter's rates.\n");
    DV_TextWindow window(file);
    EXPECT_EQ(window.Text(), "Reports need the quarter's rates.\n");
    EXPECT_EQ(window.windowTitle(), "readme.txt");
    DV_TextWindow missing(folder.File("gone.txt"));
    EXPECT_TRUE(missing.Text().startsWith(QString::fromStdString(folder.File("gone.txt"))));
}

} // namespace

// Every dialog layout of the program shows its labels and buttons whole, as built from the layout (the texts a
// dialog sets at run time, and the controls shown one instead of another, are checked where those dialogs run):
// with the font the layouts were drawn for, and with the larger desktop fonts clerks set for tired eyes, each
// within the screen's free area.
TEST(DialogLayoutTexts, EveryLayoutShowsItsTextsWholeInEachDesktopFont)
{
    platform::Application::Ensure();
    DialogResource(0); // registers the program's layouts
    const QFont desktop = QApplication::font();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (int points : {0, 12, 14, 16}) {
        SCOPED_TRACE(points == 0 ? std::string("the drawn font") : std::to_string(points) + " points");
        QFont font = desktop;
        if (points)
            font.setPointSize(points);
        QApplication::setFont(font);
        int layouts = 0;
        for (int id = 0; id < 65536; ++id) {
            if (!platform::HasDialogLayout(id))
                continue;
            ++layouts;
            QDialog dialog;
            ASSERT_TRUE(platform::ApplyDialogLayout(id, &dialog));
            EXPECT_EQ(shelltest::CutOffTexts(dialog), std::vector<std::string>{}) << "layout " << id;
            EXPECT_LE(dialog.width(), area.width()) << "layout " << id;
            EXPECT_LE(dialog.height(), area.height()) << "layout " << id;
        }
        EXPECT_GE(layouts, 59);
    }
    QApplication::setFont(desktop);
}
