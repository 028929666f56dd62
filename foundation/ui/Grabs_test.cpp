// Pictures of the windows for a person to look at: a property sheet with two rows of tabs, a dialog with its
// controls and the status pop-up, written as PNG files to the build's "grabs" folder.
#include "foundation/ui/SheetFixture.h"
#include "foundation/ui/StatusPopup.h"
#include "foundation/ui/TPropertyTab.h"
#include "platform/window/WindowGrab.h"

#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

std::string GrabDir() {
    const char* dir = std::getenv("DERVANE_GRAB_DIR");
    std::string path = dir ? dir : QDir::tempPath().toStdString() + "/dervane-grabs";
    QDir().mkpath(QString::fromStdString(path));
    return path;
}

} // namespace

TEST(Grabs, PropertySheetWithTwoRowsOfTabs) {
    platform::Application::Ensure();
    testsheet::LogSheet sheet(1572, testsheet::SixCaptions());
    sheet.SetTabColor(Qt::red);
    testsheet::ShowSheet(sheet);
    sheet.SelectPage(3);
    qobject_cast<QLineEdit*>(sheet.pages[3]->Control(201)->findChild<QLineEdit*>())->setText("Miles");
    ASSERT_EQ(sheet.TabStrip()->Model().RowCount(), 2);
    EXPECT_TRUE(platform::GrabPng(&sheet, GrabDir() + "/property-sheet.png"));
}

TEST(Grabs, StatusPopup) {
    platform::Application::Ensure();
    StatusPopup popup(100, 100, "Generating base data for 2nd quarter 2026...");
    EXPECT_TRUE(platform::GrabPng(popup.Window(), GrabDir() + "/status-popup.png"));
}
