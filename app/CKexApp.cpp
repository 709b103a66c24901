#include "app/CKexApp.h"

#include "platform/addrbook/CAddressBook.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/registry/CRegistry.h"
#include "platform/registry/KxPaths.h"
#include "platform/resources/CResourceModuleLocator.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/CSingleInstanceLock.h"
#include "platform/win/RuntimeDirectory.h"
#include "uisupport/ErrorLog.h"
#include "uisupport/MessageBox.h"

#include <cassert>

namespace {
CKexApp* g_pApp = nullptr;
// The lock file that tells a second start that this one runs.
constexpr const char* kInstanceLockName = "kexora.instance";
// Where the helper library's international and own strings begin in the resource module.
constexpr UINT kIntlResourceBase = 900;
constexpr UINT kKxhelpResourceBase = 950;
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
    }
    return "unknown start-up error";
}

CKexApp::CKexApp() : CHaldenApp(kProductName)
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
    kxhelpSetProductName(kProductName);
    kxhelpSetIntlResourceBase(kIntlResourceBase);
    kxhelpSetKxhelpResourceBase(kKxhelpResourceBase);

    if (!kx::RuntimeDirectory())
        return kx::fail(StartError::NoRuntimeDirectory);
    m_pInstanceLock = std::make_unique<CSingleInstanceLock>();
    if (!m_pInstanceLock->Acquire(kInstanceLockName))
        return kx::fail(StartError::AlreadyRunning);

    auto dataDir = kx::ensureDirectory(kxhelpGetDefaultDirectory());
    if (!dataDir)
        return kx::fail(StartError::NoDataDirectory);
    m_strDefaultDir = dataDir.value() + '/';
    m_strErrorLogPath = m_strDefaultDir + "KEXORA.ERR";
    SetErrorLogPath(m_strErrorLogPath);
    SetProfilePath(m_strDefaultDir + "KXAPP.INI");

    if (!kx::ensureDirectory(kx::configDirectory()))
        return kx::fail(StartError::NoRegistry);
    auto user = kx::CRegistry::open(kx::Hive::User);
    auto machine = kx::CRegistry::open(kx::Hive::Machine);
    if (!user || !machine)
        return kx::fail(StartError::NoRegistry);
    m_pUserHive = std::move(user).value();
    m_pMachineHive = std::move(machine).value();
    // The phone's default skin, under both names the panel and start-up know.
    kxhelpInstallDefaultSkins();

    // A damaged index or global data file is kept as it is and reported; starting over it
    // would hand out message ids again and lose the list of mailboxes.
    if (auto store = OpenMessageStore(); !store) {
        AppendErrorLog(store.error().toString());
        return kx::fail(StartError::MessageStoreDamaged);
    }

    // A phone book that cannot be read is reported and kept as it is; the program runs without
    // one rather than starting a new book over it.
    if (auto book = CAddressBook::Process().InitInstance(m_strDefaultDir); !book)
        AppendErrorLog("The phone book " + CAddressBook::Process().GetFilePath() +
                       " cannot be used: " + CAddressBook::toString(book.error()));

    const std::string strModule =
        CResourceModuleLocator::ResourceModulePath(kxhelpGetRegistryLocalString("", "ResourceDll"));
    if (!LoadResourceLibrary(strModule)) {
        MessageBoxOwned(nullptr,
                        "The resource DLL could not be loaded.  Please re-install the application.",
                        kProductName, MB_OK | MB_ICONEXCLAMATION);
        return kx::fail(StartError::NoResourceModule);
    }
    m_bResourceModuleLoaded = true;
    kxhelpLoadKexoraResources(CResourceModuleStack::Process().CurrentShared());
    InstallIdleHook();
    // An installation over the previous release asks for its mailboxes to be upgraded, once.
    UpgradeMailboxesIfAsked();
    return {};
}

void CKexApp::ExitInstance()
{
    if (m_bExitDone)
        return;
    m_bExitDone = true;
    RemoveIdleHook();
    if (m_hFaxDriver != 0 && kx::UnregisterFaxDriver(m_hFaxDriver))
        m_hFaxDriver = 0;
    if (m_bResourceModuleLoaded) {
        kxhelpLoadKexoraResources(nullptr);
        FreeResourceLibrary();
    }
    m_bResourceModuleLoaded = false;
    CloseMessageStore();
    CAddressBook::Process().ExitInstance();
    m_pMachineHive.reset();
    m_pUserHive.reset();
    m_pInstanceLock.reset();
}
