/*
 * Runs one kexora process at a time on a private environment and follows it from outside through
 * its log and its processor clock. start() launches it and polls the log, stop() ends it, and the
 * destructor calls stop() so that no process outlives the object. The log is appended across
 * starts, so m_nStarts remembers how many running lines earlier successful starts have used up.
 */
#include "tools/bench/KexoraProgram.h"

#include "tests/support/ProgramEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <ctime>

KexoraProgram::KexoraProgram(const QTemporaryDir& root)
    : m_env(ProgramEnvironment(root)), m_strLog(root.filePath("kexora.log"))
{
    for (const char* sub : {"data", "config", "run"}) {
        QDir().mkpath(root.filePath(sub));
        QFile::setPermissions(root.filePath(sub), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner);
    }
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        m_env.insert("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM"));
}

KexoraProgram::~KexoraProgram()
{
    stop();
}

bool KexoraProgram::start()
{
    m_kexora.setProcessEnvironment(m_env);
    m_kexora.setProcessChannelMode(QProcess::MergedChannels);
    m_kexora.setStandardOutputFile(m_strLog, QIODevice::Append);
    m_kexora.start(QStringLiteral(KEXORA_PROGRAM), {});
    const QDeadlineTimer deadline(std::chrono::seconds(60));
    while (!deadline.hasExpired()) {
        // The wait doubles as the polling interval, and a program that ends before announcing
        // itself counts as a failed start.
        if (m_kexora.waitForFinished(50))
            return false;
        // On a second start the log already holds one such line, so only a count of 2 exceeds
        // m_nStarts = 1.
        if (log().count("kexora: running") > m_nStarts) {
            ++m_nStarts;
            return true;
        }
    }
    return false;
}

bool KexoraProgram::stop()
{
    // Makes a repeated stop harmless, as when the destructor follows an explicit one.
    if (m_kexora.state() == QProcess::NotRunning)
        return true;
    m_kexora.terminate();
    if (m_kexora.waitForFinished(30000))
        return m_kexora.exitStatus() == QProcess::NormalExit;
    m_kexora.kill();
    m_kexora.waitForFinished(10000);
    return false;
}

QByteArray KexoraProgram::log() const
{
    QFile file(m_strLog);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList KexoraProgram::storedFaxes() const
{
    QStringList faxes;
    QDirIterator it(m_env.value(QStringLiteral("KEXORA_DATA_DIR")), {"*.tif", "*.TIF"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        faxes << it.next();
    return faxes;
}

std::optional<double> KexoraProgram::processorSeconds() const
{
    clockid_t clock{};
    timespec now{};
    if (m_kexora.state() == QProcess::NotRunning ||
        ::clock_getcpuclockid(static_cast<pid_t>(m_kexora.processId()), &clock) != 0 ||
        ::clock_gettime(clock, &now) != 0)
        return std::nullopt;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

std::optional<double> KexoraProgram::processorSecondsOnceQuiet(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(std::chrono::seconds(60));
    std::optional<double> now = processorSeconds();
    while (now && !deadline.hasExpired()) {
        if (m_kexora.waitForFinished(1000))
            return std::nullopt;
        const std::optional<double> later = processorSeconds();
        if (!later)
            return std::nullopt;
        // Going from 2.0000 to 2.0004 s is quiet, 2.000 to 2.005 s is not. While done() is false
        // the sampling goes on from the newer reading.
        const bool quiet = *later - *now < 0.001;
        now = later;
        if (quiet && done())
            return now;
    }
    return std::nullopt;
}
