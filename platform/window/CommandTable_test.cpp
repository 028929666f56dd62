// Command routing: from the focused window outward through its parents to the application, first entry wins.
#include "platform/window/Application.h"
#include "platform/window/CommandTable.h"
#include "platform/window/Notifications.h"

#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A window with a command table of its own.
class TargetWindow : public QWidget, public CommandTarget {
public:
    explicit TargetWindow(QWidget* parent = nullptr) : QWidget(parent) {}
};

class CommandRoute : public ::testing::Test {
protected:
    void SetUp() override { Application::Ensure(); }
};

} // namespace

TEST_F(CommandRoute, FromInnerWindowOutwardToApplication) {
    TargetWindow frame;
    auto* child = new TargetWindow(&frame);
    auto* edit = new QLineEdit(child);
    std::vector<std::string> ran;
    frame.Commands().Add(100, [&] { ran.push_back("frame 100"); });
    frame.Commands().Add(200, [&] { ran.push_back("frame 200"); });
    child->Commands().Add(100, [&] { ran.push_back("child 100"); });
    ApplicationCommands().Commands().Add(300, [&] { ran.push_back("app 300"); });

    EXPECT_TRUE(RouteCommand(100, edit));
    EXPECT_TRUE(RouteCommand(200, edit));
    EXPECT_TRUE(RouteCommand(300, edit));
    EXPECT_FALSE(RouteCommand(400, edit));
    EXPECT_TRUE(RouteCommand(100, &frame)); // from the frame, the child's entry is not on the route
    EXPECT_EQ(ran, (std::vector<std::string>{"child 100", "frame 200", "app 300", "frame 100"}));
}

TEST_F(CommandRoute, LaterEntryReplacesAndEnablersDecideState) {
    TargetWindow frame;
    int which = 0;
    frame.Commands().Add(7, [&] { which = 1; });
    frame.Commands().Add(
        7, [&] { which = 2; }, [](CommandState& s) { s.checked = true; });
    frame.Commands().AddEnabler(8, [](CommandState& s) { s.enabled = false; });
    RouteCommand(7, &frame);
    EXPECT_EQ(which, 2);

    CommandState seven = QueryCommand(7, &frame);
    EXPECT_TRUE(seven.enabled);
    EXPECT_EQ(seven.checked, std::optional<bool>(true));
    EXPECT_FALSE(QueryCommand(8, &frame).enabled);   // an enabler without a handler
    EXPECT_FALSE(QueryCommand(999, &frame).enabled); // nobody answers it
}

TEST_F(CommandRoute, RegisteredMessagesReachOnlyTheirListener) {
    EXPECT_EQ(RegisterWindowMessage("dbdlg_HelpMSG"), RegisterWindowMessage("dbdlg_HelpMSG"));
    EXPECT_NE(RegisterWindowMessage("dbdlg_HelpMSG"), RegisterWindowMessage("quorvdlg_HelpMSG"));
    QWidget main;
    std::intptr_t seenContext = 0;
    void* seenDialog = nullptr;
    ListenRegistered(&main, "dbdlg_HelpMSG", [&](std::intptr_t w, void* l) {
        seenContext = w;
        seenDialog = l;
        return std::intptr_t{1};
    });
    int marker = 0;
    EXPECT_EQ(SendRegistered(&main, "dbdlg_HelpMSG", 3100, &marker), 1);
    EXPECT_EQ(seenContext, 3100);
    EXPECT_EQ(seenDialog, &marker);
    EXPECT_EQ(SendRegistered(&main, "quorvdlg_HelpMSG", 5, nullptr), 0);
    EXPECT_EQ(SendRegistered(nullptr, "dbdlg_HelpMSG", 5, nullptr), 0);
}
