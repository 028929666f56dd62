// One running program per user, over a local socket.
#include "shell/DV_SingleInstance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include "shell/DV_ShellTexts.h"

namespace {

constexpr QByteArrayView kActivate = "activate\n";
constexpr int kConnectMs = 2000;

// True when the socket at the name is this user's own. The name may lie in a folder every user can write to (the
// temporary folder, when there is no runtime folder): a socket another user put there is no running instance of
// this user's program, and answering it would end the start.
bool OwnSocket(const QString& name)
{
    const QString path = QDir::isAbsolutePath(name) ? name : QDir(QDir::tempPath()).filePath(name);
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
           info.st_uid == ::getuid();
}

} // namespace

QString DV_SingleInstance::DefaultName()
{
    const QString title = QString::fromUtf8(shelltext::kAppName);
    // Only a runtime folder of the user's own: one that "su" carried over from another user is there but takes
    // no socket of this user's, and the guard would be lost without a word.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat info {};
    if (!runtime.isEmpty() && ::stat(QFile::encodeName(runtime).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid()) {
        return QDir(runtime).filePath(title);
    }
    return QDir(QDir::tempPath()).filePath(title + "-" + QString::number(::getuid()));
}

DV_SingleInstance::DV_SingleInstance(QString name) : name_(std::move(name)) {}

DV_SingleInstance::~DV_SingleInstance() = default;

bool DV_SingleInstance::ActivateRunning()
{
    if (!OwnSocket(name_)) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(name_);
    // A local connection is made at once or refused at once; the wait only bounds a busy system.
    if (!socket.waitForConnected(kConnectMs)) {
        return false;
    }
    socket.write(kActivate.data(), kActivate.size());
    socket.waitForBytesWritten(kConnectMs);
    socket.disconnectFromServer();
    return true;
}

bool DV_SingleInstance::Listen(std::function<void()> onActivate)
{
    onActivate_ = std::move(onActivate);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // Nobody answered ActivateRunning, so whatever is left there is stale.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_)) {
            server_.reset();
            return false;
        }
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                while (peer->canReadLine()) {
                    if (peer->readLine() == kActivate && onActivate_) {
                        onActivate_();
                    }
                }
            });
        }
    });
    return true;
}
