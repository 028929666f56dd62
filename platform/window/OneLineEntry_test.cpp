// A one-line text box takes a cell copied from a sheet (its text ends in a line break) as the cell's value and
// refuses a block of cells whole; typing is untouched.
#include "platform/window/Application.h"
#include "platform/window/ComboBox.h"
#include "platform/window/DialogLayouts.h"
#include "platform/window/Edit.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Box {
    QWidget window;
    QLineEdit* line = [this] {
        auto* line = new QLineEdit(&window);
        line->setObjectName(QString::fromStdString(ControlName(100)));
        return line;
    }();
    Edit edit{&window, 100};
};

} // namespace

TEST(OneLineEntry, PastedTextIsOneValueOrNothing) {
    Application::Ensure();
    const struct {
        const char* before;
        int cursor;      // -1: the whole text selected
        const char* clip;
        const char* after;
        bool taken;
    } cases[] = {
        {"", 0, "125\r\n", "125", true},             // one cell copied from a sheet
        {"", 0, "TX\n", "TX", true},                 // the same with a bare line feed
        {"", 0, "I-80", "I-80", true},               // plain text as it is
        {"ab", 1, "X\r\n", "aXb", true},             // into the middle: the text after the cursor stays
        {"old", -1, "new\r\n", "new", true},         // over a selection
        {"keep", 4, "12\r\n34\r\n", "keep", false},  // a column of cells
        {"keep", 4, "12\r\n34", "keep", false},      // the same without the last line break
        {"keep", -1, "a\tb\r\n", "keep", false},     // a row of cells, over a selection
        {"keep", 0, "a\tb", "keep", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        Box box;
        box.edit.SetText(c.before);
        if (c.cursor < 0)
            box.line->selectAll();
        else
            box.line->setCursorPosition(c.cursor);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clip));
        box.line->paste();
        EXPECT_EQ(box.edit.Text(), c.after);
        // Taken, the paste is the user's change, to be stored; refused, nothing changed.
        EXPECT_EQ(box.edit.IsModified(), c.taken);
    }
}

TEST(OneLineEntry, TheKeysPasteTheSameWayAndTypingIsUntouched) {
    Application::Ensure();
    Box box;
    box.window.show();
    box.line->setFocus();
    QTest::keyClicks(box.line, "US 6");
    EXPECT_EQ(box.edit.Text(), "US 6");
    QGuiApplication::clipboard()->setText("0, I-76\r\n");
    QTest::keyClick(box.line, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.edit.Text(), "US 60, I-76");
    QGuiApplication::clipboard()->setText("US 6\r\nI-76\r\n");
    QTest::keyClick(box.line, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(box.edit.Text(), "US 60, I-76");
    EXPECT_TRUE(box.edit.IsModified());
}

TEST(OneLineEntry, AnEditableListTakesAPastedCellTheSameWay) {
    Application::Ensure();
    QWidget window;
    auto* box = new QComboBox(&window);
    box->setObjectName(QString::fromStdString(ControlName(101)));
    box->setEditable(true);
    ComboBox combo(&window, 101);
    QGuiApplication::clipboard()->setText("Q3 2026\r\n");
    box->lineEdit()->paste();
    EXPECT_EQ(combo.Text(), "Q3 2026");
    QGuiApplication::clipboard()->setText("Q3\r\nQ4\r\n");
    box->lineEdit()->paste();
    EXPECT_EQ(combo.Text(), "Q3 2026");
}
