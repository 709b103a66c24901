// The version and operating-system texts of the About box and the splash window.
//
// The product version is read from the version record of the resource module that
// "ResourceDll" names. On this system the operating system is the distribution that
// /etc/os-release describes, running on the kernel uname reports.
#pragma once

#include <QString>
#include <string>

class CResourceModuleStack;
class CSettings;
class CSplashScreenWnd;

// The resource module's file, as "ResourceDll" names it.
std::string ResourceModuleFile(const CSettings& settings);

// The texts are read from the current module of the stack.
// "Version 1.0" (nParts 2, string 9630) or "1.0.1" (nParts 3, string 9636); zeros without a
// version record.
std::string FormatProductVersion(const CSettings& settings, const CResourceModuleStack& resources,
                                 int nParts);
// "Linux (Debian GNU/Linux 12)" (string 9680 with string 38000 and the distribution).
std::string FormatOsVersion(const CResourceModuleStack& resources);
// "Linux: Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64" (string 9681).
std::string FormatOsVersionLong(const CResourceModuleStack& resources);

// Fills the fields of the splash window (the start-up splash, the skinned About box): the
// product version, the operating system, the release notes and the release type.
void FillSplashTexts(CSplashScreenWnd& splash, const CSettings& settings,
                     const CResourceModuleStack& resources);

// The distribution as an os-release file describes it.
struct OsRelease
{
    QString strName;       // NAME and VERSION_ID, "Linux" when neither is given
    QString strPrettyName; // PRETTY_NAME, else the name
};
// Reads the text of an os-release file: KEY=value lines, values optionally quoted, "#" comments.
OsRelease ParseOsRelease(const QString& text);
