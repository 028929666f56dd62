// The single-instance guard: a later start reaches the running instance, and stale sockets do not block a start.
#include "shell/DV_SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>

#include <unistd.h>

#include <gtest/gtest.h>

#include "shell/testing/ShellTestSupport.h"

namespace {

class DV_SingleInstanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shelltest::EnsureCoreApplication(); }

    // Handles events until done says so; the deadline only ends a broken test.
    static bool ProcessUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(10000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        return done();
    }

    shelltest::TempFolder folder_;
    QString name_ = QString::fromStdString(folder_.File("TRAKVEL|Dervane"));
};

TEST_F(DV_SingleInstanceTest, LaterStartActivatesTheRunningInstance)
{
    DV_SingleInstance first(name_);
    ASSERT_FALSE(first.ActivateRunning()); // nobody runs yet
    int activations = 0;
    ASSERT_TRUE(first.Listen([&] { ++activations; }));

    DV_SingleInstance second(name_);
    EXPECT_TRUE(second.ActivateRunning());
    EXPECT_TRUE(ProcessUntil([&] { return activations == 1; }));
    DV_SingleInstance third(name_);
    EXPECT_TRUE(third.ActivateRunning());
    EXPECT_TRUE(ProcessUntil([&] { return activations == 2; }));
}

TEST_F(DV_SingleInstanceTest, StaleSocketFileIsReplaced)
{
    QFile stale(name_);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly)); // left behind by a crashed run
    stale.close();
    DV_SingleInstance first(name_);
    EXPECT_FALSE(first.ActivateRunning());
    int activations = 0;
    ASSERT_TRUE(first.Listen([&] { ++activations; }));
    EXPECT_TRUE(DV_SingleInstance(name_).ActivateRunning());
    EXPECT_TRUE(ProcessUntil([&] { return activations == 1; }));
}

// Without a runtime folder the name lies in the temporary folder, where any user may make a socket of that name
// first: answering it is no running instance of this user's program, and the start goes on.
TEST_F(DV_SingleInstanceTest, AnotherUsersSocketUnderTheNameIsNoRunningInstance)
{
    QLocalServer planted;
    planted.setSocketOptions(QLocalServer::WorldAccessOption);
    ASSERT_TRUE(planted.listen(name_));
    const uid_t other = ::getuid() == 0 ? 65534 : ::getuid() + 1;
    if (::chown(QFile::encodeName(name_).constData(), other, static_cast<gid_t>(-1)) != 0) {
        GTEST_SKIP() << "only an administrator can give the socket to another user";
    }
    EXPECT_FALSE(DV_SingleInstance(name_).ActivateRunning());
}

TEST_F(DV_SingleInstanceTest, DefaultNameIsTheWindowTitleInTheUsersRuntimeFolder)
{
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder_.Path()));
    EXPECT_EQ(DV_SingleInstance::DefaultName(), name_);
}

// A runtime folder that is not the user's own (another user's, carried over by "su") takes no socket of this
// user's: the temporary folder's name is used, as when there is no runtime folder at all.
TEST_F(DV_SingleInstanceTest, AnotherUsersRuntimeFolderIsPassedBy)
{
    const QString fallback = QDir(QDir::tempPath()).filePath("TRAKVEL|Dervane-" + QString::number(::getuid()));
    const std::string others = folder_.File("other user");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(others)));
    const uid_t other = ::getuid() == 0 ? 65534 : ::getuid() + 1;
    // Without the right to give a folder away, the root folder is another user's.
    const std::string runtime = ::chown(others.c_str(), other, static_cast<gid_t>(-1)) == 0 ? others : "/";
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
    EXPECT_EQ(DV_SingleInstance::DefaultName(), fallback);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder_.File("missing")));
    EXPECT_EQ(DV_SingleInstance::DefaultName(), fallback);
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(DV_SingleInstance::DefaultName(), fallback);
}

} // namespace
