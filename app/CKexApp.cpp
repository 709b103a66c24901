#include "app/CKexApp.h"

#include "app/AboutTexts.h"
#include "app/CAppParts.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/calllog/CCallLog.h"
#include "platform/file/NewSqliteFile.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/registry/CRegistry.h"
#include "platform/registry/KxPaths.h"
#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleLocator.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/CSingleInstanceLock.h"
#include "platform/win/CWindowTable.h"
#include "platform/win/RuntimeDirectory.h"
#include "platform/win/Wait.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "resources/module/ResourceIds.h"
#include "uisupport/CSplashScreenWnd.h"
#include "uisupport/CWaitCursor.h"
#include "uisupport/ErrorLog.h"
#include "uisupport/MessageBox.h"

#include <QString>
#include <cassert>
#include <optional>

namespace {
CKexApp* g_pApp = nullptr;
// The lock file that tells a second start that this one runs.
constexpr const char* kInstanceLockName = "kexora.instance";
// Where the helper library's international and own strings begin in the resource module.
constexpr UINT kIntlResourceBase = 900;
constexpr UINT kKxhelpResourceBase = 950;
// The skin's splash picture and its text fields, and what the helper library tells of the skin.
constexpr UINT kSplashPicture = 1;
constexpr WORD kSplashTextTemplate = 1;
constexpr int kCpiModule = 2;
constexpr int kCpiSplashPicture = 4;
// The call handler's work request for a check of the free disk space.
constexpr WPARAM kDiskCheckTimer = 6;
// What the dialog server's clients hear when the program has started.
constexpr int kNotifyStart = 4;
} // namespace

const char* CKexApp::toString(StartError error)
{
    switch (error) {
    case StartError::AlreadyRunning:
        return "Kexora is already running";
    case StartError::NoRuntimeDirectory:
        return "the runtime directory cannot be used";
    case StartError::NoDataDirectory:
        return "the data directory cannot be created";
    case StartError::NoRegistry:
        return "the registry cannot be opened";
    case StartError::NoResourceModule:
        return "the resource module cannot be loaded";
    case StartError::MessageStoreDamaged:
        return "the mailbox index or the global mailbox data cannot be read (see KEXORA.ERR)";
    case StartError::NoMediaFramework:
        return "the media framework does not start";
    case StartError::NoSkinModules:
        return "the phone skins cannot be loaded";
    case StartError::NoPanel:
        return "the phone panel cannot be created";
    case StartError::NoCallHandler:
        return "the call handler cannot be created";
    case StartError::NoDialogServer:
        return "the dialog server cannot be created (see KEXORA.ERR)";
    }
    return "unknown start-up error";
}

CKexApp::CKexApp() : CHaldenApp(CResourceModuleStack::Process())
{
    assert(!g_pApp && "only one application object per process");
    g_pApp = this;
}

CKexApp::~CKexApp()
{
    ExitInstance();
    g_pApp = nullptr;
}

CKexApp* CKexApp::Current()
{
    return g_pApp;
}

kx::Result<void, CKexApp::StartError> CKexApp::InitInstance()
{
    m_bExitDone = false;
    if (m_pParts)
        m_pParts->RegisterServerMessages();
    kxhelpSetProductName(kProductName);
    kxhelpSetIntlResourceBase(kIntlResourceBase);
    kxhelpSetKxhelpResourceBase(kKxhelpResourceBase);

    if (!kx::RuntimeDirectory())
        return kx::fail(StartError::NoRuntimeDirectory);
    // The lock turns away a second start while this one comes up; once it is up, its dialog
    // server does, and raises this instance's panel on the way.
    m_pInstanceLock = std::make_unique<CSingleInstanceLock>();
    const auto locked = m_pInstanceLock->Acquire(kInstanceLockName);
    // A lock that cannot be made at all (a runtime directory whose path is too long for the
    // program's endpoints, say) is no other instance.
    if (!locked && locked.error() != kx::WinError::AlreadyRunning)
        return kx::fail(StartError::NoRuntimeDirectory);
    const BOOL bRaised = m_pParts ? m_pParts->ActivatePreviousInstance() : FALSE;
    if (bRaised || !locked)
        return kx::fail(StartError::AlreadyRunning);

    // Voice messages, faxes, the call log and the registry are the user's alone.
    bool bDataOpened = false;
    auto dataDir = kx::ensurePrivateDirectory(m_settings.GetDefaultDirectory(), &bDataOpened);
    if (!dataDir)
        return kx::fail(StartError::NoDataDirectory);
    m_strDefaultDir = dataDir.value() + '/';
    m_strErrorLogPath = m_strDefaultDir + "KEXORA.ERR";
    SetErrorLog(m_strErrorLogPath, GetResources());
    m_pSaveFailureNotice = std::make_unique<CSaveFailureNotice>(GetResources());
    SetProfilePath(m_strDefaultDir + "KXAPP.INI");
    if (bDataOpened)
        AppendErrorLog("The data directory " + dataDir.value() +
                       " could be read by other users; it is now closed to them.");

    bool bConfigOpened = false;
    auto configDir = kx::ensurePrivateDirectory(kx::configDirectory(), &bConfigOpened);
    if (!configDir) {
        ReportUnusableConfiguration(kx::configDirectory(), kx::toString(configDir.error()));
        return kx::fail(StartError::NoRegistry);
    }
    if (bConfigOpened)
        AppendErrorLog("The configuration directory " + configDir.value() +
                       " could be read by other users; it is now closed to them.");
    // A module file checked at an earlier start and not changed since is not hashed again.
    CResourceModule::SetVerifiedRecord(configDir.value() + "/verified-modules");
    MakeMissingDatabases();
    // The phone's default skin, under both names the panel and start-up know (a first start
    // made the machine hive with them).
    kxhelpInstallDefaultSkins();
    auto user = kx::CRegistry::open(kx::Hive::User);
    auto machine = kx::CRegistry::open(kx::Hive::Machine);
    for (const auto& [hive, opened] :
         {std::pair{kx::Hive::User, &user}, std::pair{kx::Hive::Machine, &machine}}) {
        if (!*opened) {
            ReportUnusableConfiguration(kx::CRegistry::hiveFilePath(hive),
                                        kx::toString(opened->error()));
            return kx::fail(StartError::NoRegistry);
        }
    }
    m_pUserHive = std::move(user).value();
    m_pMachineHive = std::move(machine).value();

    // A phone book that cannot be read is reported and kept as it is; the program runs without
    // one rather than starting a new book over it.
    if (auto book = CAddressBook::Process().InitInstance(m_strDefaultDir); !book)
        AppendErrorLog("The phone book " + CAddressBook::Process().GetFilePath() +
                       " cannot be used: " + CAddressBook::toString(book.error()));

    if (!LoadResourceLibrary(ResourceModuleFile(m_settings))) {
        MessageBoxOwned(nullptr,
                        "The resource DLL could not be loaded.  Please re-install the application.",
                        kProductName, MB_OK | MB_ICONEXCLAMATION);
        return kx::fail(StartError::NoResourceModule);
    }
    m_bResourceModuleLoaded = true;
    kxhelpLoadKexoraResources(GetResources().CurrentShared());

    // A damaged index or global data file is kept as it is and reported; starting over it
    // would hand out message ids again and lose the list of mailboxes.
    if (auto store = OpenMessageStore(); !store) {
        ReportDamagedStore(store.error());
        return kx::fail(StartError::MessageStoreDamaged);
    }
    FileCutShortMessages();
    RemoveCutShortSaves();
    InstallIdleHook();
    if (m_pParts)
        return StartParts();
    // An installation over the previous release asks for its mailboxes to be upgraded, once.
    m_mailboxes.UpgradeMailboxesIfAsked();
    return {};
}

kx::Result<void, CKexApp::StartError> CKexApp::StartParts()
{
    // The first mailbox the panel makes takes its greeting from these.
    InstallDefaultSounds();
    if (!StartTelephony()) {
        MessageBoxId(nullptr, IDS_MEDIA_NOT_STARTED, 0, MB_OK | MB_ICONEXCLAMATION);
        return kx::fail(StartError::NoMediaFramework);
    }
    if (!LoadSkinModules()) {
        MessageBoxId(nullptr, IDS_SKINS_NOT_LOADED, IDS_APP_TITLE, MB_OK | MB_ICONEXCLAMATION);
        return kx::fail(StartError::NoSkinModules);
    }
    // The resource and skin modules are open: their checks go on the record in one save.
    CResourceModule::SaveVerifiedRecord();
    LoadImageLists();
    PrepareOemFirstRun();

    // The splash stays up while the rest comes up; it goes with this function in every case.
    const std::string strSkin = m_settings.GetCurrentCpiInfo(kCpiModule).value_or(std::string());
    CSplashScreenWnd splash(GetResources(), strSkin.c_str());
    splash.SetTextTemplate(kSplashTextTemplate);
    splash.SetTopMost(FALSE);
    if (!IsSplashSuppressed()) {
        FillSplashTexts(splash, m_settings, GetResources());
        const auto strPicture = m_settings.GetCurrentCpiInfo(kCpiSplashPicture);
        splash.CreateAndShow(kSplashPicture, nullptr, strPicture ? strPicture->c_str() : nullptr);
    }

    // The wait cursor while the panel and the call handler are made; it goes before the splash
    // does, and on every early return.
    std::optional<CWaitCursor> wait(std::in_place);
    m_nStartMode = m_bOemFirstRun ? 0 : GetCommandLineStartMode();
    m_mailboxes.UpgradeMailboxesIfAsked();
    splash.Update();

    if (!m_pParts->CreatePanel())
        return kx::fail(StartError::NoPanel);
    if (!m_pParts->CreateCallHandler()) {
        m_pParts->DestroyParts();
        return kx::fail(StartError::NoCallHandler);
    }
    // Closing the panel destroys the call handler, which ends the message loop.
    kx::SetMainWindow(m_pParts->GetCallHandler()->GetSafeHwnd());
    wait.reset();
    splash.Close(std::chrono::milliseconds(0));
    m_pParts->ShowPanel(m_nCmdShow);
    AskAboutMissingLine();
    if (!m_pParts->CreateDialogServer()) {
        m_pParts->DestroyParts();
        return kx::fail(StartError::NoDialogServer);
    }
    // Another system may serve the fax printer already; the program runs on without it then.
    if (!m_faxPrinter.RegisterFaxDriverClient())
        AppendErrorLog("The fax printer is served by another program; documents printed to it "
                       "do not reach Kexora.");
    m_pParts->StartCallHandler();
    // Other programs of the user may ask for calls.
    m_pTapiApp->lineRegisterRequestRecipient(
        0, LINEREQUESTMODE_MAKECALL, TRUE,
        [this](DWORD, DWORD dwMode, DWORD, DWORD) { OnMakeCallRequest(dwMode); });
    m_pParts->NotifyClients(kNotifyStart);
    // The call handler's first disk check.
    PostMessage(m_pParts->GetCallHandler()->GetSafeHwnd(), WM_TIMER, kDiskCheckTimer, 0);
    // From now on the dialog server tells a second start that this one runs.
    m_pInstanceLock->Release();
    m_pParts->CreateOemServer();
    PostFirstRunSetup();
    return {};
}

void CKexApp::MakeMissingDatabases()
{
    const kx::NewSqliteFile files[] = {
        kxhelpNewMachineHive(),
        kx::CRegistry::newHiveFile(kx::CRegistry::hiveFilePath(kx::Hive::User)),
        CAddressBook::NewBookFile(m_strDefaultDir),
        CCallLog::NewLogFile(m_strDefaultDir),
    };
    // One that could not be made is tried again where it is opened, which reports its failure.
    (void)kx::MakeSqliteFilesIfMissing(files);
}

void CKexApp::ReportDamagedStore(const StoreFileError& error)
{
    AppendErrorLog(error.toString());
    const QString strText =
        QString::fromStdString(
            GetResources().Current().LoadString(IDS_MAILBOX_INDEX_UNREADABLE).value_or("%1"))
            .arg(QString::fromStdString(error.toString()));
    MessageBoxText(nullptr, strText.toStdString(), IDS_APP_TITLE, MB_OK | MB_ICONSTOP);
}

void CKexApp::ReportUnusableConfiguration(const std::string& path, const std::string& reason)
{
    AppendErrorLog("The configuration " + path + " cannot be opened (" + reason +
                   "); it is left as it is and Kexora ends.");
    if (!m_bResourceModuleLoaded &&
        LoadResourceLibrary(CResourceModuleLocator::ResourceModulePath(std::nullopt)))
        m_bResourceModuleLoaded = true;
    const QString strText =
        QString::fromStdString(
            GetResources().Current().LoadString(IDS_CONFIGURATION_UNREADABLE).value_or("%1 (%2)"))
            .arg(QString::fromStdString(path), QString::fromStdString(reason));
    MessageBoxText(nullptr, strText.toStdString(), IDS_APP_TITLE, MB_OK | MB_ICONSTOP);
}

void CKexApp::AskAboutMissingLine()
{
    if (m_pKexoraLine && m_pKexoraLine->IsOpen())
        return;
    CWnd* pPanel = m_pParts->GetPanel();
    if (MessageBoxId(pPanel, IDS_QUERY_NO_LINE, IDS_APP_TITLE, MB_YESNO | MB_ICONEXCLAMATION) !=
        IDYES)
        PostMessage(pPanel->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

void CKexApp::ExitInstance()
{
    if (m_bExitDone)
        return;
    m_bExitDone = true;
    RemoveIdleHook();
    // The mailbox windows and viewers go while everything they use still stands; a text being
    // written is kept.
    m_mailboxes.CloseMailboxWindows();
    // The panel and the call handler go next: the panel saves its state, the call handler ends
    // a call still under way, while the lines and the mailboxes they use are still there.
    if (m_pParts)
        m_pParts->DestroyParts();
    CloseLoggedLines();
    CloseCallLog();
    CloseKexoraLine();
    m_faxPrinter.UnregisterAtExit();
    if (m_pParts)
        m_pParts->DestroyDialogServer();
    FreeSkinModules();
    // Modules opened since start-up (another skin) go on the record too.
    CResourceModule::SaveVerifiedRecord();
    DestroyImageLists();
    if (m_bResourceModuleLoaded) {
        kxhelpLoadKexoraResources(nullptr);
        FreeResourceLibrary();
    }
    m_bResourceModuleLoaded = false;
    // Closing a phone book or a media framework that never started does nothing.
    CAddressBook::Process().ExitInstance();
    StopTelephony();
    CloseMessageStore();
    m_pMachineHive.reset();
    m_pUserHive.reset();
    m_pInstanceLock.reset();
    // Some line drivers need a moment after the line closes before the process ends.
    if (auto delay = m_settings.GetRegistryLocalDWord("", "CloseLineDelay"); delay && *delay > 0)
        kx::WaitUntil([] { return false; }, std::chrono::milliseconds(*delay));
}

void CKexApp::CloseThreadWindows()
{
    // The main window is the call handler's, hidden; the panel is the one visible window that
    // stays.
    const HWND main = kx::GetMainWindow();
    CWnd* pPanel = m_pParts ? m_pParts->GetPanel() : nullptr;
    const HWND panel = pPanel ? pPanel->GetSafeHwnd() : HWND{};
    for (HWND window : CWindowTable::Instance().TopLevelWindows()) {
        auto* shown = dynamic_cast<CWidgetWnd*>(CWindowTable::Instance().Find(window));
        if (window != main && window != panel && shown != nullptr && shown->IsWindowVisible())
            ::PostMessage(window, WM_CLOSE, 0, 0);
    }
}
