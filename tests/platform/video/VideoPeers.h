// The video stack's far end in the tests: baresip, a SIP client nobody here wrote, with its VP8
// and fake picture (colour bars: red, green, blue), configured from baresip/ beside this file;
// the stack's notifications as the panel's callback gets them; and the stack's window read back.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/kxhelp/kxhelp.h"
#include "tests/platform/line/sip/SipPeers.h"

#include <QApplication>
#include <QImage>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QWidget>

namespace kx::test {

inline constexpr auto kCallDeadline = std::chrono::seconds(20);

// baresip as the far end "bob", on its own ports, with a console that takes commands by UDP;
// reached straight at address(), or registered at the provider given (password "bob-secret").
class CVideoBaresip
{
public:
    explicit CVideoBaresip(const QString& answerMode, const QString& registrar = QString())
        : m_nPort(freeLoopbackPort()), m_nConsolePort(freeLoopbackPort())
    {
        writeFrom("config", {{"@SIP_PORT@", QString::number(m_nPort)},
                             {"@CONSOLE_PORT@", QString::number(m_nConsolePort)},
                             {"@SOURCE@", writeToneWav(m_dir.filePath("tone.wav"), 120, 440)}});
        writeFrom("accounts",
                  {{"@DOMAIN@",
                    registrar.isEmpty() ? QStringLiteral("127.0.0.1:%1").arg(m_nPort) : registrar},
                   {"@REGISTRATION@",
                    registrar.isEmpty() ? "regint=0;" : "auth_pass=bob-secret;regint=3600;"},
                   {"@ANSWERMODE@", answerMode}});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            m_strLog += QString::fromUtf8(m_process.readAllStandardOutput());
        });
        endWithTheTest(m_process);
        m_process.start("stdbuf", {"-oL", "baresip", "-f", m_dir.path()});
        EXPECT_TRUE(m_process.waitForStarted(5000)) << "baresip does not start";
        EXPECT_TRUE(
            waitFor([this] { return m_strLog.contains("baresip is ready"); }, kCallDeadline))
            << m_strLog.toStdString();
    }
    ~CVideoBaresip() { stopProcess(m_process); }

    QString address() const { return QStringLiteral("sip:bob@127.0.0.1:%1").arg(m_nPort); }
    void command(const QString& text)
    {
        QUdpSocket console;
        console.writeDatagram((text + "\n").toUtf8(), QHostAddress::LocalHost, m_nConsolePort);
    }
    const QString& log() const { return m_strLog; }
    qint64 pid() const { return m_process.processId(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    void writeFrom(const char* name, const QList<QPair<QString, QString>>& values)
    {
        fillTemplate(QStringLiteral(KX_VIDEO_TEST_DIR "/baresip/") + name, m_dir.filePath(name),
                     values);
    }

    QTemporaryDir m_dir;
    quint16 m_nPort;
    quint16 m_nConsolePort;
    QProcess m_process;
    QString m_strLog;
};

// kamailio as the SIP provider of tests/platform/video/kamailio.cfg: the accounts "kexora" and
// "bob" (at +15550100), every new call challenged for the caller's password. It listens for UDP
// and TCP at address(); with AlsoTls for TLS too at tlsAddress(), with a certificate for
// certifiedName from the authority in caFile(), on the port after address()'s.
class CVideoProvider
{
public:
    using Listen = CKamailio::Listen;

    explicit CVideoProvider(Listen listen = Listen::PlainOnly,
                            const QString& certifiedName = QStringLiteral("127.0.0.1"))
    {
        if (listen == Listen::AlsoTls)
            m_pCertificates = std::make_unique<CTestCertificates>(certifiedName);
        // Its output comes through a pipe, whose every line wakes the test's waits.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            m_strLog += QString::fromUtf8(m_process.readAllStandardOutput());
        });
        endWithTheTest(m_process);
        // A port found free can be taken by another program before kamailio binds it; kamailio
        // then ends at once, and starts again on another port.
        bool listening = false;
        for (int attempt = 0; attempt < 3 && !listening; ++attempt)
            listening = start(freeLoopbackPort());
        EXPECT_TRUE(listening) << "kamailio does not listen";
    }
    ~CVideoProvider() { stopProcess(m_process); }

    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_nPort); }
    QString tlsAddress() const { return QStringLiteral("127.0.0.1:%1").arg(m_nTlsPort); }
    QString caFile() const { return m_pCertificates ? m_pCertificates->caFile() : QString(); }
    const QString& log() const { return m_strLog; }

private:
    // Starts it on the port; true once it listens there.
    bool start(quint16 port)
    {
        m_nPort = port;
        if (m_pCertificates)
            m_nTlsPort = port + 1; // free too, as the port was chosen
        const QString listen = QStringLiteral("127.0.0.1:%1").arg(m_nPort);
        m_process.start("kamailio",
                        kamailioArguments(KX_VIDEO_TEST_DIR "/kamailio.cfg", listen, m_dir.path(),
                                          m_pCertificates.get(), tlsAddress()));
        EXPECT_TRUE(m_process.waitForStarted(5000)) << "kamailio does not start";
        // It listens once it has read its configuration: until then each try to connect is
        // refused, and the refusal (an event) wakes the wait for the next try.
        QTcpSocket probe;
        waitFor(
            [&] {
                if (m_process.state() == QProcess::NotRunning)
                    return true;
                if (probe.state() == QAbstractSocket::UnconnectedState)
                    probe.connectToHost(QHostAddress::LocalHost, m_nPort);
                return probe.state() == QAbstractSocket::ConnectedState;
            },
            kCallDeadline);
        if (probe.state() == QAbstractSocket::ConnectedState)
            return true;
        stopProcess(m_process);
        return false;
    }

    QTemporaryDir m_dir;
    quint16 m_nPort = 0;
    std::unique_ptr<CTestCertificates> m_pCertificates;
    quint16 m_nTlsPort = 0;
    QProcess m_process;
    QString m_strLog;
};

// The second-generation stack's notifications, recorded in order as the panel's callback would
// get them (Record is the callback, the recorder its context), and waited for one at a time.
class CStackNotifications
{
public:
    struct Notification
    {
        WORD code;
        std::vector<BYTE> record;
        DWORD field(std::size_t offset) const
        {
            DWORD value = 0;
            if (offset + 4 <= record.size())
                std::memcpy(&value, record.data() + offset, 4);
            return value;
        }
        // An offer's caller text.
        std::string caller() const
        {
            return record.size() > 24 ? std::string(reinterpret_cast<const char*>(&record[24]))
                                      : std::string();
        }
    };

    static void Record(DWORD code, DWORD, const BYTE* record, std::size_t size, void* context)
    {
        static_cast<CStackNotifications*>(context)->m_all.push_back(
            {static_cast<WORD>(code), std::vector<BYTE>(record, record + size)});
    }
    // The first notification of the code after those already taken, waited for.
    std::optional<Notification> next(WORD code)
    {
        std::optional<Notification> found;
        waitFor(
            [&] {
                for (; m_nTaken < m_all.size(); ++m_nTaken) {
                    if (m_all[m_nTaken].code == code) {
                        found = m_all[m_nTaken++];
                        return true;
                    }
                }
                return false;
            },
            kCallDeadline);
        return found;
    }
    bool any(WORD code) const
    {
        return std::any_of(m_all.begin(), m_all.end(),
                           [code](const Notification& n) { return n.code == code; });
    }
    bool empty() const { return m_all.empty(); }

private:
    std::vector<Notification> m_all;
    std::size_t m_nTaken = 0;
};

// The picture the tests send in place of a camera, yellow above and blue below, made the user's
// "VideoPictureFile".
inline bool useYellowAboveBluePicture(const QString& file)
{
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    for (int y = 120; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            picture.setPixelColor(x, y, Qt::blue);
    return picture.save(file) &&
           kxhelpSetRegistryUserString("\\ControlPanel", "VideoPictureFile", file.toStdString());
}
// baresip's snapshot of what it receives, taken now: the picture above, at the size given
// (none: any), within the deadline.
inline void expectBaresipSeesYellowAboveBlue(CVideoBaresip& far, QSize size = {})
{
    const QString snapshot = far.path("snapshot.png");
    QFile::remove(snapshot);
    far.command("/snapshot_recv " + snapshot);
    QImage received;
    ASSERT_TRUE(waitFor([&] { return received.load(snapshot); }, kCallDeadline))
        << far.log().toStdString();
    if (size.isValid()) {
        EXPECT_EQ(received.size(), size);
    }
    const QColor top = received.pixelColor(received.width() / 2, received.height() / 4);
    const QColor bottom = received.pixelColor(received.width() / 2, received.height() * 3 / 4);
    EXPECT_GT(top.red(), 180);
    EXPECT_GT(top.green(), 180);
    EXPECT_LT(top.blue(), 80);
    EXPECT_LT(bottom.red(), 80);
    EXPECT_GT(bottom.blue(), 180);
}

inline QWidget* videoWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->accessibleName() == "Video" && widget->isVisible())
            return widget;
    }
    return nullptr;
}
// The window's far picture shows baresip's bars: red, green and blue from left to right.
inline bool windowShowsBars()
{
    QWidget* window = videoWindow();
    if (!window)
        return false;
    const QImage shot = window->grab().toImage();
    const int y = shot.height() / 3; // above the self view
    const auto is = [&](int x, QColor want) {
        const QColor c = shot.pixelColor(x, y);
        return std::abs(c.red() - want.red()) < 70 && std::abs(c.green() - want.green()) < 70 &&
               std::abs(c.blue() - want.blue()) < 70;
    };
    return is(shot.width() / 6, Qt::red) && is(shot.width() / 2, Qt::green) &&
           is(shot.width() * 5 / 6, Qt::blue);
}

} // namespace kx::test
