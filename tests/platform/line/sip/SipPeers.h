// The SIP line's test peers, both from Debian and written by nobody here: kamailio as the
// registrar on 127.0.0.1 (kamailio.cfg beside this file: two accounts, registrations in memory)
// and baresip as the far end (its configuration written from baresip/ beside this file, with its
// own ports, sound file and recording). Each is started by its constructor and stopped by its
// destructor; waits are by condition with a deadline.
#pragma once

#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/prctl.h>

namespace kx::test {

// A UDP and TCP port on 127.0.0.1 that nobody uses now.
inline quint16 freeLoopbackPort()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QUdpSocket probe;
        if (!probe.bind(QHostAddress::LocalHost, 0))
            continue;
        return probe.localPort();
    }
    return 0;
}

// A peer ends with the test, also when the test is killed: it gets SIGTERM when its parent dies.
inline void endWithTheTest(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

inline void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

class CKamailio
{
public:
    // Registrations last as long as the clients ask, up to an hour; with ShortRegistrations at
    // most 5 s, so that a client renews its registration within a test's time.
    enum class Expiry
    {
        Normal,
        ShortRegistrations,
    };

    explicit CKamailio(Expiry expiry = Expiry::Normal)
        : m_nPort(freeLoopbackPort()), m_expiry(expiry)
    {
        start();
    }
    ~CKamailio() { stop(); }
    CKamailio(const CKamailio&) = delete;
    CKamailio& operator=(const CKamailio&) = delete;

    // Starts it (again) on its port, with no registrations: they are kept in memory only.
    void start()
    {
        const QString listen = QStringLiteral("127.0.0.1:%1").arg(m_nPort);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_dir.filePath("kamailio.log"), QIODevice::Append);
        endWithTheTest(m_process);
        // -DD: stays a child of the test, which can stop it; -E: logs to its output.
        QStringList arguments{"-f",  QStringLiteral(KX_SIP_TEST_DIR "/kamailio.cfg"),
                              "-DD", "-E",
                              "-l",  "udp:" + listen,
                              "-l",  "tcp:" + listen,
                              "-P",  m_dir.filePath("kamailio.pid"),
                              "-Y",  m_dir.path(),
                              "-w",  m_dir.path(),
                              "-m",  "32",
                              "-M",  "8"};
        if (m_expiry == Expiry::ShortRegistrations)
            arguments << "-A"
                      << "SHORT_REGISTRATIONS";
        m_process.start(QStringLiteral("kamailio"), arguments);
        EXPECT_TRUE(m_process.waitForStarted(5000)) << "kamailio does not start";
        // It listens once it has read its configuration; a client that came earlier over TCP
        // would be refused.
        EXPECT_TRUE(waitFor(
            [this] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, m_nPort);
                return probe.waitForConnected(200);
            },
            std::chrono::seconds(10)))
            << "kamailio does not listen";
    }
    void stop() { stopProcess(m_process); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    quint16 port() const { return m_nPort; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_nPort); }
    QString log() const
    {
        QFile file(m_dir.filePath("kamailio.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
    quint16 m_nPort;
    Expiry m_expiry;
    QProcess m_process;
};

// baresip as the account "caller" ("Test Caller"): it plays sourceWav into every call and
// records what it hears under recordings(). answerMode "auto" answers the calls it gets.
class CBaresip
{
public:
    CBaresip(const CKamailio& registrar, const QString& sourceWav, const QString& answerMode,
             const QStringList& commands = {})
        : m_nPort(freeLoopbackPort())
    {
        QDir().mkpath(recordings());
        writeFrom(QStringLiteral("config"), {{"@SIP_PORT@", QString::number(m_nPort)},
                                             {"@SOURCE@", sourceWav},
                                             {"@RECORDINGS@", recordings()}});
        writeFrom(QStringLiteral("accounts"),
                  {{"@REGISTRAR@", registrar.address()}, {"@ANSWERMODE@", answerMode}});
        // Line-buffered, so its log shows each event as it happens.
        QStringList arguments{"-oL", "baresip", "-f", m_dir.path()};
        for (const QString& command : commands)
            arguments << "-e" << command;
        // Its output comes through a pipe, whose every line wakes the test's waits.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            m_strLog += QString::fromUtf8(m_process.readAllStandardOutput());
        });
        endWithTheTest(m_process);
        m_process.start(QStringLiteral("stdbuf"), arguments);
        EXPECT_TRUE(m_process.waitForStarted(5000)) << "baresip does not start";
    }
    ~CBaresip()
    {
        resume(); // a stopped process would keep its SIGTERM pending
        stopProcess(m_process);
    }
    CBaresip(const CBaresip&) = delete;
    CBaresip& operator=(const CBaresip&) = delete;

    // Stops baresip where it stands (SIGSTOP): its call stays up at the registrar and at the
    // system's end, but no packet of it goes out any more, as when the network drops them.
    void pause() { signal(SIGSTOP); }
    void resume() { signal(SIGCONT); }

    // Its SIP port on 127.0.0.1, where an INVITE reaches it straight.
    quint16 port() const { return m_nPort; }
    QString recordings() const { return m_dir.filePath("recordings"); }
    const QString& log() const { return m_strLog; }
    bool logShows(const QString& text) const { return m_strLog.contains(text); }

private:
    void signal(int number)
    {
        if (m_process.state() == QProcess::Running)
            ::kill(static_cast<pid_t>(m_process.processId()), number);
    }

    void writeFrom(const QString& name, const QList<QPair<QString, QString>>& values)
    {
        QFile in(QStringLiteral(KX_SIP_TEST_DIR "/baresip/") + name);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(in.readAll());
        for (const auto& [key, value] : values)
            text.replace(key, value);
        QFile out(m_dir.filePath(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }

    QTemporaryDir m_dir;
    quint16 m_nPort;
    QProcess m_process;
    QString m_strLog;
};

} // namespace kx::test
