// The title of a message box: its own, else the program's name as its main window shows it.
#include "platform/window/Application.h"
#include "platform/window/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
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
