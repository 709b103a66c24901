// The kexora executable as a user starts it: it prepares its data directory and registry, a
// second start finds the first one running, and SIGTERM ends it in order.
#include "platform/win/Wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class StartupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("KEXORA_DATA_DIR", m_dir.filePath("data"));
        m_env.insert("KEXORA_CONFIG_DIR", m_dir.filePath("config"));
        m_env.insert("XDG_RUNTIME_DIR", m_dir.filePath("run"));
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
    }

    void start(QProcess& process)
    {
        process.setProcessEnvironment(m_env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(KEXORA_EXE, {});
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    static bool waitForOutput(QProcess& process, const QByteArray& text)
    {
        QByteArray seen;
        return kx::WaitUntil(
                   [&] {
                       seen += process.readAll();
                       return seen.contains(text);
                   },
                   std::chrono::seconds(10)) == kx::WaitResult::Satisfied;
    }

    static bool waitForExit(QProcess& process)
    {
        return kx::WaitUntil([&] { return process.state() == QProcess::NotRunning; },
                             std::chrono::seconds(10)) == kx::WaitResult::Satisfied;
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
};

} // namespace

TEST_F(StartupTest, PreparesDataAndRegistryAndEndsOnSigterm)
{
    QProcess first;
    start(first);
    ASSERT_TRUE(waitForOutput(first, "running"));
    EXPECT_TRUE(QFileInfo(m_dir.filePath("data")).isDir());
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath("config/user-registry.db")));
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath("config/machine-registry.db")));

    first.terminate(); // SIGTERM
    ASSERT_TRUE(waitForExit(first));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(StartupTest, SecondStartFindsTheFirstRunning)
{
    QProcess first;
    start(first);
    ASSERT_TRUE(waitForOutput(first, "running"));

    QProcess second;
    start(second);
    ASSERT_TRUE(waitForExit(second));
    EXPECT_TRUE(second.readAll().contains("already running"));
    EXPECT_EQ(second.exitCode(), 0);

    first.kill();
    ASSERT_TRUE(waitForExit(first));
}

TEST_F(StartupTest, DamagedMailboxIndexStopsStartUpAndIsKept)
{
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("data")));
    QFile index(m_dir.filePath("data/MAILBOX.IDX"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    const QByteArray garbage("not a mailbox index at all");
    index.write(garbage);
    index.close();

    QProcess kexora;
    start(kexora);
    ASSERT_TRUE(waitForExit(kexora));
    EXPECT_NE(kexora.exitCode(), 0);
    EXPECT_TRUE(kexora.readAll().contains("mailbox index"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_EQ(index.readAll(), garbage);
}
