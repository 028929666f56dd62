// The dialog base: controls by id from the registered layout, push buttons as commands, Escape and the close box,
// and modal runs under a test script.
#include "platform/window/Application.h"
#include "platform/window/Dialog.h"
#include "platform/window/DialogLayouts.h"
#include "platform/window/Edit.h"
#include "platform/window/ModalScript.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

using namespace platform;

namespace {

constexpr int kLayout = 64001;

// A small layout: OK (1), Cancel (2), an edit (100), and a nested page with a button of id 1 of its own.
void BuildLayout(QDialog* d) {
    auto* box = new QVBoxLayout(d);
    auto* edit = new QLineEdit(d);
    edit->setObjectName("id100");
    box->addWidget(edit);
    for (int id : {1, 2}) {
        auto* button = new QPushButton(id == 1 ? "OK" : "Cancel", d);
        button->setObjectName(QString::fromStdString(ControlName(id)));
        box->addWidget(button);
    }
    auto* label = new QLabel("Name:", d);
    label->setObjectName("id101");
    box->addWidget(label);
    auto* page = new QDialog(d);
    page->setWindowFlags(Qt::Widget);
    auto* inner = new QPushButton("inner", page);
    inner->setObjectName("id1");
    inner->setProperty("inner", true);
    box->addWidget(page);
}

constexpr int kDefaultLayout = 64002;

// An edit (100), OK (1) as the default button, Cancel (2) and Apply (3).
void BuildDefaultLayout(QDialog* d) {
    auto* box = new QVBoxLayout(d);
    auto* edit = new QLineEdit(d);
    edit->setObjectName("id100");
    box->addWidget(edit);
    for (int id : {1, 2, 3}) {
        auto* button = new QPushButton(QString::number(id), d);
        button->setObjectName(QString::fromStdString(ControlName(id)));
        button->setDefault(id == 1);
        box->addWidget(button);
    }
}

class TestDialog : public Dialog {
public:
    TestDialog() : Dialog(nullptr, kLayout) {}
    int closes = 0;

protected:
    void EvClose() override {
        ++closes;
        Dialog::EvClose();
    }
};

class DialogBase : public ::testing::Test {
protected:
    void SetUp() override {
        Application::Ensure();
        RegisterDialogLayout(kLayout, BuildLayout);
    }
};

} // namespace

TEST_F(DialogBase, ControlsAreFoundByIdButNotInsideNestedDialogs) {
    TestDialog dialog;
    EXPECT_EQ(ControlIdOf(dialog.Control(100)), 100);
    ASSERT_NE(dialog.Control(1), nullptr);
    EXPECT_FALSE(dialog.Control(1)->property("inner").toBool());
    EXPECT_EQ(dialog.Control(55), nullptr);
    EXPECT_EQ(ControlIdOf(nullptr), -1);

    Edit missing(&dialog, 55); // a control the layout lacks is inert
    EXPECT_FALSE(missing.IsValid());
    missing.SetText("x");
    EXPECT_EQ(missing.Text(), "");
}

// A label given a name that begins with a tag shows the name as typed, not as markup.
TEST_F(DialogBase, LabelsShowTextThatLooksLikeMarkupAsItStands) {
    TestDialog dialog;
    auto* label = qobject_cast<QLabel*>(dialog.Control(101));
    ASSERT_NE(label, nullptr);
    label->setText("<b>Fleet</b> & Co");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // A label taken for rich text has a text document of its own; plain text has none.
    EXPECT_EQ(label->findChild<QTextDocument*>(), nullptr);
}

TEST_F(DialogBase, ButtonsEscapeAndCloseBoxEndTheRunWithTheirValues) {
    struct Case {
        const char* what;
        std::function<void(TestDialog&)> act;
        int result;
    };
    const std::vector<Case> cases = {
        {"OK button", [](TestDialog& d) { QTest::mouseClick(d.Control(1), Qt::LeftButton); }, IDOK},
        {"Cancel button", [](TestDialog& d) { QTest::mouseClick(d.Control(2), Qt::LeftButton); }, IDCANCEL},
        {"Escape", [](TestDialog& d) { QTest::keyClick(d.Control(100), Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](TestDialog& d) { d.close(); }, IDCANCEL},
        {"own command", [](TestDialog& d) { d.Dispatch(77); }, 77},
    };
    for (const Case& c : cases) {
        TestDialog dialog;
        dialog.Commands().Add(77, [&dialog] { dialog.CloseWindow(77); });
        ScriptedModals script;
        script.OnDialog([&](QDialog&) { c.act(dialog); });
        EXPECT_EQ(dialog.Execute(), c.result) << c.what;
        EXPECT_EQ(dialog.closes, std::string(c.what) == "close box" ? 1 : 0) << c.what;
    }
}

// Enter presses the button that has the focus; from any other control it presses the default button.
TEST_F(DialogBase, EnterPressesTheFocusedButtonElseTheDefaultOne) {
    RegisterDialogLayout(kDefaultLayout, BuildDefaultLayout);
    struct Case {
        int focus; // control id
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int result;
    };
    const Case cases[] = {
        {100, Qt::Key_Return, Qt::NoModifier, IDOK},       {2, Qt::Key_Return, Qt::NoModifier, IDCANCEL},
        {2, Qt::Key_Enter, Qt::KeypadModifier, IDCANCEL}, {3, Qt::Key_Return, Qt::NoModifier, 3},
        {1, Qt::Key_Return, Qt::NoModifier, IDOK},
    };
    for (const Case& c : cases) {
        Dialog dialog(nullptr, kDefaultLayout);
        dialog.Commands().Add(3, [&dialog] { dialog.CloseWindow(3); });
        ScriptedModals script;
        script.OnDialog([&](QDialog&) {
            QApplication::setActiveWindow(&dialog);
            dialog.Control(c.focus)->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), dialog.Control(c.focus));
            QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
        });
        EXPECT_EQ(dialog.Execute(), c.result) << "focus on " << c.focus << " key " << c.key;
    }
}

TEST_F(DialogBase, OwnTableComesBeforeTheDialogsOkAndAnUnscriptedRunEndsAsCancel) {
    TestDialog dialog;
    bool own = false;
    dialog.Commands().Add(IDOK, [&] { own = true; });
    ScriptedModals script;
    script.OnDialog([&](QDialog&) { QTest::mouseClick(dialog.Control(1), Qt::LeftButton); });
    EXPECT_EQ(dialog.Execute(), IDCANCEL); // the own OK handler does not close; the script ends it
    EXPECT_TRUE(own);
    EXPECT_EQ(dialog.Execute(), IDCANCEL); // nothing scripted
    EXPECT_EQ(script.Asked().size(), 2u);
}

TEST_F(DialogBase, EditKeepsModifyFlagForUserTypingOnly) {
    TestDialog dialog;
    Edit edit(&dialog, 100);
    edit.SetText("abc");
    EXPECT_FALSE(edit.IsModified());
    edit.SetTextLimit(4);
    QTest::keyClicks(edit.Widget(), "defg");
    EXPECT_EQ(edit.Text(), "abcd");
    EXPECT_TRUE(edit.IsModified());
}

// The test runs under a language of the desktop (LC_ALL=C.UTF-8, set for the program): the C library still reads and
// writes numbers with a decimal point once the application is up.
TEST(ApplicationLocale, NumbersKeepTheDecimalPointUnderTheDesktopsLanguage) {
    Application::Ensure();
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 12.5);
    EXPECT_STREQ(text, "12.5");
    EXPECT_DOUBLE_EQ(std::strtod("12.5", nullptr), 12.5);
}
