// Showing a text file and waiting until its viewer is closed.
#include "shell/DV_TextViewer.h"

#include "platform/window/ModalScript.h"

#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QVBoxLayout>

DV_TextViewer::DV_TextViewer(std::string editorCommand, OwnWindow ownWindow)
    : editor_(std::move(editorCommand)), ownWindow_(std::move(ownWindow))
{
}

void DV_TextViewer::ShowAndWait(const std::string& file) const
{
    if (!editor_.empty()) {
        QProcess viewer;
        viewer.setProgram(QString::fromStdString(editor_));
        viewer.setArguments({QString::fromStdString(EditorArgument(file))});
        viewer.setProcessChannelMode(QProcess::ForwardedChannels);
        QEventLoop loop;
        QObject::connect(&viewer, &QProcess::finished, &loop, &QEventLoop::quit);
        viewer.start();
        if (viewer.waitForStarted()) {
            if (viewer.state() != QProcess::NotRunning) {
                loop.exec();
            }
            return;
        }
    }
    if (ownWindow_) {
        ownWindow_(file);
    }
}

std::string DV_TextViewer::EditorArgument(const std::string& file)
{
    return !file.empty() && file.front() == '-' ? "./" + file : file;
}

DV_TextViewer::OwnWindow DV_TextViewer::ReadOnlyWindow(QWidget* owner)
{
    return [owner](const std::string& path) {
        QDialog window(owner);
        const QString file = QString::fromStdString(path);
        window.setWindowTitle(QFileInfo(file).fileName());
        auto* text = new QPlainTextEdit(&window);
        text->setReadOnly(true);
        QFile in(file);
        if (in.open(QIODevice::ReadOnly))
            text->setPlainText(QString::fromUtf8(in.readAll()));
        (new QVBoxLayout(&window))->addWidget(text);
        window.resize(640, 480);
        platform::RunModal(window);
    };
}
