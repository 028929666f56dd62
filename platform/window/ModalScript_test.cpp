// Scripted file and print dialogs, and the real message box that the layer puts behind ShowMessageBox.
#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

TEST(ModalScript, FileAndPrintDialogsAnswerFromTheScriptThenCancel) {
    Application::Ensure();
    ScriptedModals script;
    script.AnswerFile("/tmp/form.tfm");
    script.AnswerFile(std::nullopt);
    script.AnswerPrint(true);
    EXPECT_EQ(ChooseOpenFile(nullptr, "Open Tax Form", "/tmp", "*.tfm"), std::optional<std::string>("/tmp/form.tfm"));
    EXPECT_EQ(ChooseSaveFile(nullptr, "Save As", "/tmp/x", "*.tfm"), std::nullopt);
    EXPECT_EQ(ChooseOpenFile(nullptr, "Again", "/tmp", "*"), std::nullopt); // queue empty: cancelled
    QPrinter printer;
    EXPECT_TRUE(ChoosePrinter(nullptr, printer));
    EXPECT_FALSE(ChoosePrinter(nullptr, printer));
    EXPECT_EQ(script.Asked(),
              (std::vector<std::string>{"open Open Tax Form", "save Save As", "open Again", "print", "print"}));
}

TEST(ModalScript, RealMessageBoxShowsTitleTextIconAndReturnsTheButton) {
    Application::Ensure();
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool onTop = false;
    // Answer the real box from inside its own loop, as a user would.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->button(QMessageBox::No)->click();
    });
    BoxAnswer answer = ShowMessageBox({"Error:  ", "Cannot open file.txt", BoxButtons::YesNo, BoxIcon::Warning, true});
    EXPECT_EQ(answer, BoxAnswer::No);
    EXPECT_EQ(title.toStdString(), "Error:  ");
    EXPECT_EQ(text.toStdString(), "Cannot open file.txt");
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_TRUE(onTop);
}

// A dialog as tall as its screen's free area allows (a layout grown with a large desktop font) opened over a window
// low on the screen, or near its right edge: the dialog moves up (left) until its whole window, frame and title bar
// with it, is inside the free area, so its buttons stay in reach. One that fits is centred on its owner.
TEST(ModalScript, ADialogOpensCentredOnItsOwnerWithItsWholeWindowOnTheScreen) {
    Application::Ensure();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.resize(600, 300);
    owner.show();
    QApplication::processEvents();
    const QMargins frame(owner.geometry().left() - owner.frameGeometry().left(),
                         owner.geometry().top() - owner.frameGeometry().top(),
                         owner.frameGeometry().right() - owner.geometry().right(),
                         owner.frameGeometry().bottom() - owner.geometry().bottom());
    ASSERT_FALSE(frame.isNull()) << "the platform draws no window frame";
    const struct {
        const char* what;
        QPoint ownerAt;
        QSize dialog;
        bool centred;
    } cases[] = {
        {"a small dialog over a window in the middle", {area.left() + 100, area.top() + 200}, {300, 200}, true},
        {"a tall dialog over a window low on the screen", {area.left() + 50, area.bottom() - 350},
         {400, area.height() - frame.top() - frame.bottom()}, false},
        {"a wide dialog over a window at the right edge", {area.right() - 620, area.top() + 100},
         {area.width() - frame.left() - frame.right(), 300}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        owner.move(c.ownerAt);
        QApplication::processEvents();
        QDialog dialog(&owner);
        dialog.resize(c.dialog);
        ScriptedModals script;
        QRect shown;
        script.OnDialog([&](QDialog& d) { shown = d.frameGeometry(); });
        RunModal(dialog);
        EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                          << shown.height();
        if (c.centred) {
            EXPECT_LE((shown.center() - owner.frameGeometry().center()).manhattanLength(), 2);
        }
    }
}
