// The dialog server in the running kexora program, with the test client, kexora-line and
// kexora-send as the other processes: vetoes and time-outs on a ringing line, the start and exit
// notifications, a second start, the panel raised over another program's window on an X display
// of the test's own, and ending the program through the server with its files whole.
#include "KexoraProcessFixture.h"
#include "tests/support/StoredInbox.h"

#include <QRegularExpression>
#include <QStandardPaths>

using namespace std::chrono_literals;

namespace {

class DialogServerProcessTest : public kx::test::KexoraProcessFixture
{
protected:
    void SetUp() override
    {
        KexoraProcessFixture::SetUp();
        // Long enough for a busy machine, short enough for the silent client.
        m_env.insert("KEXORA_CLIENT_TIMEOUT_MS", "3000");
        m_logPath = m_dir.Path("notifications.log");
    }

    QProcess& StartClient(const QString& name, const QStringList& options)
    {
        QProcess& client = Start(KX_DIALOG_CLIENT, options + QStringList{"--log", m_logPath, name});
        EXPECT_TRUE(WaitForOutput(client, "ready"));
        return client;
    }
    // Starts an X display of the test's own and points the programs started afterwards at it;
    // false when the display did not start.
    bool StartDisplay()
    {
        auto xvfb = std::make_unique<QProcess>();
        QProcess& display = *xvfb;
        m_processes.push_back(std::move(xvfb));
        QByteArray number;
        QObject::connect(&display, &QProcess::readyReadStandardOutput,
                         [&] { number += display.readAllStandardOutput(); });
        display.start("Xvfb",
                      {"-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp"});
        // The display's number, once it takes clients.
        if (kx::WaitUntil(
                [&] { return number.contains('\n') || display.state() == QProcess::NotRunning; },
                30s) != kx::WaitResult::Satisfied ||
            !number.contains('\n'))
            return false;
        m_env.insert("DISPLAY", ":" + QString::fromLatin1(number.trimmed()));
        m_env.insert("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    // The program whose window is on top of the display's windows: xwininfo lists the root
    // window's children top first, each mapped window with its class.
    QString TopProgram() const
    {
        QProcess xwininfo;
        xwininfo.setProcessEnvironment(m_env);
        xwininfo.start("xwininfo", {"-root", "-children"});
        if (!xwininfo.waitForFinished(10000))
            return {};
        static const QRegularExpression program(R"re(\("(kexora|kx_cover_window)")re");
        const QRegularExpressionMatch top =
            program.match(QString::fromLocal8Bit(xwininfo.readAllStandardOutput()));
        return top.hasMatch() ? top.captured(1) : QString();
    }
    // Nothing tells this process of a change in the stacking.
    bool WaitForTop(const QString& program)
    {
        return WaitLooking([&] { return TopProgram() == program; });
    }
    QStringList Log() const
    {
        QFile log(m_logPath);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QString m_logPath;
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
    // Every client heard the first ring (all at once, so in any order); the client that died in
    // it was dropped, and the others were asked whether to answer.
    ASSERT_EQ(
        kx::WaitUntil([&] { return Log().filter(QRegularExpression(" 2$")).size() >= 3; }, 60s),
        kx::WaitResult::Satisfied);
    const QStringList log = Log();
    QStringList firstRing = log.mid(0, 4);
    firstRing.sort();
    EXPECT_EQ(firstRing, (QStringList{"KxAgree 1", "KxDying 1", "KxVeto-1 1", "KxVeto-2 1"}));
    EXPECT_EQ(log.count("KxDying 1"), 1);
    QStringList asked = log.filter(QRegularExpression(" 2$")).mid(0, 3);
    asked.sort();
    EXPECT_EQ(asked, (QStringList{"KxAgree 2", "KxVeto-1 2", "KxVeto-2 2"}));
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
    EXPECT_EQ(Run(KEXORA_LINE_PROGRAM, {"--number", "5550100", "call", "--listen", "8", "--play",
                                        Voice(2), "--listen", "0"}),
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

TEST_F(DialogServerProcessTest, TheRaiseRequestAndASecondStartBringThePanelOverAnotherWindow)
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
        QStandardPaths::findExecutable("xwininfo").isEmpty())
        GTEST_SKIP() << "the windows' stacking is watched on an X display: install xvfb and "
                        "x11-utils";
    // The first start's setup wizard is done with, so the panel is the program's one window.
    Terminate(StartKexora());
    ASSERT_TRUE(StartDisplay()) << "Xvfb did not start";
    QProcess& kexora = StartKexora();
    ASSERT_TRUE(WaitForTop("kexora"));

    // Another program's window comes over the panel, and the raise request brings it back.
    EXPECT_TRUE(WaitForOutput(Start(KX_COVER_WINDOW, {}), "shown"));
    ASSERT_TRUE(WaitForTop("kx_cover_window"));
    EXPECT_EQ(Run(KEXORA_SEND_PROGRAM, {"DialogServerWindow", "kexoraFloatControlPanel"}), 0);
    EXPECT_TRUE(WaitForTop("kexora"));

    // So does a second start of the program, which then ends.
    EXPECT_TRUE(WaitForOutput(Start(KX_COVER_WINDOW, {}), "shown"));
    ASSERT_TRUE(WaitForTop("kx_cover_window"));
    EXPECT_EQ(Run(KEXORA_EXE, {}), 0);
    EXPECT_TRUE(WaitForTop("kexora"));
    Terminate(kexora);
}
