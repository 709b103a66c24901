// The SIP line's test peers, both from Debian and written by nobody here: kamailio as the
// registrar on 127.0.0.1 (kamailio.cfg beside this file: two accounts, registrations in memory;
// over TLS too, with a certificate of the test's own authority made by openssl) and baresip as
// the far end (its configuration written from baresip/ beside this file, with its
// own ports, sound file and recording). Each is started by its constructor and stopped by its
// destructor; waits are by condition with a deadline.
#pragma once

#include "platform/line/LineTypes.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sndfile.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace kx::test {

// A UDP and TCP port on 127.0.0.1 that nobody uses now, with the TCP port after it free too (a
// SIP peer listens for TLS there). It is drawn from below the media ports (the SIP line's RTP
// starts at 16384) and below the system's ephemeral range, so that no connection another process
// opens in the meantime is given it before the peer binds it.
inline quint16 freeLoopbackPort()
{
    const auto free = [](quint16 port) {
        QTcpServer server;
        QUdpSocket udp;
        return server.listen(QHostAddress::LocalHost, port) &&
               udp.bind(QHostAddress::LocalHost, port);
    };
    const auto tcpFree = [](quint16 port) {
        QTcpServer server;
        return server.listen(QHostAddress::LocalHost, port);
    };
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = static_cast<quint16>(QRandomGenerator::global()->bounded(10000, 16383));
        if (free(port) && tcpFree(port + 1))
            return port;
    }
    return 0;
}

// As waitFor, for what no event of this process tells of (a peer that starts to listen): a
// timer wakes the event loop to look again every interval.
inline bool waitForPolled(const std::function<bool()>& condition,
                          std::chrono::milliseconds deadline,
                          std::chrono::milliseconds interval = std::chrono::milliseconds(20))
{
    QTimer poll;
    poll.start(interval);
    return waitFor(condition, deadline);
}

// A peer ends with the test, also when the test is killed: it gets SIGTERM when its parent dies.
// It leads a process group of its own, so that stopProcess ends what it forks with it.
inline void endWithTheTest(QProcess& process)
{
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
}

// The headers of an answer to the request that come from it: its Via, From, Call-ID and CSeq,
// and its To with a tag; with the request's Contact too, followed by contactParams, when those
// are given.
inline QByteArray answerHeadersFor(const QByteArray& request, const char* contactParams = nullptr)
{
    QByteArray headers;
    for (const QByteArray& header : request.split('\n')) {
        const QByteArray line = header.trimmed();
        for (const char* name : {"Via:", "From:", "Call-ID:", "CSeq:"})
            if (line.startsWith(name))
                headers += line + "\r\n";
        if (line.startsWith("To:"))
            headers += line + ";tag=r1\r\n";
        if (contactParams && line.startsWith("Contact:"))
            headers += line + contactParams + "\r\n";
    }
    return headers;
}

// A mono 8 kHz WAV of the samples, for baresip to play into its call.
inline QString writeWav(const QString& path, const std::vector<short>& samples)
{
    SF_INFO info{};
    info.samplerate = kLineSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (!file)
        return {};
    sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return path;
}

// A tone of that many seconds.
inline std::vector<short> toneSamples(double seconds, double hertz)
{
    const auto count = static_cast<int>(seconds * kLineSampleRate);
    std::vector<short> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[static_cast<std::size_t>(i)] =
            static_cast<short>(8000 * std::sin(2 * M_PI * hertz * i / kLineSampleRate));
    return samples;
}

// A mono 8 kHz WAV of a tone, long enough for a call.
inline QString writeToneWav(const QString& path, double seconds, double hertz)
{
    return writeWav(path, toneSamples(seconds, hertz));
}

// The loudest stretch of a recording, as the mean absolute sample of its loudest second.
inline double loudness(const QString& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!file)
        return 0;
    std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_read_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    const std::size_t window = static_cast<std::size_t>(info.samplerate * info.channels);
    double best = 0;
    for (std::size_t start = 0; start + window <= samples.size(); start += window / 4) {
        double sum = 0;
        for (std::size_t i = start; i < start + window; ++i)
            sum += std::abs(samples[i]);
        best = std::max(best, sum / static_cast<double>(window));
    }
    return best;
}

// A peer's configuration file written from its template, each @FIELD@ filled in.
inline void fillTemplate(const QString& from, const QString& to,
                         const QList<QPair<QString, QString>>& values)
{
    QFile in(from);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << from.toStdString();
    QString text = QString::fromUtf8(in.readAll());
    for (const auto& [key, value] : values)
        text.replace(key, value);
    QFile out(to);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << to.toStdString();
    out.write(text.toUtf8());
}

inline void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // A peer that forks workers (kamailio) and is killed before it ended them would leave them
    // listening on its ports: the signals go to its whole process group where it leads one.
    const auto group = static_cast<pid_t>(process.processId());
    const auto send = [&](int number) {
        if (::kill(-group, number) != 0)
            ::kill(group, number);
    };
    send(SIGTERM);
    if (!process.waitForFinished(5000)) {
        send(SIGKILL);
        process.waitForFinished(5000);
    }
    ::kill(-group, SIGKILL);
}

// A certificate authority of the test's own, and a certificate for a server's name or address
// (127.0.0.1 unless told) that it signs, made with openssl in a temporary directory.
class CTestCertificates
{
public:
    explicit CTestCertificates(const QString& serverName = QStringLiteral("127.0.0.1"))
    {
        QFile extensions(m_dir.filePath("server.ext"));
        EXPECT_TRUE(extensions.open(QIODevice::WriteOnly));
        const bool address = !QHostAddress(serverName).isNull();
        extensions.write(QStringLiteral("subjectAltName=%1:%2\n")
                             .arg(address ? "IP" : "DNS", serverName)
                             .toUtf8());
        extensions.close();
        const QStringList ecKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                "-nodes"};
        openssl(QStringList{"req", "-x509"} + ecKey +
                QStringList{"-keyout", path("ca.key"), "-out", caFile(), "-days", "2", "-subj",
                            "/CN=Kexora Test Authority"});
        openssl(QStringList{"req"} + ecKey +
                QStringList{"-keyout", keyFile(), "-out", path("server.csr"), "-subj",
                            "/CN=" + serverName});
        openssl({"x509", "-req", "-in", path("server.csr"), "-CA", caFile(), "-CAkey",
                 path("ca.key"), "-CAcreateserial", "-out", certificateFile(), "-days", "2",
                 "-extfile", path("server.ext")});
    }
    QString caFile() const { return path("ca.pem"); }
    QString certificateFile() const { return path("server.pem"); }
    QString keyFile() const { return path("server.key"); }

private:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    static void openssl(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("openssl"), arguments);
        EXPECT_TRUE(process.waitForFinished(30000) && process.exitCode() == 0)
            << "openssl " << arguments.join(' ').toStdString() << ": "
            << process.readAll().toStdString();
    }

    QTemporaryDir m_dir;
};

// rtpengine (rtpengine-daemon) on 127.0.0.1 in userspace, as the registrar's media relay and
// T.38 gateway: kamailio drives it through its rtpengine module on the control port (the "ng"
// protocol, bencode over UDP), its media ports are a range of its own outside the lines'. The
// package's own configuration file is not read: its fixed command and web ports would meet those
// of another test's rtpengine.
class CRtpengine
{
public:
    CRtpengine() : m_nControl(freeLoopbackPort())
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_dir.filePath("rtpengine.log"));
        endWithTheTest(m_process);
        m_process.start(QStringLiteral("rtpengine"),
                        {"--config-file=none", "--table=-1", "--interface=127.0.0.1",
                         QStringLiteral("--listen-ng=127.0.0.1:%1").arg(m_nControl),
                         "--port-min=33000", "--port-max=33999", "--foreground", "--log-stderr",
                         "--log-level=6"});
        EXPECT_TRUE(m_process.waitForStarted(5000)) << "rtpengine does not start";
        // It answers a ping once it listens.
        EXPECT_TRUE(waitForPolled(
            [this] {
                QUdpSocket probe;
                probe.writeDatagram("kx d7:command4:pinge", QHostAddress::LocalHost, m_nControl);
                return probe.waitForReadyRead(200) &&
                       probe.receiveDatagram().data().contains("pong");
            },
            std::chrono::seconds(10)))
            << "rtpengine does not answer: " << log().toStdString();
    }
    ~CRtpengine() { stopProcess(m_process); }
    CRtpengine(const CRtpengine&) = delete;
    CRtpengine& operator=(const CRtpengine&) = delete;

    quint16 control() const { return m_nControl; }
    QString log() const
    {
        QFile file(m_dir.filePath("rtpengine.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
    quint16 m_nControl;
    QProcess m_process;
};

// kamailio's command line in a test: its configuration file, UDP and TCP at listen, its files in
// folder (-DD: it stays a child of the test, which can stop it; -E: it logs to its output); with
// certificates TLS too at tlsListen, the tls module's configuration written into folder.
inline QStringList kamailioArguments(const QString& config, const QString& listen,
                                     const QString& folder,
                                     const CTestCertificates* certificates = nullptr,
                                     const QString& tlsListen = QString())
{
    const QDir files(folder);
    QStringList arguments{"-f",  config,
                          "-DD", "-E",
                          "-l",  "udp:" + listen,
                          "-l",  "tcp:" + listen,
                          "-P",  files.filePath("kamailio.pid"),
                          "-Y",  folder,
                          "-w",  folder,
                          "-m",  "32",
                          "-M",  "8"};
    if (certificates) {
        QFile tlsConfig(files.filePath("tls.cfg"));
        EXPECT_TRUE(tlsConfig.open(QIODevice::WriteOnly));
        tlsConfig.write(QStringLiteral("[server:default]\nmethod = TLSv1.2+\n"
                                       "verify_certificate = no\nrequire_certificate = no\n"
                                       "private_key = %1\ncertificate = %2\n\n"
                                       "[client:default]\nmethod = TLSv1.2+\n"
                                       "verify_certificate = no\nrequire_certificate = no\n")
                            .arg(certificates->keyFile(), certificates->certificateFile())
                            .toUtf8());
        arguments << "-l"
                  << "tls:" + tlsListen << "-A"
                  << "WITH_TLS"
                  << "-A" << QStringLiteral("TLS_CONFIG=\"%1\"").arg(tlsConfig.fileName());
    }
    return arguments;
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

    // With AlsoTls it listens for TLS too, on a port of its own, with a certificate for
    // certifiedName (its own address unless told) from the authority in caFile().
    enum class Listen
    {
        PlainOnly,
        AlsoTls,
    };

    explicit CKamailio(Expiry expiry = Expiry::Normal, Listen listen = Listen::PlainOnly,
                       const QString& certifiedName = QStringLiteral("127.0.0.1"))
        : m_nPort(freeLoopbackPort()), m_expiry(expiry)
    {
        if (listen == Listen::AlsoTls) {
            m_pCertificates = std::make_unique<CTestCertificates>(certifiedName);
            m_nTlsPort = freeLoopbackPort();
        }
        start();
    }
    // Relays every call's media through rtpengine, its T.38 gateway: a call to the account
    // "second" reaches it as T.38, one from it as audio, whatever the caller offered.
    explicit CKamailio(const CRtpengine& gateway)
        : m_nPort(freeLoopbackPort()), m_expiry(Expiry::Normal), m_nGateway(gateway.control())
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
        QStringList arguments =
            kamailioArguments(QStringLiteral(KX_SIP_TEST_DIR "/kamailio.cfg"), listen, m_dir.path(),
                              m_pCertificates.get(), tlsAddress());
        if (m_expiry == Expiry::ShortRegistrations)
            arguments << "-A"
                      << "SHORT_REGISTRATIONS";
        if (m_nGateway != 0)
            arguments << "-A"
                      << "WITH_RTPENGINE"
                      << "-A"
                      << QStringLiteral("RTPENGINE_SOCK=\"udp:127.0.0.1:%1\"").arg(m_nGateway);
        m_process.start(QStringLiteral("kamailio"), arguments);
        EXPECT_TRUE(m_process.waitForStarted(5000)) << "kamailio does not start";
        // It listens once it has read its configuration; a client that came earlier over TCP
        // would be refused.
        EXPECT_TRUE(waitForPolled(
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
    QString tlsAddress() const { return QStringLiteral("127.0.0.1:%1").arg(m_nTlsPort); }
    // The authority that signed the TLS certificate; empty without TLS.
    QString caFile() const { return m_pCertificates ? m_pCertificates->caFile() : QString(); }
    QString log() const
    {
        QFile file(m_dir.filePath("kamailio.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
    quint16 m_nPort;
    Expiry m_expiry;
    std::unique_ptr<CTestCertificates> m_pCertificates;
    quint16 m_nTlsPort = 0;
    quint16 m_nGateway = 0; // rtpengine's control port; 0: none
    QProcess m_process;
};

// How baresip reaches the registrar and carries its calls' audio.
struct BaresipMedia
{
    bool m_bTls = false;  // registers and calls over TLS (the registrar must listen for it)
    bool m_bSrtp = false; // requires SRTP (SDES) for every call, as "mediaenc=srtp-mand"
};

// A lossy stretch of network between baresip and the registrar (lossy_relay.py beside this
// file): a baresip that registers and dials through address() has that share of the RTP it
// sends to the calls it makes lost on the way, as the seeded dice draw; what it hears passes
// whole.
class CLossyRelay
{
public:
    CLossyRelay(const CKamailio& registrar, int lossPercent)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith("sip "))
                    m_strAddress = line.mid(4);
                else if (line.startsWith("lost "))
                    m_nLost = line.section(' ', 1, 1).toInt();
            }
        });
        endWithTheTest(m_process);
        m_process.start(QStringLiteral("python3"),
                        {QStringLiteral(KX_SIP_TEST_DIR "/lossy_relay.py"), registrar.address(),
                         QStringLiteral("--loss"), QString::number(lossPercent)});
        EXPECT_TRUE(waitFor([this] { return !m_strAddress.isEmpty(); }, std::chrono::seconds(20)))
            << "the relay does not listen";
    }
    ~CLossyRelay() { stopProcess(m_process); }
    CLossyRelay(const CLossyRelay&) = delete;
    CLossyRelay& operator=(const CLossyRelay&) = delete;

    const QString& address() const { return m_strAddress; }
    // The RTP datagrams dropped so far.
    int lost() const { return m_nLost; }

private:
    QProcess m_process;
    QString m_strAddress;
    int m_nLost = 0;
};

// baresip as the account "caller" ("Test Caller"): it plays sourceWav into every call and
// records what it hears under recordings(). answerMode "auto" answers the calls it gets. With a
// relay, its SIP goes to the registrar through it, and so does the audio of the calls it makes.
class CBaresip
{
public:
    CBaresip(const CKamailio& registrar, const QString& sourceWav, const QString& answerMode,
             const QStringList& commands = {}, BaresipMedia media = {},
             const CLossyRelay* relay = nullptr)
        : m_nPort(freeLoopbackPort())
    {
        QDir().mkpath(recordings());
        writeFrom(QStringLiteral("config"),
                  {{"@SIP_PORT@", QString::number(m_nPort)},
                   {"@CONSOLE_PORT@", QString::number(freeLoopbackPort())},
                   {"@SOURCE@", sourceWav},
                   {"@RECORDINGS@", recordings()},
                   {"@CAFILE@", media.m_bTls ? "sip_cafile\t\t" + registrar.caFile() : ""}});
        writeFrom(QStringLiteral("accounts"),
                  {{"@REGISTRAR@", media.m_bTls ? registrar.tlsAddress() + ";transport=tls"
                                   : relay      ? relay->address()
                                                : registrar.address()},
                   {"@ANSWERMODE@", answerMode},
                   {"@MEDIAENC@", media.m_bSrtp ? ";mediaenc=srtp-mand" : ""}});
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
        fillTemplate(QStringLiteral(KX_SIP_TEST_DIR "/baresip/") + name, m_dir.filePath(name),
                     values);
    }

    QTemporaryDir m_dir;
    quint16 m_nPort;
    QProcess m_process;
    QString m_strLog;
};

} // namespace kx::test
