// The title of a message box (its own, else the program's name as its main window shows it), its text, and the
// answers a real box gives.
#include "platform/window/Application.h"
#include "platform/window/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace platform;

TEST(QtMessageBoxes, ABoxWithoutATitleTakesTheProgramsNameNotItsFilesName) {
    Application::Ensure();
    QWidget* before = Application::MainWindow();
    QWidget main;
    main.setWindowTitle("TRAKVEL|Dervane");
    Application::SetMainWindow(&main);
    BoxRequest box;
    box.text = "Do you wish to save changes?";
    EXPECT_EQ(BoxTitle(box).toStdString(), "TRAKVEL|Dervane");
    box.title = "WARNING";
    EXPECT_EQ(BoxTitle(box).toStdString(), "WARNING");
    Application::SetMainWindow(before);
}

// A composed message that carries a path or a report title such as "<b>Fleet</b> &lt;West&gt;" is shown as it
// stands, never drawn as markup.
TEST(QtMessageBoxes, TheTextIsShownAsItStands) {
    Application::Ensure();
    BoxRequest request;
    request.text = "Unable to open file /data/<b>Fleet</b> &lt;West&gt;.tfm";
    const auto box = MakeQtMessageBox(request);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text().toStdString(), request.text);
}

// What a real box answers when the user leaves it from the keyboard or by its close box: Escape and the close
// box count as the box's safe answer (No on a Yes/No question, Cancel where there is one), never as Yes or OK of
// a question that offers another answer; Enter gives the first button.
TEST(QtMessageBoxes, EscapeTheCloseBoxAndEnterCountAsTheBoxsOwnAnswers) {
    Application::Ensure();
    enum class Leave { Escape, CloseBox, Enter };
    struct Case {
        BoxButtons buttons;
        Leave leave;
        BoxAnswer expected;
    };
    const Case cases[] = {
        {BoxButtons::YesNo, Leave::Escape, BoxAnswer::No},
        {BoxButtons::YesNo, Leave::CloseBox, BoxAnswer::No},
        {BoxButtons::YesNo, Leave::Enter, BoxAnswer::Yes},
        {BoxButtons::YesNoCancel, Leave::Escape, BoxAnswer::Cancel},
        {BoxButtons::YesNoCancel, Leave::CloseBox, BoxAnswer::Cancel},
        {BoxButtons::YesNoCancel, Leave::Enter, BoxAnswer::Yes},
        {BoxButtons::OkCancel, Leave::Escape, BoxAnswer::Cancel},
        {BoxButtons::OkCancel, Leave::CloseBox, BoxAnswer::Cancel},
        {BoxButtons::OkCancel, Leave::Enter, BoxAnswer::Ok},
        {BoxButtons::RetryCancel, Leave::Escape, BoxAnswer::Cancel},
        {BoxButtons::RetryCancel, Leave::Enter, BoxAnswer::Retry},
        {BoxButtons::Ok, Leave::Escape, BoxAnswer::Ok},
        {BoxButtons::Ok, Leave::CloseBox, BoxAnswer::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.buttons) * 10 + static_cast<int>(c.leave));
        bool left = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            left = true;
            switch (c.leave) {
            case Leave::Escape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            case Leave::CloseBox:
                box->close();
                break;
            case Leave::Enter:
                QTest::keyClick(box, Qt::Key_Return);
                break;
            }
        });
        BoxRequest request;
        request.title = "Confirm";
        request.text = "Are you sure?";
        request.buttons = c.buttons;
        request.icon = BoxIcon::Question;
        EXPECT_EQ(ShowQtMessageBox(request), c.expected);
        EXPECT_TRUE(left);
    }
}
