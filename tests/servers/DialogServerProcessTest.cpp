// The dialog server in the running kexora program, with the test client, kexora-line and
// kexora-send as the other processes: vetoes and time-outs on a ringing line, the start and exit
// notifications, a second start, and ending the program through the server with its files whole.
#include "platform/win/Wait.h"
#include "tests/support/StoredInbox.h"
#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

class DialogServerProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsReady());
        // The programs started get the test's directories.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
        // Long enough for a busy machine, short enough for the silent client.
        m_env.insert("KEXORA_CLIENT_TIMEOUT_MS", "3000");
        m_logPath = m_dir.Path("notifications.log");
    }

    void TearDown() override
    {
        // Clients told to stay silent, and whatever a failed test left running.
        for (const auto& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    // Starts a program with the test's directories; its output is collected as it comes.
    QProcess& Start(const QString& program, const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        QProcess* raw = process.get();
        m_output[raw];
        QObject::connect(raw, &QProcess::readyRead,
                         [this, raw] { m_output[raw] += raw->readAll(); });
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(10000)) << program.toStdString();
        m_processes.push_back(std::move(process));
        return *raw;
    }
    QProcess& StartKexora()
    {
        QProcess& kexora = Start(KEXORA_EXE, {});
        EXPECT_TRUE(WaitForOutput(kexora, "running"));
        return kexora;
    }
    QProcess& StartClient(const QString& name, const QStringList& options)
    {
        QProcess& client = Start(KX_DIALOG_CLIENT, options + QStringList{"--log", m_logPath, name});
        EXPECT_TRUE(WaitForOutput(client, "ready"));
        return client;
    }
    bool WaitForOutput(QProcess& process, const QByteArray& text)
    {
        return kx::WaitUntil([&] { return m_output[&process].contains(text); }, 60s) ==
               kx::WaitResult::Satisfied;
    }
    static bool WaitForExit(QProcess& process)
    {
        return kx::WaitUntil([&] { return process.state() == QProcess::NotRunning; }, 90s) ==
               kx::WaitResult::Satisfied;
    }
    // Runs a program to its end; its exit code, or -1 when it did not end normally.
    int Run(const QString& program, const QStringList& arguments)
    {
        QProcess& process = Start(program, arguments);
        if (!WaitForExit(process) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }
    QString Output(QProcess& process) { return QString::fromUtf8(m_output[&process]); }
    QStringList Log() const
    {
        QFile log(m_logPath);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    void Terminate(QProcess& kexora)
    {
        EXPECT_EQ(Run(KEXORA_SEND_PROGRAM, {"DialogServerWindow", "kexoraTerminate"}), 0);
        ASSERT_TRUE(WaitForExit(kexora));
        EXPECT_EQ(kexora.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(kexora.exitCode(), 0) << Output(kexora).toStdString();
    }

    TestIsolation m_dir; // fresh data, configuration and runtime directories for each test
    QProcessEnvironment m_env;
    QString m_logPath;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    std::map<QProcess*, QByteArray> m_output;
};

} // namespace

TEST_F(DialogServerProcessTest, RegistrationStopsAtAHundredAndRefusesStrangers)
{
    QProcess& kexora = StartKexora();
    QProcess& many = StartClient("KxMany", {"--count", "101"});
    const QStringList lines = Output(many).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.filter(QRegularExpression(" 1$")).size(), 100);
    EXPECT_TRUE(lines.contains("register KxMany-101 0")) << lines.join(", ").toStdString();

    // A name no window has, and one that is not registered.
    QProcess& stranger = Start(KEXORA_SEND_PROGRAM, {"--string", "KxStranger", "DialogServerWindow",
                                                     "kexoraRegisterApp", "1"});
    ASSERT_TRUE(WaitForExit(stranger));
    EXPECT_EQ(Output(stranger).trimmed(), "0");
    QProcess& leave = Start(KEXORA_SEND_PROGRAM, {"--string", "KxMany-101", "DialogServerWindow",
                                                  "kexoraRegisterApp", "0"});
    ASSERT_TRUE(WaitForExit(leave));
    EXPECT_EQ(Output(leave).trimmed(), "0");
    Terminate(kexora);
    EXPECT_EQ(Log().size(), 100) << "the exit reaches the hundred registered";
}

TEST_F(DialogServerProcessTest, AnAutoAnswerVetoLeavesTheCallUnansweredEveryClientAsked)
{
    QProcess& kexora = StartKexora();
    QProcess& dying = StartClient("KxDying", {"--answer", "die"});
    StartClient("KxVeto", {"--count", "2", "--answer", "veto", "--twice"});
    StartClient("KxAgree", {});

    const int line = Run(KEXORA_LINE_PROGRAM, {"--rings", "8", "call", "--listen", "1"});
    EXPECT_EQ(line, 1) << "the system did not answer";
    ASSERT_TRUE(WaitForExit(dying));
    // The ring and auto-answer notifications came in the order of registration; the client that
    // died in the first one was dropped and the walk went on.
    ASSERT_EQ(kx::WaitUntil([&] { return Log().contains("KxAgree 2"); }, 60s),
              kx::WaitResult::Satisfied);
    const QStringList log = Log();
    EXPECT_EQ(log.mid(0, 4), (QStringList{"KxDying 1", "KxVeto-1 1", "KxVeto-2 1", "KxAgree 1"}));
    EXPECT_EQ(log.count("KxDying 1"), 1);
    const qsizetype answer = log.indexOf("KxVeto-1 2");
    ASSERT_GE(answer, 0);
    EXPECT_EQ(log.mid(answer, 3), (QStringList{"KxVeto-1 2", "KxVeto-2 2", "KxAgree 2"}));
    Terminate(kexora);
}

TEST_F(DialogServerProcessTest, ASilentClientCostsOneTimeOutAndTheCallIsStillAnswered)
{
    QProcess& kexora = StartKexora();
    StartClient("KxSilent", {"--answer", "silent"});
    StartClient("KxAsker", {"--answer", "offhook"});

    EXPECT_EQ(Run(KEXORA_LINE_PROGRAM, {"--rings", "8", "call", "--listen", "1"}), 0);
    const QStringList log = Log();
    EXPECT_EQ(log.count("KxSilent 1"), 1) << log.join(", ").toStdString();
    EXPECT_EQ(log.filter("KxSilent").size(), 1) << "dropped after its time-out";
    // Asked from inside the notification, while the line rings: not off hook.
    EXPECT_TRUE(log.contains("KxAsker 2")) << log.join(", ").toStdString();
    EXPECT_TRUE(log.contains("KxAsker offhook 0"));
    EXPECT_FALSE(log.contains("KxAsker offhook failed"));
    Terminate(kexora);
}

TEST_F(DialogServerProcessTest, StartReachesAnUnregisteredClientAndExitTheRegistered)
{
    StartClient("KxWatcher", {"--no-register"});
    QProcess& kexora = StartKexora();
    ASSERT_EQ(kx::WaitUntil([&] { return Log().contains("KxWatcher 4"); }, 30s),
              kx::WaitResult::Satisfied);
    StartClient("KxRegistered", {});
    Terminate(kexora);
    EXPECT_EQ(Log(), (QStringList{"KxWatcher 4", "KxRegistered 5"}));
}

TEST_F(DialogServerProcessTest, SecondStartRaisesThePanelAndTerminateKeepsTheMessage)
{
    QProcess& kexora = StartKexora();
    EXPECT_EQ(Run(KEXORA_LINE_PROGRAM, {"--number", "5550100", "call", "--listen", "8", "--tones",
                                        "123", "--listen", "0"}),
              0);

    QProcess& second = Start(KEXORA_EXE, {});
    ASSERT_TRUE(WaitForExit(second));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(Output(second).contains("already running"));
    EXPECT_EQ(Run(KEXORA_SEND_PROGRAM, {"DialogServerWindow", "kexoraFloatControlPanel"}), 0);
    EXPECT_EQ(Run(KEXORA_SEND_PROGRAM, {"DialogServerWindow", "kexoraIsOffHook"}), 0);

    Terminate(kexora);
    // A fresh load of the mailbox from disk holds the caller's message.
    EXPECT_EQ(StoredInboxSize(QDir(m_dir.Root())), 1u);
}
