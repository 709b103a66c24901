/*
 * Fills string templates of the current resource module with values read at the time of each call;
 * nothing is cached between calls. The product version comes from the version record of the module
 * file the settings name, the distribution from the os-release text and the kernel release from
 * uname. Failures don't reach the caller: a missing string or template gives empty text, and a
 * missing distribution gives "Linux". FillSplashTexts combines these functions for the splash
 * window.
 */
#include "app/AboutTexts.h"

#include "platform/kxhelp/CSettings.h"
#include "platform/resources/CResourceModuleLocator.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/AboutIds.h"
#include "uisupport/CSplashScreenWnd.h"
#include "uisupport/CVersionInfo.h"

#include <QFile>
#include <QStringList>
#include <sys/utsname.h>

namespace {

constexpr const char* kOsReleaseFile = "/etc/os-release";

std::string loadString(const CResourceModuleStack& resources, UINT id)
{
    return resources.Current().LoadString(id).value_or(std::string());
}

template <typename... Args>
std::string format(const CResourceModuleStack& resources, UINT id, Args... args)
{
    // The arguments go on as an initializer list, so string arguments are pointers that must stay
    // valid until this call returns.
    auto text = resources.Current().FormatString(id, {args...});
    return text ? text.value() : std::string();
}

OsRelease systemRelease()
{
    QFile file(QString::fromLatin1(kOsReleaseFile));
    // An unreadable file is parsed as empty text, so both names come out as "Linux" and callers
    // need no error path.
    if (!file.open(QIODevice::ReadOnly))
        return ParseOsRelease({});
    return ParseOsRelease(QString::fromUtf8(file.readAll()));
}

std::string kernelRelease()
{
    struct utsname names
    {
    };
    return ::uname(&names) == 0 ? std::string(names.release) : std::string();
}

QString unquote(QString value)
{
    value = value.trimmed();
    // The size check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return value;
}

} // namespace

std::string ResourceModuleFile(const CSettings& settings)
{
    return CResourceModuleLocator::ResourceModulePath(
        settings.GetRegistryLocalString("", "ResourceDll"));
}

std::string FormatProductVersion(const CSettings& settings, const CResourceModuleStack& resources,
                                 int nParts)
{
    const CVersionInfo info(ResourceModuleFile(settings));
    const int major = info.GetProductMajor();
    const int minor = info.GetProductMinor();
    // Any nParts other than 3 gives the two-part form.
    if (nParts == 3)
        return format(resources, IDS_VERSION_THREE_PARTS, major, minor,
                      int{info.GetProductBuild()});
    return format(resources, IDS_VERSION_TWO_PARTS, major, minor);
}

std::string FormatOsVersion(const CResourceModuleStack& resources)
{
    const std::string strName = systemRelease().strName.toStdString();
    // The temporary string behind c_str() lives until the whole call has returned, which is long
    // enough for format.
    return format(resources, IDS_OS_VERSION, loadString(resources, IDS_OS_NAME).c_str(),
                  strName.c_str());
}

std::string FormatOsVersionLong(const CResourceModuleStack& resources)
{
    const std::string strPretty = systemRelease().strPrettyName.toStdString();
    return format(resources, IDS_OS_VERSION_LONG, loadString(resources, IDS_OS_NAME).c_str(),
                  strPretty.c_str(), kernelRelease().c_str());
}

void FillSplashTexts(CSplashScreenWnd& splash, const CSettings& settings,
                     const CResourceModuleStack& resources)
{
    splash.m_strProductVersion = FormatProductVersion(settings, resources, 2);
    // The product id field carries the operating-system text here.
    splash.m_strProductId = FormatOsVersion(resources);
    splash.m_strReleaseNotes = loadString(resources, IDS_RELEASE_NOTES);
    splash.m_strReleaseType = loadString(resources, IDS_RELEASE_TYPE);
}

OsRelease ParseOsRelease(const QString& text)
{
    QString name;
    QString version;
    QString pretty;
    for (const QString& line : text.split('\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        // The split is at the first '=', so a value may contain more of them. An index of -1 (no
        // '=') or 0 (no key) skips the line.
        const qsizetype equals = trimmed.indexOf('=');
        if (equals <= 0)
            continue;
        const QString key = trimmed.left(equals);
        const QString value = unquote(trimmed.mid(equals + 1));
        // When a key occurs twice, the later line wins.
        if (key == QLatin1String("NAME"))
            name = value;
        else if (key == QLatin1String("VERSION_ID"))
            version = value;
        else if (key == QLatin1String("PRETTY_NAME"))
            pretty = value;
    }
    OsRelease release;
    QStringList parts;
    // Leaving out empty parts avoids a stray space: "Debian GNU/Linux" and "12" join to "Debian
    // GNU/Linux 12", while a name alone stays as it is.
    for (const QString& part : {name, version}) {
        if (!part.isEmpty())
            parts << part;
    }
    release.strName = parts.join(' ');
    if (release.strName.isEmpty())
        release.strName = QStringLiteral("Linux");
    release.strPrettyName = pretty.isEmpty() ? release.strName : pretty;
    return release;
}
