// The video stack's far end in the tests: baresip, a SIP client nobody here wrote, with its VP8
// and fake picture (colour bars: red, green, blue), configured from baresip/ beside this file;
// and the stack's window read back.
#pragma once

#include "tests/platform/line/sip/SipPeers.h"

#include <QApplication>
#include <QUdpSocket>
#include <QWidget>

namespace kx::test {

inline constexpr auto kCallDeadline = std::chrono::seconds(20);

// baresip as the far end, on its own ports, with a console that takes commands by UDP.
class CVideoBaresip
{
public:
    explicit CVideoBaresip(const QString& answerMode)
        : m_nPort(freeLoopbackPort()), m_nConsolePort(freeLoopbackPort())
    {
        writeFrom("config", {{"@SIP_PORT@", QString::number(m_nPort)},
                             {"@CONSOLE_PORT@", QString::number(m_nConsolePort)},
                             {"@SOURCE@", writeToneWav(m_dir.filePath("tone.wav"), 120, 440)}});
        writeFrom("accounts",
                  {{"@SIP_PORT@", QString::number(m_nPort)}, {"@ANSWERMODE@", answerMode}});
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
