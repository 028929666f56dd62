// The program's error and warning boxes (ShowError, ShowWarning) come up as real message boxes once the window
// layer runs: caption, text, the warning icon, one OK button, and the error box above all other windows.
#include "foundation/util/Messages.h"
#include "platform/window/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Seen {
    std::string title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool onTop = false;
};

// Answers the next real box from inside its own loop, noting what it showed.
void AnswerNextBox(Seen& seen) {
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle().toStdString(), box->text().toStdString(), box->icon(),
                static_cast<int>(box->buttons().size()), box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace

TEST(ProgramMessages, ErrorAndWarningAreRealBoxes) {
    platform::Application::Ensure();
    Seen error;
    AnswerNextBox(error);
    ShowError("Cannot open %s", "trip.txt");
    EXPECT_EQ(error.title, "Error:  ");
    EXPECT_EQ(error.text, "Cannot open trip.txt");
    EXPECT_EQ(error.icon, QMessageBox::Warning);
    EXPECT_EQ(error.buttons, 1);
    EXPECT_TRUE(error.onTop);

    Seen warning;
    AnswerNextBox(warning);
    ShowWarning("%d trips were not routed", 3);
    EXPECT_EQ(warning.title, "Warning:");
    EXPECT_EQ(warning.text, "3 trips were not routed");
    EXPECT_FALSE(warning.onTop);
}
