// CKexApp: the system's one application object.
//
// It owns every top-level object of the system and the paths and handles that all subsystems
// share, runs the start-up sequence (InitInstance) that brings the system up as a single
// instance, and the exit sequence (ExitInstance) that takes it down in the reverse order. The
// executable's main() makes exactly one and runs the message loop between the two. The layers
// above reach it only through the small interfaces it implements (CAppPaths, CAppLine,
// CAppLineCaps, CAppShell, CAppImageLists, CAppHelp), given to each window, page and server when
// it is made; CKexApp::Current() is for app/ and start-up alone. The mailbox manager
// (CKexMailboxManager, their CAppMailboxes), the fax printer's side (CKexFaxPrinter) and the
// skins (CKexSkins, the setup's CAppSkins) are objects of their own that it owns and forwards
// to.
//
// Members that a later subsystem adds are grouped by the subsystem that reads them.
#pragma once

#include "app/CAppHelp.h"
#include "app/CAppImageLists.h"
#include "app/CAppLine.h"
#include "app/CAppLineCaps.h"
#include "app/CAppPaths.h"
#include "app/CAppShell.h"
#include "app/CKexFaxPrinter.h"
#include "app/CKexMailboxManager.h"
#include "app/CKexSkins.h"
#include "app/CLogLineBase.h"
#include "app/CSaveFailureNotice.h"
#include "platform/base/Result.h"
#include "platform/faxutil/FaxUtil.h"
#include "platform/kxhelp/CKxHelpSettings.h"
#include "platform/line/CLineKind.h"
#include "platform/media/QRVApp.h"
#include "platform/media/QRVLine.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/tapi/CTapiApp.h"
#include "platform/tapi/TapiTypes.h"
#include "platform/win/CMainWndStack.h"
#include "platform/win/HWND.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "store/CStoreHost.h"
#include "store/StoreFile.h"
#include "uisupport/CHaldenApp.h"
#include "uisupport/CImageList.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CAppPanel;
class CAppParts;
class CArchive;
class CCallLog;
class CResourceModule;
class CWnd;
class CLineSettings;
class CMailboxData;
class CMailboxDoc;
class CMailboxIndex;
class CSingleInstanceLock;
class CStoreContext;
class CStoreServices;
class CStoreUser;
class CStoreViews;
struct MAILBOX_RECORD;
namespace kx {
class CRegistry;
}
namespace kx::sound {
class SoundDevice;
}
class CKexApp : public CHaldenApp,
                public CAppPaths,
                public CAppLine,
                public CAppLineCaps,
                public CAppShell,
                public CAppImageLists,
                public CAppHelp,
                public CLineKind::Host
{
public:
    enum class StartError
    {
        AlreadyRunning,      // another instance holds the single-instance lock
        NoRuntimeDirectory,  // the per-user runtime directory cannot be used
        NoDataDirectory,     // the default data directory cannot be made
        NoRegistry,          // a registry hive cannot be opened
        NoResourceModule,    // the resource module cannot be loaded
        MessageStoreDamaged, // the mailbox index or the global mailbox data cannot be read
        NoMediaFramework,    // the media framework does not start
        NoSkinModules,       // the two skin modules are not both loaded
        NoPanel,             // the phone panel's window cannot be made
        NoCallHandler,       // the call handler's window cannot be made
        NoDialogServer,      // the dialog server's window cannot be made
    };
    static const char* toString(StartError error);

    CKexApp();
    ~CKexApp();
    CKexApp(const CKexApp&) = delete;
    CKexApp& operator=(const CKexApp&) = delete;

    // The application object of this process; null before it is made and after it is gone.
    static CKexApp* Current();

    // The parts above the application that start-up creates (see CAppParts); installed before
    // InitInstance and kept until after ExitInstance.
    void SetParts(CAppParts* parts) { m_pParts = parts; }
    CAppParts* GetParts() const { return m_pParts; }
    // The phone panel's side of the store's services, installed by start-up with the panel.
    // The panel is shown the lines' state from then on (LineStatusChanged).
    void SetPanelServices(CAppPanel* panel);
    CAppPanel* GetPanelServices() const { return m_pPanelServices; }

    // Start-up. On failure the caller runs ExitInstance, which releases what start-up made.
    [[nodiscard]] kx::Result<void, StartError> InitInstance();
    // Exit: releases everything in the reverse order of start-up; safe to call more than once.
    void ExitInstance();

    // 0 phone, 1 answering machine (the command line's "/gophone" and "/gotam"), -1 none.
    int GetStartMode() const override { return m_nStartMode; }
    // The panel notes -10 (phone family) or -11 (voice-mail family) when no start mode applied.
    void SetStartMode(int nMode) override { m_nStartMode = nMode; }
    // The mode id of the OEM device module (the low byte of its "MODE_ID"); 0 without one.
    int GetOemModeId() const override { return m_nOemModeId; }
    void SetOemModeId(int nModeId) { m_nOemModeId = nModeId; }

    // The default data directory, always ending in '/'.
    const std::string& GetDefaultDir() const override { return m_strDefaultDir; }
    // The error log "KEXORA.ERR" in the default data directory.
    const std::string& GetErrorLogPath() const override { return m_strErrorLogPath; }

private:
    // The steps of start-up with parts, after the core; see InitInstance.
    [[nodiscard]] kx::Result<void, StartError> StartParts();
    // A damaged index or global data file: the user is told which, and nothing is written.
    void ReportDamagedStore(const StoreFileError& error);
    // A configuration directory or hive that cannot be opened: the user is told which and why,
    // and the program ends with it left as it is. The resource module is read for the box from
    // its default place, since where it is comes from the configuration.
    void ReportUnusableConfiguration(const std::string& path, const std::string& reason);
    // Makes the databases a first start finds missing (the hives, the phone book, the call log)
    // together, so that their flushes wait on the disk at once; each is then opened as one that
    // was there.
    void MakeMissingDatabases();
    // Asks what to do when the product line is missing or not open; No closes the panel.
    void AskAboutMissingLine();

    CAppParts* m_pParts = nullptr;
    CAppPanel* m_pPanelServices = nullptr;
    std::map<std::string, std::string>
        m_lineStatus; // by line name; the lines that cannot take calls
    int m_nStartMode = -1;
    int m_nOemModeId = 0;
    std::unique_ptr<CSingleInstanceLock> m_pInstanceLock;
    std::unique_ptr<kx::CRegistry> m_pUserHive;
    std::unique_ptr<kx::CRegistry> m_pMachineHive;
    std::string m_strDefaultDir;
    std::string m_strErrorLogPath;
    std::unique_ptr<CSaveFailureNotice> m_pSaveFailureNotice; // from the error log's path on
    bool m_bExitDone = false;
    bool m_bResourceModuleLoaded = false;

    // Path macro, command-line options and shared resources
public:
    // Stored paths: the default data directory written as the macro "<<DefDir>>". A path that
    // does not lie under the directory stays as it is.
    void CollapseDefDir(std::string& path) const override;
    void ExpandDefDir(std::string& path) const override;
    kx::CProfileFile& GetProfile() override { return CHaldenApp::GetProfile(); }
    const std::string& GetHelpFilePath() const override { return CHaldenApp::GetHelpFilePath(); }
    // One stored path in the archive: the collapsed form of a copy is written, and a path read
    // is expanded; the store's records go through the same conversion (store/StorePath.h).
    void SerializePath(CArchive& ar, std::string& path) const;

    // The command line without the program's name, and how the main window is to be shown.
    void SetCommandLine(std::string strCmdLine, int nCmdShow = SW_SHOWNORMAL);
    const std::string& GetCommandLine() const { return m_strCmdLine; }
    // Position of "/name" or "-name" in the command line from the start offset, or -1. Unless
    // bExactCase, the name is found written in upper or in lower case.
    int FindCommandLineOption(std::string_view name, std::size_t nStart, BOOL bExactCase) const;
    // The mailbox id of MBX:"<id>", or -1.
    int GetCommandLineMailbox() const override;
    // 0 (phone) when the whole line is "/gophone", 1 (answering machine) when it is "/gotam",
    // in any case; -1 otherwise.
    int GetCommandLineStartMode() const;
    // TRUE when "SplashScreen" is 0, "NOSPLASH" is on the command line or the window is hidden.
    BOOL IsSplashSuppressed() const;

    // Simple MAPI does not exist on this system: the module never loads and mail through MAPI
    // stays off, as where the module is missing.
    BOOL LoadMapiModule();
    BOOL IsMapiLoaded() const { return FALSE; }

    // The greetings, the hold music, the courtesy message and the ring sound the program ships
    // are copied into the data directory where they are missing there, so that the user's own
    // recordings can replace them; answers how many were copied.
    int InstallDefaultSounds();

    // The six shared 16-pixel image lists (kinds 0 to 5), lent to the tree and list controls.
    // LoadImageLists makes each load from the current resource module when first asked for (the
    // panel needs one list at most, the mailbox windows come later); DestroyImageLists drops
    // them, loaded or not, and answers how many were loaded.
    static constexpr int kImageListCount = 6;
    void LoadImageLists();
    int DestroyImageLists();
    const CImageList* GetImageList(int nKind) const override;

    // The advanced and the basic skin module of the phone panel. With a file name both are that
    // file; without, the "Filename" values of "\CPI\Sleekset Advanced" and "\CPI\Sleekset
    // Basic". TRUE only when both loaded.
    BOOL LoadSkinModules(const char* pszModule = nullptr)
    {
        return m_skins.LoadSkinModules(pszModule);
    }
    BOOL FreeSkinModules() { return m_skins.FreeSkinModules(); }

private:
    std::string m_strCmdLine;
    int m_nCmdShow = SW_SHOWNORMAL;
    // Loaded by GetImageList too, from m_pImageListModule while it is set.
    mutable std::array<std::unique_ptr<CImageList>, kImageListCount> m_pImageLists;
    std::shared_ptr<const CResourceModule> m_pImageListModule;

    // Mailbox manager (CKexMailboxManager)
public:
    // The mailbox manager, as the layers above are given it.
    CKexMailboxManager& GetMailboxes() { return m_mailboxes; }
    const CKexMailboxManager& GetMailboxes() const { return m_mailboxes; }

    // The settings the layers above take from the application when it makes them (the helper
    // library's), as they take the resource modules (GetResources, the process's module stack).
    CSettings& GetSettings() { return m_settings; }

    // Loads the global mailbox data and the mailbox index and installs the application's
    // message-store host; CloseMessageStore closes every mailbox and removes it again.
    [[nodiscard]] StoreFileResult OpenMessageStore() { return m_mailboxes.OpenMessageStore(); }
    void CloseMessageStore() { m_mailboxes.CloseMessageStore(); }
    CMailboxData* GetMailboxData() const { return m_mailboxes.GetMailboxData(); }
    CMailboxIndex* GetMailboxIndex() const { return m_mailboxes.GetMailboxIndex(); }
    // Only while the message store is open.
    CStoreContext& GetStoreContext() const { return m_mailboxes.GetStoreContext(); }
    // The services, the user's side and the views of the store installed over the
    // application's own; null puts the application's own back.
    void SetStoreServices(CStoreServices* services) { m_mailboxes.SetStoreServices(services); }
    void SetStoreUser(CStoreUser* user) { m_mailboxes.SetStoreUser(user); }
    void SetStoreViews(CStoreViews* views) { m_mailboxes.SetStoreViews(views); }
    void UpdateAllMailboxFrames() { m_mailboxes.UpdateAllMailboxFrames(); }
    void RefreshAllMessageViews() { m_mailboxes.RefreshAllMessageViews(); }
    void RetryRefusedSaves() { m_mailboxes.RetryRefusedSaves(); }
    // Asks every visible top-level window to close (WM_CLOSE), except the main window (the
    // phone panel); before the setup wizard runs, and from the settings.
    void CloseThreadWindows() override;

    CMailboxDoc* OpenMailbox(DWORD mailboxId, BOOL bCheckPassword)
    {
        return m_mailboxes.OpenMailbox(mailboxId, bCheckPassword);
    }
    void CloseMailbox(DWORD mailboxId) { m_mailboxes.CloseMailbox(mailboxId); }
    BOOL IsMailboxOpen(DWORD mailboxId) const { return m_mailboxes.IsMailboxOpen(mailboxId); }
    void CloseAllMailboxes() { m_mailboxes.CloseAllMailboxes(); }
    std::string GetMailboxPath(DWORD mailboxId) const
    {
        return m_mailboxes.GetMailboxPath(mailboxId);
    }
    int CreateMailbox(MAILBOX_RECORD& record, BOOL bFillDefaults,
                      CStoreHost::CreateMode mode = CStoreHost::CreateMode::Fresh)
    {
        return m_mailboxes.CreateMailbox(record, bFillDefaults, mode);
    }
    int AddMailbox(MAILBOX_RECORD& record) { return m_mailboxes.AddMailbox(record); }
    int DeleteMailbox(MAILBOX_RECORD& record) { return m_mailboxes.DeleteMailbox(record); }
    void UpgradeMailboxes() { m_mailboxes.UpgradeMailboxes(); }
    int ConfirmDeleteMailbox(DWORD mailboxId)
    {
        return m_mailboxes.ConfirmDeleteMailbox(mailboxId);
    }

private:
    // Files the messages a crash or a kill cut short during a call (CIncomingJournal); removes
    // the files that hold nothing.
    void FileCutShortMessages();
    // Removes the temporaries of saves cut short in the data and mailbox folders (after the
    // messages were filed, which may take a fax received beside its name).
    void RemoveCutShortSaves();

    CKxHelpSettings m_settings;
    CKexMailboxManager m_mailboxes{m_settings,
                                   GetResources(),
                                   *this,
                                   *this,
                                   [this] { return m_pPanelServices; },
                                   [this] { return GetPanelHwnd(); }};

    // Product line, logged lines, translation and line tests
public:
    // The call-log lines' class, installed by the call handling before the lines are opened.
    using LogLineFactory = std::function<std::unique_ptr<CLogLineBase>()>;
    // The application's call log (with the call-back of its window), made by start-up before the
    // lines are opened: in the default data directory.
    using CallLogFactory = std::function<std::unique_ptr<CCallLog>(const std::string&)>;
    // How the call handler holds the current call, asked by CanRecordConversation.
    enum class PickupState
    {
        None,      // no call, or one not taken up by the user
        Handset,   // the handset is picked up
        HandsFree, // a hands-free call
    };
    using PickupStateQuery = std::function<PickupState()>;

    // Start-up's telephony: the media framework (its lines in the user's runtime directory)
    // with the telephony interface over its lines, the placeholder line, then the product line
    // and the logged lines. FALSE when the media framework does not start or the placeholder
    // line cannot be made. StopTelephony releases it all in reverse order.
    BOOL StartTelephony();
    void StopTelephony();
    QRVApp* GetMediaApp() const { return m_pMediaApp.get(); }
    // The computer's sound device, which the program owns for its whole run; the media framework
    // plays and records on the computer through it from the telephony's start on.
    void SetSoundDevice(kx::sound::SoundDevice* device) { m_pSoundDevice = device; }
    // A kind of line beside the virtual lines, with its settings (null where it has none of its
    // own), both the caller's for the program's whole run; installed before the telephony
    // starts, in the order the lines are listed.
    void AddLineKind(CLineKind& kind, CLineSettings* pSettings);
    CTapiApp* GetTapiApp() const { return m_pTapiApp.get(); }
    // The window the product line reports to (the call handler's).
    void SetLineNotifyWnd(HWND hWnd);
    void SetLogLineFactory(LogLineFactory factory) { m_logLineFactory = std::move(factory); }
    // Without a factory the log is the library's own, whose window cannot call back.
    void SetCallLogFactory(CallLogFactory factory) { m_callLogFactory = std::move(factory); }
    // The call log; null before the telephony starts and after the exit closed it.
    CCallLog* GetCallLog() const override { return m_pCallLog.get(); }
    void SetPickupStateQuery(PickupStateQuery query) { m_pickupQuery = std::move(query); }

    // The product line, or the placeholder line while there is none; null before start-up.
    QRVLine* GetKexoraLine() const override;
    const std::vector<CLineSettings*>& GetLineSettings() const override { return m_lineSettings; }
    // The line kinds' host: a change of their settings makes the lines again once the product
    // line is free.
    [[nodiscard]] bool RemakeLines() override;
    // Into the program's log; a line that cannot take calls is shown on the panel's status line.
    void LineStatusChanged(const std::string& strLineName, const std::string& text,
                           bool bReady) override;
    BOOL GetDefaultTapiLineName(std::string& strName) override;
    BOOL OpenKexoraLine() override;
    BOOL OpenLoggedLines() override;
    BOOL CloseLoggedLines();
    int GetNumLoggedLines() const { return static_cast<int>(m_pLoggedLines.size()); }
    BOOL ReinitTapiIfNeeded();
    // The idle hook of the message loop (installed by start-up, removed by the exit):
    // re-initialises the telephony interface when it asks for it (or a line's settings changed)
    // and the product line has no call, then answers the window core's own idle result.
    BOOL OnIdle(LONG lCount);
    // The phone panel's last active pop-up, owner of the line's messages; null while there is
    // no panel. Start-up installs it with the panel's window and removes it with the panel.
    using PanelPopupQuery = std::function<CWnd*()>;
    void SetPanelPopupQuery(PanelPopupQuery query) { m_panelPopupQuery = std::move(query); }
    CWnd* GetPanelPopup() const { return m_panelPopupQuery ? m_panelPopupQuery() : nullptr; }

    // The call-log line that watches the product line, or null.
    CLogLineBase* GetLoggedLine() const;
    void StartCallLogActivity(DWORD dwActivity);
    void EndCallLogActivity(DWORD dwActivity, DWORD dwResult);
    void SetLineOwnerKexora(BOOL bOwned) override;
    // The logged line of the product line fills its call's record afresh (after the caller
    // display or a dial changed the number and name below).
    void RefreshCallLogInfo() override;
    // The number and name of the call this system places or has identified, as its call-log
    // record gives them; the call-log line empties both when the call ends.
    void SetDialedNumber(std::string strNumber, std::string strName) override;
    const std::string& GetDialedNumber() const override { return m_strDialedCanonicalNumber; }
    const std::string& GetDialedName() const override { return m_strDialedName; }

    // Numbers in the canonical form, dialable and displayable (see CAddressTranslator). A card
    // name that no calling card has is ignored. FALSE leaves the result as it was, except that
    // an invalid number reads as string 950 for display.
    BOOL TranslateDialableAddress(const char* pszNumber, std::string& strDialable,
                                  const char* pszCallingCard) override;
    BOOL TranslateDisplayableAddress(const char* pszNumber, std::string& strDisplayable,
                                     BOOL bStripAccessCode, const char* pszCallingCard) override;
    BOOL IsDialable(const std::string& strText) override;
    BOOL DialsAsWritten(const std::string& strText) override;

    int IsTapiLineSupported(const std::string& strLineName) override;
    // The support code of a line's capabilities (null: none could be had).
    static int CheckLineCaps(const LINEDEVCAPS* pLineCaps, const PHONECAPS* pPhoneCaps);
    BOOL FindConfiguredLine(CTapiLine& line) override;
    BOOL GetCurrentCityCode(std::string& strCode) override;
    BOOL GetCurrentCountryCode(std::string& strCode) override;
    BOOL CanRecordConversation(BOOL bCheckCallState) override;
    BOOL IsPagerSupported() override;
    BOOL IsPersistentDialAllowed() override;
    BOOL IsCallerIdEnabled() override;
    // The language of the current resource module (its version record's first translation);
    // 1033, US English, when it names none.
    WORD GetLanguageId() const;
    BOOL IsVoiceDeliveryEnabled() override;
    BOOL TestModemCap200000();
    BOOL TestModemCap400000();

private:
    // The product line's modem-capability flags, read afresh.
    DWORD GetModemCaps() const;
    void CloseKexoraLine();
    void OpenCallLog();
    // Ends the log's use of its file and deletes it; after the lines that write to it are closed.
    void CloseCallLog();
    std::string ReadConfiguredLineName() const;
    void InstallIdleHook();
    void RemoveIdleHook();

    std::unique_ptr<QRVApp> m_pMediaApp;
    kx::sound::SoundDevice* m_pSoundDevice = nullptr;
    std::vector<CLineKind*> m_lineKinds;
    std::vector<CLineSettings*> m_lineSettings;
    std::unique_ptr<CTapiApp> m_pTapiApp;
    std::unique_ptr<QRVLine> m_pPlaceholderLine;
    std::unique_ptr<CCallLog> m_pCallLog;
    CallLogFactory m_callLogFactory;
    std::unique_ptr<QRVLine> m_pKexoraLine;
    std::vector<std::unique_ptr<CLogLineBase>> m_pLoggedLines;
    bool m_bLoggedLines = false; // the logged-line array exists (it may be empty)
    std::string m_strConfiguredLineName;
    HWND m_hLineNotify;
    std::string m_strDialedCanonicalNumber;
    std::string m_strDialedName;
    LogLineFactory m_logLineFactory;
    PickupStateQuery m_pickupQuery;
    PanelPopupQuery m_panelPopupQuery;
    bool m_bIdleHook = false;
    bool m_bLineSettingsChanged = false; // the lines are to be made again from their settings

    // Application commands and services (CKexAppCommands.cpp)
public:
    // The skinned About window, or the extended About dialog when "AboutBox" is "Extended".
    void OnAppAbout();
    // Runs the tutorial program "TutorialEXE" in "TutorialPath" when both are set.
    void OnTutorial() override;
    // The help file's index page.
    void OnHelpIndex();
    // The terminal the panel's terminal key starts: "DefaultTerminal", else the desktop's
    // terminal (xdg-terminal-exec, then x-terminal-emulator on the search path). TRUE when the
    // program exists.
    BOOL GetTerminalProgram(std::string& strPath) const override;
    // A window stands in as the main window for a while (PushMainWnd) and gives it back
    // (PopMainWnd), in stack order; see CMainWndStack.
    void PushMainWnd(CWnd* pWnd) override;
    void PopMainWnd(CWnd* pWnd) override;
    // Another program's make-call request (the telephony interface's request recipient): a
    // canonical number ("+...") is translated for dialling and for display, any other is dialled
    // and shown as it stands; the line is the program's own once the dial started.
    void OnMakeCallRequest(DWORD dwMode);
    // An OEM phone-proxy product is installed.
    BOOL IsPhoneProxyServerInstalled() const override;
    // The OEM error sound before a refusal or a warning: only while the call handler, the panel
    // and an OEM server exist and the OEM's "ErrorSound" (machine-wide) names a file. The panel
    // is shown when hidden, and a file that exists plays through it in place of what plays.
    void PlayErrorSound() override;

private:
    CMainWndStack m_mainWndStack;

    // Setup wizard, skin switch and the current skin (CKexAppSkin.cpp)
public:
    static constexpr UINT kSetupWizardCommand = CKexSkins::kSetupWizardCommand;

    // The application's commands that reach it through the panel: TRUE when nID was one.
    BOOL OnCommand(UINT nID) override;
    // The setup command: runs the setup wizard that start-up installed (the settings live above
    // the application), then clears the skins' flags of what it ran for.
    void OnSetupWizard();
    using SetupWizardRunner = std::function<void()>;
    void SetSetupWizard(SetupWizardRunner runner) { m_setupWizard = std::move(runner); }
    // The setup is still to run: the local value "AutoRunSetupWizard" under "\ControlPanel",
    // 1 when missing, is not 0.
    BOOL IsSetupPending() const;
    // On the first run (the setup still to run) posts the setup command to the panel and writes
    // 0 back; TRUE when posted.
    BOOL PostFirstRunSetup();
    // With an OEM phone device installed, a start before the setup has run shows the panel
    // normally and in phone mode, whatever the command line says, for the wizard that follows.
    void PrepareOemFirstRun();

    // The skins and what the setup wizard runs for, as the setup command takes them.
    CKexSkins& GetSkins() { return m_skins; }
    // Switches the panel's skin. The first switch to the advanced skin ("FirstTimeAdvancedCPI"
    // not 0) only sets the advanced-skin wizard flag and posts the setup command, which decides
    // and comes back; later ones install the fax application and register the fax printer
    // (nInstallOption for the install), the basic skin removes them. The panel then gets the
    // skin's name (WM_USER with a global atom it deletes).
    void SwitchSkin(const std::string& strSkin, BOOL bAdvanced, int nInstallOption)
    {
        m_skins.SwitchSkin(strSkin, bAdvanced, nInstallOption);
    }
    // A print job waits or the fax printer driver is busy: the skin may not change now.
    BOOL IsFaxPrinterBusy() const override;

private:
    // The panel's window, null while there is none.
    HWND GetPanelHwnd() const;

    SetupWizardRunner m_setupWizard;
    BOOL m_bOemFirstRun = FALSE;

    // Fax printer driver and printing of documents (CKexFaxPrinter)
public:
    // The fax printer's side of the program, for start-up's hooks and the tests.
    CKexFaxPrinter& GetFaxPrinter() { return m_faxPrinter; }
    BOOL InstallFaxDriver(int nOption) { return m_faxPrinter.InstallFaxDriver(nOption); }
    BOOL UninstallFaxDriver() { return m_faxPrinter.UninstallFaxDriver(); }
    BOOL SelectFaxPrinter(BOOL bSelect) { return m_faxPrinter.SelectFaxPrinter(bSelect); }
    // Prints a document to the fax printer and waits for its job, with this application as
    // the printer's host (CKexFaxDocumentHost).
    int FaxDocument(const char* pszFile, BOOL bWait, BOOL bPrepare);

private:
    CKexFaxPrinter m_faxPrinter{kProductName, m_settings, GetResources()};
    CKexSkins m_skins{m_settings, m_faxPrinter, [this] { return GetPanelHwnd(); }};
};
