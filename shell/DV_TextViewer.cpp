// Showing a text file and waiting until its viewer is closed.
#include "shell/DV_TextViewer.h"

#include <QEventLoop>
#include <QProcess>

DV_TextViewer::DV_TextViewer(std::string editorCommand, OwnWindow ownWindow)
    : editor_(std::move(editorCommand)), ownWindow_(std::move(ownWindow))
{
}

void DV_TextViewer::ShowAndWait(const std::string& file) const
{
    if (!editor_.empty()) {
        QProcess viewer;
        viewer.setProgram(QString::fromStdString(editor_));
        viewer.setArguments({QString::fromStdString(file)});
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
