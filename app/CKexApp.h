// CKexApp: the system's one application object.
//
// It owns every top-level object of the system and the paths and handles that all subsystems
// share, runs the start-up sequence (InitInstance) that brings the system up as a single
// instance, and the exit sequence (ExitInstance) that takes it down in the reverse order. The
// executable's main() makes exactly one and runs the message loop between the two; every other
// part reaches it through CKexApp::Current().
//
// Members that a later subsystem adds are grouped by the subsystem that reads them.
#pragma once

#include "platform/base/Result.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "uisupport/CHaldenApp.h"
#include "uisupport/CImageList.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

class CResourceModule;
class CSingleInstanceLock;
namespace kx {
class CRegistry;
}

class CKexApp : public CHaldenApp
{
public:
    enum class StartError
    {
        AlreadyRunning,     // another instance holds the single-instance lock
        NoRuntimeDirectory, // the per-user runtime directory cannot be used
        NoDataDirectory,    // the default data directory cannot be made
        NoRegistry,         // a registry hive cannot be opened
    };
    static const char* toString(StartError error);

    CKexApp();
    ~CKexApp();
    CKexApp(const CKexApp&) = delete;
    CKexApp& operator=(const CKexApp&) = delete;

    // The application object of this process; null before it is made and after it is gone.
    static CKexApp* Current();

    // Start-up. On failure the caller runs ExitInstance, which releases what start-up made.
    [[nodiscard]] kx::Result<void, StartError> InitInstance();
    // Exit: releases everything in the reverse order of start-up; safe to call more than once.
    void ExitInstance();

    // The default data directory, always ending in '/'.
    const std::string& GetDefaultDir() const { return m_strDefaultDir; }
    // The error log "KEXORA.ERR" in the default data directory.
    const std::string& GetErrorLogPath() const { return m_strErrorLogPath; }

    static constexpr const char* kProductName = "Marbek Kexora";

private:
    std::unique_ptr<CSingleInstanceLock> m_pInstanceLock;
    std::unique_ptr<kx::CRegistry> m_pUserHive;
    std::unique_ptr<kx::CRegistry> m_pMachineHive;
    std::string m_strDefaultDir;
    std::string m_strErrorLogPath;
    bool m_bExitDone = false;

    // Path macro, command-line options and shared resources
public:
    // Stored paths: the default data directory written as the macro "<<DefDir>>". A path that
    // does not lie under the directory stays as it is.
    static constexpr const char* kDefDirMacro = "<<DefDir>>";
    void CollapseDefDir(std::string& path) const;
    void ExpandDefDir(std::string& path) const;

    // The command line without the program's name, and how the main window is to be shown.
    void SetCommandLine(std::string strCmdLine, int nCmdShow = SW_SHOWNORMAL);
    const std::string& GetCommandLine() const { return m_strCmdLine; }
    // Position of "/name" or "-name" in the command line from the start offset, or -1. Unless
    // bExactCase, the name is found written in upper or in lower case.
    int FindCommandLineOption(std::string_view name, std::size_t nStart, BOOL bExactCase) const;
    // The mailbox id of MBX:"<id>", or -1.
    int GetCommandLineMailbox() const;
    // 0 (phone) when the whole line is "/gophone", 1 (answering machine) when it is "/gotam",
    // in any case; -1 otherwise.
    int GetCommandLineStartMode() const;
    // TRUE when "SplashScreen" is 0, "NOSPLASH" is on the command line or the window is hidden.
    BOOL IsSplashSuppressed() const;

    // Simple MAPI does not exist on this system: the module never loads and mail through MAPI
    // stays off, as where the module is missing.
    BOOL LoadMapiModule();
    BOOL IsMapiLoaded() const { return FALSE; }

    // The six shared 16-pixel image lists (kinds 0 to 5), lent to the tree and list controls.
    static constexpr int kImageListCount = 6;
    int LoadImageLists();
    int DestroyImageLists();
    const CImageList* GetImageList(int nKind) const;

    // The advanced and the basic skin module of the phone panel. With a file name both are that
    // file; without, the "Filename" values of "\CPI\Sleekset Advanced" and "\CPI\Sleekset
    // Basic". TRUE only when both loaded.
    BOOL LoadSkinModules(const char* pszModule = nullptr);
    BOOL FreeSkinModules();
    std::shared_ptr<const CResourceModule> GetAdvancedSkin() const { return m_pAdvancedSkin; }
    std::shared_ptr<const CResourceModule> GetBasicSkin() const { return m_pBasicSkin; }

private:
    std::string m_strCmdLine;
    int m_nCmdShow = SW_SHOWNORMAL;
    std::array<std::unique_ptr<CImageList>, kImageListCount> m_pImageLists;
    std::shared_ptr<const CResourceModule> m_pAdvancedSkin;
    std::shared_ptr<const CResourceModule> m_pBasicSkin;
};
