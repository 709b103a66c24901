// The kexora executable as a user starts it: it prepares its data directory and registry for its
// user alone, shows the phone panel, a second start finds the first one running, and SIGTERM
// ends it in order.
#include "app/CKexApp.h"
#include "platform/calllog/CCallLog.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/win/Wait.h"
#include "tests/support/ProgramEnvironment.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/StoredInbox.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <utility>

namespace {

class StartupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_env = ProgramEnvironment(m_dir);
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

    // The one call the program logged, checked as this system's own, ended, with the direction,
    // result and a number that holds digits.
    CLOGINFO onlyLoggedCall(DWORD direction, DWORD result, const std::string& digits) const
    {
        CCallLog log(m_dir.filePath("data").toStdString() + '/');
        auto view = log.View();
        if (!view || view.value().size() != 1) {
            ADD_FAILURE() << "not one logged call";
            return {};
        }
        const CLOGINFO call = view.value().front().info;
        EXPECT_EQ(call.dwDirection, direction);
        EXPECT_EQ(call.dwResult, result);
        EXPECT_EQ(call.dwOtherApplication, 0u);
        EXPECT_NE(std::string(call.szNumber).find(digits), std::string::npos) << call.szNumber;
        // The far end sets the pace, so a call may take less than a second of the clock.
        EXPECT_NE(call.tEnd, 0);
        EXPECT_LE(call.tStart, call.tEnd);
        EXPECT_EQ(call.dwDuration, static_cast<DWORD>(call.tEnd - call.tStart));
        return call;
    }

    // The permission bits of a file or directory.
    static mode_t modeOf(const QString& path)
    {
        struct stat info
        {
        };
        return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? info.st_mode & 0777 : 0;
    }

    // Every file of the data and configuration directories: its bytes and when it was written.
    using FileSnapshot = std::map<QString, std::pair<QByteArray, QDateTime>>;
    FileSnapshot Snapshot() const
    {
        FileSnapshot files;
        for (const char* sub : {"data", "config"}) {
            QDirIterator it(m_dir.filePath(sub), QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
                files[file.fileName()] = {file.readAll(), QFileInfo(file).lastModified()};
            }
        }
        return files;
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
};

} // namespace

TEST_F(StartupTest, PreparesPrivateDataShowsThePanelAndEndsOnSigterm)
{
    QProcess first;
    start(first);
    ASSERT_TRUE(waitForOutput(first, "running"));
    EXPECT_EQ(modeOf(m_dir.filePath("data")), 0700u);
    EXPECT_EQ(modeOf(m_dir.filePath("config")), 0700u);
    EXPECT_EQ(modeOf(m_dir.filePath("config/user-registry.db")), 0600u);
    EXPECT_EQ(modeOf(m_dir.filePath("config/machine-registry.db")), 0600u);
    // The panel's first run made the first mailbox.
    EXPECT_TRUE(QFileInfo(m_dir.filePath("data/00000000.mbx")).isDir());
    EXPECT_EQ(modeOf(m_dir.filePath("data/MAILBOX.IDX")), 0600u);

    first.terminate(); // SIGTERM
    ASSERT_TRUE(waitForExit(first));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);

    // The panel saved where it stood.
    qputenv("KEXORA_CONFIG_DIR", m_dir.filePath("config").toUtf8());
    EXPECT_TRUE(kxhelpGetRegistryUserString("\\ControlPanel", "Window Position").has_value());
}

TEST_F(StartupTest, AnswersACallAndKeepsTheMessageOverItsEnd)
{
    QProcess kexora;
    start(kexora);
    ASSERT_TRUE(waitForOutput(kexora, "running"));
    // The shipped greetings and sounds are in the data directory for the user to replace.
    // The shipped sounds are copied in as the user's own files, like everything it writes.
    for (const char* sound : {"data/Default System Greeting.wav", "data/On-Hold Music.wav"}) {
        ASSERT_TRUE(QFileInfo::exists(m_dir.filePath(sound))) << sound;
        EXPECT_EQ(modeOf(m_dir.filePath(sound)), 0600u) << sound;
    }

    // A caller leaves a message on the answering machine.
    const QString voice = m_dir.filePath("voice.wav");
    ASSERT_TRUE(kx::test::WriteToneFile(voice, 440, 2000));
    QProcess caller;
    caller.setProcessEnvironment(m_env);
    caller.setProcessChannelMode(QProcess::MergedChannels);
    caller.start(KEXORA_LINE_PROGRAM, {"--number", "5550100", "--name", "Ada Lovelace", "call",
                                       "--listen", "8", "--play", voice, "--listen", "0"});
    ASSERT_TRUE(kx::WaitUntil([&] { return caller.state() == QProcess::NotRunning; },
                              std::chrono::seconds(90)) == kx::WaitResult::Satisfied);
    EXPECT_EQ(caller.exitCode(), 0) << caller.readAll().constData();

    kexora.terminate();
    ASSERT_TRUE(waitForExit(kexora));
    EXPECT_EQ(kexora.exitCode(), 0);

    // A start and a stop with no change in between write no file.
    const FileSnapshot before = Snapshot();
    QProcess again;
    start(again);
    ASSERT_TRUE(waitForOutput(again, "running"));
    again.terminate();
    ASSERT_TRUE(waitForExit(again));
    EXPECT_EQ(again.exitCode(), 0);
    EXPECT_EQ(Snapshot(), before);

    // A fresh load of the mailbox from disk holds the caller's message.
    EXPECT_EQ(StoredInboxSize(QDir(m_dir.path())), 1u);

    // The call log holds the call as the program took it.
    const auto call = onlyLoggedCall(kCallIncoming, crAnswered, "5550100");
    EXPECT_EQ(std::string(call.szName), "Ada Lovelace");
    EXPECT_TRUE(call.dwActivities & 0x08) << "a message was recorded";
}

TEST_F(StartupTest, AnotherProgramsMakeCallRequestIsDialled)
{
    QProcess kexora;
    start(kexora);
    ASSERT_TRUE(waitForOutput(kexora, "running"));

    QProcess farEnd;
    farEnd.setProcessEnvironment(m_env);
    farEnd.setProcessChannelMode(QProcess::MergedChannels);
    farEnd.start(KEXORA_LINE_PROGRAM, {"answer", "--listen", "1"});
    ASSERT_TRUE(farEnd.waitForStarted(5000));
    ASSERT_TRUE(waitForOutput(farEnd, "waiting"));

    QProcess request;
    request.setProcessEnvironment(m_env);
    request.start(KEXORA_SEND_PROGRAM,
                  {"--string", "5550123", "KexoraTapiRequests", "kexoraRequestMakeCall"});
    ASSERT_TRUE(request.waitForFinished(10000));
    EXPECT_EQ(request.exitCode(), 0) << request.readAllStandardError().constData();

    QByteArray heard;
    ASSERT_TRUE(kx::WaitUntil(
                    [&] {
                        heard += farEnd.readAll();
                        return farEnd.state() == QProcess::NotRunning;
                    },
                    std::chrono::seconds(60)) == kx::WaitResult::Satisfied);
    heard += farEnd.readAll();
    EXPECT_TRUE(heard.contains("the system dialled 5550123")) << heard.constData();
    kexora.terminate();
    ASSERT_TRUE(waitForExit(kexora));

    onlyLoggedCall(kCallOutgoing, crCompleted, "5550123");
}

TEST_F(StartupTest, DataDirectoryOpenToOthersIsClosedAndLogged)
{
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("data")));
    ASSERT_EQ(::chmod(m_dir.filePath("data").toLocal8Bit().constData(), 0755), 0);
    QProcess kexora;
    start(kexora);
    ASSERT_TRUE(waitForOutput(kexora, "running"));
    EXPECT_EQ(modeOf(m_dir.filePath("data")), 0700u);
    QFile log(m_dir.filePath("data/KEXORA.ERR"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("closed to them"));
    kexora.terminate();
    ASSERT_TRUE(waitForExit(kexora));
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

// The usage needs no display and never reaches the copy that is running, which goes on.
TEST_F(StartupTest, HelpPrintsTheUsageWithoutADisplayAndLeavesTheRunningProgramAlone)
{
    QProcess first;
    start(first);
    ASSERT_TRUE(waitForOutput(first, "running"));

    QProcessEnvironment noDisplay = m_env;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        noDisplay.remove(name);
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        QProcess help;
        help.setProcessEnvironment(noDisplay);
        help.start(KEXORA_EXE, {option});
        ASSERT_TRUE(help.waitForStarted(5000));
        ASSERT_TRUE(waitForExit(help));
        EXPECT_EQ(help.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(help.exitCode(), 0);
        const QByteArray usage = help.readAllStandardOutput();
        for (const char* text : {"Usage: kexora", "-NOSPLASH", "-MBX:\"id\"", "/gophone", "/gotam",
                                 "KEXORA_DATA_DIR", "KEXORA_CONFIG_DIR", "XDG_RUNTIME_DIR"})
            EXPECT_TRUE(usage.contains(text)) << text << " missing from:\n" << usage.toStdString();
        EXPECT_EQ(help.readAllStandardError(), QByteArray());
    }
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    ASSERT_TRUE(waitForExit(first));
    EXPECT_EQ(first.exitCode(), 0);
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
    // The user is told which file it is (without a screen the box goes to the standard error).
    const QByteArray output = kexora.readAll();
    EXPECT_TRUE(output.contains("cannot read its mailbox list")) << output.constData();
    EXPECT_TRUE(output.contains("MAILBOX.IDX")) << output.constData();
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_EQ(index.readAll(), garbage);
}
