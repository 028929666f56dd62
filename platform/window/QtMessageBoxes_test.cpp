// The title of a message box (its own, else the program's name as its main window shows it), its text, and the
// answers a real box gives.
#include "platform/window/Application.h"
#include "platform/window/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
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

// A box whose text is taller than the screen's free area (a long list of problems) stays within that area with its
// buttons in reach: its text, whole, scrolls in the box, no wider than the box shows. A box that fits is unchanged.
TEST(QtMessageBoxes, ABoxTallerThanTheScreenScrollsItsTextAndKeepsItsButtonsInReach) {
    Application::Ensure();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (int lines : {3, 80}) {
        SCOPED_TRACE(lines);
        std::string text = "Validation found problems:";
        for (int i = 1; i <= lines; ++i)
            text +=
                "\nTripLegs row " + std::to_string(i) + " names trip GONE" + std::to_string(i) + ", which is missing";
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            auto* scroll = box->findChild<QScrollArea*>("messageScroll");
            EXPECT_TRUE(area.contains(box->frameGeometry()));
            EXPECT_EQ(scroll != nullptr, lines == 80);
            EXPECT_EQ(box->text().toStdString(), text);
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(box->rect().contains(QRect(ok->mapTo(box, QPoint(0, 0)), ok->size())));
            if (scroll) {
                auto* label = qobject_cast<QLabel*>(scroll->widget());
                ASSERT_NE(label, nullptr);
                EXPECT_GT(label->height(), scroll->viewport()->height()) << "it scrolls";
                EXPECT_LE(label->width(), scroll->viewport()->width()) << "no line is cut at the side";
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "the text is whole";
            }
            QTest::keyClick(box, Qt::Key_Return);
        });
        BoxRequest request;
        request.text = text;
        request.icon = BoxIcon::Warning;
        EXPECT_EQ(ShowQtMessageBox(request), BoxAnswer::Ok);
        EXPECT_TRUE(seen);
    }
}
