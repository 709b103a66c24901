// CHaldenApp: the UI-support library's application class, base of the system's application
// object (CKexApp).
//
// It adds to an application object: the stack of resource modules it is made with
// (LoadResourceLibrary makes a module the source of dialogs, strings and bitmaps,
// FreeResourceLibrary restores the one before), the application palette, the
// application's profile file "KXAPP.INI" with two readers of its own (a colour, a long integer),
// and the help file path that context help opens.
//
// The display is true colour, so a palette changes no colour: LoadAppPalette still builds it
// from a bitmap's colour table (windows may read it), and RealizeAppPalette realises nothing and
// answers 0. One object per process, made by the program's main() as its CKexApp.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/registry/CProfileFile.h"

#include <QList>
#include <QRgb>
#include <memory>
#include <string>
#include <string_view>

class CResourceModuleStack;
class QPainter;

class CHaldenApp
{
public:
    // The program's object is made with the process's stack, the one its dialogs, menus and
    // tool bars are read from.
    explicit CHaldenApp(CResourceModuleStack& resources);
    virtual ~CHaldenApp();
    CHaldenApp(const CHaldenApp&) = delete;
    CHaldenApp& operator=(const CHaldenApp&) = delete;

    // The application object of this process, or null.
    static CHaldenApp* GetApp();

    // Resource modules.
    CResourceModuleStack& GetResources() const { return m_resources; }
    [[nodiscard]] BOOL LoadResourceLibrary(const std::string& fileName);
    BOOL FreeResourceLibrary();

    // The application palette: the colour table of a bitmap of the current resource module.
    BOOL LoadAppPalette(WORD nBitmapId);
    BOOL DeleteAppPalette();
    const QList<QRgb>& GetAppPalette() const { return m_palette; }
    // Number of palette entries realised into the painter's device: always 0 on a true-colour
    // display.
    UINT RealizeAppPalette(QPainter* pDC, BOOL bForceBackground);

    // The profile file, "KXAPP.INI" in the default data directory unless SetProfilePath chose
    // another; read when first used.
    void SetProfilePath(std::string strPath);
    kx::CProfileFile& GetProfile();
    int GetProfileInt(std::string_view section, std::string_view entry, int nDefault);
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view strDefault = {});
    BOOL WriteProfileInt(std::string_view section, std::string_view entry, int nValue);
    BOOL WriteProfileString(std::string_view section, std::string_view entry,
                            std::string_view value);
    // "r, g, b" (each taken modulo 256) as 0x00BBGGRR; empty or missing: the default. A value
    // that is not three numbers also gives the default.
    DWORD GetProfileColor(std::string_view section, std::string_view entry, DWORD crDefault);
    // A decimal number; empty or missing: the default; text that does not start with a number
    // gives 0.
    long GetProfileLong(std::string_view section, std::string_view entry, long nDefault);

    // The help file that context help shows (start-up sets it from the "HelpFile" value).
    void SetHelpFilePath(std::string strPath) { m_strHelpFilePath = std::move(strPath); }
    const std::string& GetHelpFilePath() const { return m_strHelpFilePath; }

private:
    CResourceModuleStack& m_resources;
    QList<QRgb> m_palette;
    std::string m_strProfilePath;
    std::unique_ptr<kx::CProfileFile> m_pProfile;
    std::string m_strHelpFilePath = "kexora.help";
};
