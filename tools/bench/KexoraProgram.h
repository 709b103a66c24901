// KexoraProgram: the kexora program as a benchmark starts it, the way a user does, with data,
// configuration and runtime directories of its own under a scratch directory (on the offscreen
// platform, or the one QT_QPA_PLATFORM names), its output appended to kexora.log there. The
// first start makes the data and configuration (and offers the setup wizard); what the bench
// sets up then is what the next start meets.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

class KexoraProgram
{
public:
    explicit KexoraProgram(const QTemporaryDir& root);
    ~KexoraProgram();

    // The first start, ended once it runs: it makes the data and configuration.
    bool makeData() { return start() && stop(); }
    // Until the program says it is running.
    bool start();
    bool stop();

    const QProcessEnvironment& environment() const { return m_env; }
    QString logPath() const { return m_strLog; }
    QByteArray log() const;
    // The fax pages (TIFF files) stored in its data directory.
    QStringList storedFaxes() const;
    // The processor time of every thread of the running program, dead ones included.
    std::optional<double> processorSeconds() const;
    // Its processor time once it has gone quiet (under a millisecond of processor time in a
    // second, the idle clock's ticks) with `done` holding; nothing when it ended, or did not go
    // quiet within a minute.
    std::optional<double> processorSecondsOnceQuiet(const std::function<bool()>& done);

private:
    QProcessEnvironment m_env;
    QString m_strLog;
    QProcess m_kexora;
    qsizetype m_nStarts = 0;
};
