// The default printer, record quality, disk-space warning, prompt files and the user-interface
// flags. Values the user chooses live in the user hive under the product key.
#include "platform/kxhelp/KxHelpHives.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CShippedFiles.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

using kx::kxhelp::hive;

// The shift gives 10 × 1,048,576 = 10,485,760 bytes.
constexpr DWORD kDefaultDiskSpaceWarningLevel = 10u << 20;
constexpr int kLpstatTimeoutMs = 3000;

// The system's default print queue as CUPS reports it, empty when there is none.
std::string cupsDefaultPrinter()
{
    const QString strLpstat = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
    if (strLpstat.isEmpty())
        return {};
    QProcess lpstat;
    lpstat.start(strLpstat, {QStringLiteral("-d")});
    // The wait blocks the calling thread for up to three seconds and also fails when lpstat could
    // not be started. The kill and the second wait make sure no child is still running when the
    // QProcess is destroyed.
    if (!lpstat.waitForFinished(kLpstatTimeoutMs) || lpstat.exitCode() != 0) {
        lpstat.kill();
        lpstat.waitForFinished();
        return {};
    }
    // "system default destination: NAME", or "no system default destination".
    const QString strOut = QString::fromLocal8Bit(lpstat.readAllStandardOutput()).trimmed();
    // For "system default destination: Office" the colon is at index 26, and trimming what follows
    // leaves "Office". The answer for no default has no colon and gives an empty name.
    const qsizetype nColon = strOut.indexOf(QLatin1Char(':'));
    if (nColon < 0)
        return {};
    return strOut.mid(nColon + 1).trimmed().toStdString();
}

QString promptDirectory()
{
    // Read on each call; a variable that is set but empty counts as unset.
    const QString strOverride = qEnvironmentVariable("KEXORA_PROMPT_DIR");
    if (!strOverride.isEmpty())
        return QDir::cleanPath(strOverride);
    return QString::fromStdString(CShippedFiles::Path("prompts"));
}

} // namespace

std::string kxhelpGetDefaultPrinter()
{
    // An empty stored name counts as no choice, so storing "" brings back the system's queue.
    // Without a choice each call runs lpstat again and can block as long as that takes.
    if (auto strChosen = kxhelpGetRegistryUserString("", "DefaultPrinter");
        strChosen && !strChosen->empty())
        return *strChosen;
    return cupsDefaultPrinter();
}

BOOL kxhelpSetDefaultPrinter(std::string_view name)
{
    return kxhelpSetRegistryUserString("", "DefaultPrinter", name);
}

std::string kxhelpGetDefaultRecordQuality()
{
    if (auto strQuality = kxhelpGetRegistryUserString("", "DefaultRecordQuality");
        strQuality && !strQuality->empty())
        return *strQuality;
    return kxhelpGetKexoraRecordQuality();
}

std::string kxhelpGetKexoraRecordQuality()
{
    return "Telephone Quality";
}

BOOL kxhelpGetDiskSpaceWarningLevel(DWORD& dwBytes)
{
    // Set before the hive is opened, so the caller has a usable level even when the result is
    // FALSE; kxhelpIsDiskFull ignores the result because of this. TRUE means the hive was
    // available, not that a level was stored.
    dwBytes = kDefaultDiskSpaceWarningLevel;
    kx::CRegistry* pHive = hive(kx::Hive::User);
    if (!pHive)
        return FALSE;
    if (auto level = pHive->getDWord(kxhelpGetProductKey(), "DiskSpaceWarningLevel"))
        dwBytes = level.value();
    return TRUE;
}

BOOL kxhelpSetDiskSpaceWarningLevel(DWORD dwBytes)
{
    kx::CRegistry* pHive = hive(kx::Hive::User);
    return pHive && pHive->setDWord(kxhelpGetProductKey(), "DiskSpaceWarningLevel", dwBytes).ok();
}

BOOL kxhelpIsDiskFull()
{
    DWORD dwLevel = 0;
    (void)kxhelpGetDiskSpaceWarningLevel(dwLevel);
    // A volume that cannot be queried counts as not full. The comparison is strict: with the
    // default level, exactly 10,485,760 free bytes is still enough.
    const QStorageInfo storage(QString::fromStdString(kxhelpGetDefaultDirectory()));
    if (!storage.isValid() || !storage.isReady())
        return FALSE;
    return storage.bytesAvailable() < static_cast<qint64>(dwLevel);
}

std::string kxhelpGetPromptFilename(int nPromptId)
{
    // Four is a minimum width: prompt 7 gives "0007.wav", while 12345 keeps its five digits.
    return QStringLiteral("%1/%2.wav")
        .arg(promptDirectory())
        .arg(nPromptId, 4, 10, QLatin1Char('0'))
        .toStdString();
}

std::string kxhelpGetPromptFile(std::string_view name)
{
    // The size is passed along because a string_view need not end in a null character.
    return (promptDirectory() + QLatin1Char('/') +
            QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
        .toStdString();
}

std::string kxhelpGetDefaultCoverPageDir()
{
    if (auto strDir = kxhelpGetRegistryLocalString("", "DefaultCoverPageDir");
        strDir && !strDir->empty())
        return *strDir;
    return CShippedFiles::Path("coverpages");
}

BOOL kxhelpAreToolTipsEnabled()
{
    // Any stored value other than 0 turns the tips on.
    int nEnabled = 1;
    (void)kxhelpGetConfigInt("", "ToolTips", 1, nEnabled);
    return nEnabled != 0;
}

BOOL kxhelpIsTextToSpeechEnabled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty();
}
