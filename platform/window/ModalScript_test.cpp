// Scripted file and print dialogs, and the real message box that the layer puts behind ShowMessageBox.
#include "platform/os/MessageBox.h"
#include "platform/window/Application.h"
#include "platform/window/ModalScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPrinter>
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
