// CKexApp: the product line, the logged lines and the re-initialisation of the telephony
// interface.

#include "app/CKexApp.h"
#include "platform/calllog/CCallLog.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/line/CLineProvider.h"
#include "platform/line/sip/CSipAccountStore.h"
#include "platform/line/sip/CSipServices.h"
#include "platform/registry/KxPaths.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinApi.h"
#include "uisupport/ErrorLog.h"
#include "uisupport/MessageBox.h"

#include <QtGlobal>
#include <algorithm>

namespace {

// Opening of the product line: owner of its calls, voice and fax.
constexpr DWORD kOwnerPrivilege = LINECALLPRIVILEGE_OWNER;
constexpr DWORD kProductMediaModes = LINEMEDIAMODE_UNKNOWN | LINEMEDIAMODE_INTERACTIVEVOICE |
                                     LINEMEDIAMODE_AUTOMATEDVOICE | LINEMEDIAMODE_G3FAX;
// The configured line name is kept to the length the settings store.
constexpr std::size_t kMaxLineName = 511;

// How long the keyring may take to answer, its unlock prompt included:
// KEXORA_KEYRING_TIMEOUT_MS when it is set (the tests keep it short), else the keeper's own.
std::optional<std::chrono::milliseconds> keyringDeadline()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("KEXORA_KEYRING_TIMEOUT_MS", &ok);
    return ok && ms > 0 ? std::optional(std::chrono::milliseconds(ms)) : std::nullopt;
}

// The keeper of the accounts' passwords; null without the SIP stack, which the error log says.
std::unique_ptr<CSipPasswords> passwordStore(CSipServices* pServices,
                                             const std::string& strLineName)
{
    auto store =
        pServices ? pServices->makePasswordStore(CKexApp::SipPasswordDirectory(), keyringDeadline())
                  : kx::fail(CSipServices::Unavailable("the SIP line is not available"));
    if (!store) {
        AppendErrorLog(strLineName + ": " + store.error() + ".");
        return nullptr;
    }
    return std::move(store).value();
}

// An account's password (empty when it has none), or why it cannot be read, which the error log
// says too (never the password). Without the SIP stack it has none.
kx::Result<std::string, CSipPasswords::Error> readPassword(CSipServices* pServices,
                                                           const std::string& strLineName)
{
    const auto store = passwordStore(pServices, strLineName);
    if (!store)
        return std::string();
    auto password = store->lookup(QString::fromStdString(strLineName));
    if (!password) {
        AppendErrorLog(strLineName + ": the password cannot be read: " +
                       CSipPasswords::toString(password.error()));
        return kx::fail(password.error());
    }
    return password.value().value_or(std::string());
}

// The share of the RTP packets the SIP lines drop as they arrive: KEXORA_SIP_RECEIVE_LOSS_PERCENT
// when it is set (the tests' lossy network, where the machine's own loopback cannot be shaped),
// else none.
int sipReceiveLossPercent()
{
    bool ok = false;
    const int percent = qEnvironmentVariableIntValue("KEXORA_SIP_RECEIVE_LOSS_PERCENT", &ok);
    return ok ? std::clamp(percent, 0, 100) : 0;
}

// The SIP accounts of the user hive, each a line of its own beside the virtual lines. What their
// registration does goes to the error log; their passwords never do. Without the SIP stack an
// account is no line, and the error log says why.
std::vector<std::unique_ptr<CLineDevice>> makeSipLines(CSipServices* pServices)
{
    std::vector<std::unique_ptr<CLineDevice>> lines;
    auto hive = kx::CRegistry::open(kx::Hive::User);
    if (!hive)
        return lines;
    const CSipAccountStore accounts(*hive.value(), CKexApp::SipAccountsKey());
    for (const SipAccount& account : accounts.load()) {
        const std::string name = account.m_strLineName.toStdString();
        // A password that cannot be read now (a locked keyring) leaves the line without one: its
        // registration is refused, which the log shows beside the reason.
        auto password = readPassword(pServices, name);
        auto made = pServices
                        ? pServices->makeLine(account, password ? password.value() : std::string())
                        : kx::fail(CSipServices::Unavailable("the SIP line is not available"));
        if (!made) {
            AppendErrorLog(name + ": " + made.error() + "; the account stays off.");
            continue;
        }
        std::unique_ptr<CSipLineDevice> line = std::move(made).value();
        line->setReceiveLossPercent(sipReceiveLossPercent());
        QObject::connect(line.get(), &CSipLineDevice::statusChanged, [name](const QString& text) {
            AppendErrorLog(name + ": " + text.toStdString());
        });
        lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<SipAccount> findAccount(const CSipAccountStore& accounts, const QString& name)
{
    for (SipAccount& account : accounts.load())
        if (account.m_strLineName.compare(name, Qt::CaseInsensitive) == 0)
            return std::move(account);
    return std::nullopt;
}

bool logsAllLines()
{
    int nAll = 1;
    kxhelpGetConfigInt("", "CallLogAllLines", 1, nAll);
    return nAll != 0;
}

} // namespace

BOOL CKexApp::StartTelephony()
{
    auto pMedia = std::make_unique<QRVApp>();
    pMedia->SetLineFactory([this] { return makeSipLines(m_pSipServices); });
    if (!pMedia->Initialize(kProductName, m_strDefaultDir))
        return FALSE;
    pMedia->SetSoundDevice(m_pSoundDevice);
    m_pMediaApp = std::move(pMedia);
    m_pTapiApp = std::make_unique<CTapiApp>();
    m_pTapiApp->Initialize(m_pMediaApp->GetLineProvider());
    m_pPlaceholderLine = QRVLine::New("");
    if (!m_pPlaceholderLine)
        return FALSE;
    // The logged lines write to the log from their first call on.
    OpenCallLog();
    OpenKexoraLine();
    if (!m_bLoggedLines)
        OpenLoggedLines();
    return TRUE;
}

void CKexApp::StopTelephony()
{
    CloseLoggedLines();
    CloseCallLog();
    CloseKexoraLine();
    m_pPlaceholderLine.reset();
    m_pTapiApp.reset();
    m_pMediaApp.reset();
}

void CKexApp::OpenCallLog()
{
    if (m_pCallLog)
        return;
    m_pCallLog = m_callLogFactory ? m_callLogFactory(kProductName, m_strDefaultDir)
                                  : std::make_unique<CCallLog>(kProductName, m_strDefaultDir);
    // A log that cannot be opened answers every write with an error; calls go on unlogged.
    if (m_pCallLog && !m_pCallLog->IsOpen())
        AppendErrorLog("The call log " + m_pCallLog->GetFilePath() + " cannot be opened.");
}

void CKexApp::CloseCallLog()
{
    if (!m_pCallLog)
        return;
    m_pCallLog->Close();
    m_pCallLog.reset();
}

void CKexApp::SetLineNotifyWnd(HWND hWnd)
{
    m_hLineNotify = hWnd;
    if (m_pKexoraLine)
        m_pKexoraLine->SetNotifyWnd(hWnd);
}

QRVLine* CKexApp::GetKexoraLine() const
{
    return m_pKexoraLine ? m_pKexoraLine.get() : m_pPlaceholderLine.get();
}

std::string CKexApp::SipAccountsKey()
{
    return kxhelpGetProductKey() + "\\SIP Accounts";
}

std::string CKexApp::SipPasswordDirectory()
{
    return kx::configDirectory() + "/sip-secrets";
}

std::optional<SipAccount> CKexApp::FindSipAccount(const std::string& strLineName)
{
    auto hive = kx::CRegistry::open(kx::Hive::User);
    if (!hive)
        return std::nullopt;
    return findAccount(CSipAccountStore(*hive.value(), SipAccountsKey()),
                       QString::fromStdString(strLineName));
}

kx::Result<std::string, CSipPasswords::Error>
CKexApp::GetSipPassword(const std::string& strLineName)
{
    return readPassword(m_pSipServices, strLineName);
}

CSipLineDevice* CKexApp::FindSipLine(const std::string& strLineName)
{
    const CLineProvider* provider = m_pMediaApp ? m_pMediaApp->GetLineProvider() : nullptr;
    if (!provider)
        return nullptr;
    auto line = provider->line(QString::fromStdString(strLineName));
    return line ? qobject_cast<CSipLineDevice*>(line.value()) : nullptr;
}

CAppLine::SipAccountSaved CKexApp::SaveSipAccount(const SipAccount& account,
                                                  const std::optional<std::string>& password)
{
    auto hive = kx::CRegistry::open(kx::Hive::User);
    if (!hive)
        return SipAccountSaved::NotSaved;
    const auto passwords = passwordStore(m_pSipServices, account.m_strLineName.toStdString());
    if (!passwords)
        return SipAccountSaved::NotSaved;
    CSipAccountStore accounts(*hive.value(), SipAccountsKey());
    if (!password)
        return SaveSipAccountSettings(accounts, account);
    // The password first: an account whose settings are stored always has the password typed
    // with them, never an older one.
    const std::optional<SipAccount> previous = findAccount(accounts, account.m_strLineName);
    // The password it had is read first, to be put back should the hive fail.
    const auto previousPassword = passwords->lookup(account.m_strLineName);
    std::optional<CSipPasswords::Error> failure;
    if (!previousPassword)
        failure = previousPassword.error();
    else if (auto stored = passwords->store(account.m_strLineName, *password); !stored)
        failure = stored.error();
    if (failure) {
        AppendErrorLog(account.m_strLineName.toStdString() +
                       ": the password cannot be kept: " + CSipPasswords::toString(*failure));
        const bool locked = *failure == CSipPasswords::Error::ServiceLocked ||
                            *failure == CSipPasswords::Error::ServiceTimedOut;
        return locked ? SipAccountSaved::KeyringLocked : SipAccountSaved::NotSaved;
    }
    const SipAccountSaved saved = SaveSipAccountSettings(accounts, account);
    if (saved == SipAccountSaved::NotSaved) {
        if (previousPassword.value())
            (void)passwords->store(account.m_strLineName, *previousPassword.value());
        else if (!previous)
            (void)passwords->remove(account.m_strLineName);
    }
    return saved;
}

CAppLine::SipAccountSaved CKexApp::SaveSipAccountSettings(CSipAccountStore& accounts,
                                                          const SipAccount& account)
{
    if (!accounts.save(account))
        return SipAccountSaved::NotSaved;
    m_bSipAccountsChanged = true;
    return ReinitTapiIfNeeded() ? SipAccountSaved::InUse : SipAccountSaved::AfterTheCall;
}

BOOL CKexApp::GetDefaultTapiLineName(std::string& strName)
{
    const DWORD dwLines = m_pTapiApp ? m_pTapiApp->GetNumLines() : 0;
    for (DWORD i = 0; i < dwLines; ++i) {
        CTapiLine line;
        if (!line.FindLineIndex(i))
            continue;
        strName = line.GetLineName();
        if (IsTapiLineSupported(strName) == LNS_SUPPORTED)
            return TRUE;
    }
    strName.clear();
    return FALSE;
}

std::string CKexApp::ReadConfiguredLineName() const
{
    return kxhelpGetConfigString("", "TapiLineName", "");
}

void CKexApp::CloseKexoraLine()
{
    if (!m_pKexoraLine)
        return;
    m_pKexoraLine->Close();
    m_pKexoraLine.reset();
}

BOOL CKexApp::OpenKexoraLine()
{
    std::string strDefault;
    GetDefaultTapiLineName(strDefault);
    m_strConfiguredLineName = kxhelpGetConfigString("", "TapiLineName", strDefault);
    if (m_strConfiguredLineName.size() > kMaxLineName)
        m_strConfiguredLineName.resize(kMaxLineName);

    if (m_pKexoraLine && m_pKexoraLine->GetLineName() != m_strConfiguredLineName)
        CloseKexoraLine();
    if (!m_pKexoraLine)
        m_pKexoraLine = QRVLine::New(m_strConfiguredLineName);
    if (m_pKexoraLine)
        m_pKexoraLine->Open(m_hLineNotify, kOwnerPrivilege, kProductMediaModes);
    // With only the product line logged, its logged line follows it.
    if (!logsAllLines())
        OpenLoggedLines();

    if (m_pKexoraLine && m_pKexoraLine->IsOpen()) {
        kxhelpSetConfigString("", "TapiLineName", m_strConfiguredLineName);
        return TRUE;
    }
    const int nCode = IsTapiLineSupported(m_strConfiguredLineName);
    if (nCode != LNS_SUPPORTED) {
        const UINT nMessage = GetLineSupportMessageId(nCode);
        const std::string strText =
            CResourceModuleStack::Process().Current().LoadString(nMessage).value_or("");
        if (!strText.empty())
            MessageBoxText(GetPanelPopup(), strText, 0, MB_ICONEXCLAMATION);
    }
    return FALSE;
}

BOOL CKexApp::OpenLoggedLines()
{
    CloseLoggedLines();
    if (!m_logLineFactory || !m_pTapiApp)
        return FALSE;
    if (!logsAllLines()) {
        std::unique_ptr<CLogLineBase> pLine = m_logLineFactory();
        if (!pLine || !pLine->FindLineName(ReadConfiguredLineName()))
            return FALSE;
        pLine->OpenMonitor(pLine->GetLineIndex());
        m_pLoggedLines.push_back(std::move(pLine));
        m_bLoggedLines = true;
        return TRUE;
    }
    // A line that fails to open stays in the array unopened.
    const DWORD dwLines = m_pTapiApp->GetNumLines();
    for (DWORD i = 0; i < dwLines; ++i) {
        std::unique_ptr<CLogLineBase> pLine = m_logLineFactory();
        if (!pLine)
            continue;
        pLine->OpenMonitor(i);
        m_pLoggedLines.push_back(std::move(pLine));
    }
    m_bLoggedLines = true;
    return TRUE;
}

BOOL CKexApp::CloseLoggedLines()
{
    if (!m_bLoggedLines)
        return FALSE;
    m_pLoggedLines.clear();
    m_bLoggedLines = false;
    return TRUE;
}

BOOL CKexApp::ReinitTapiIfNeeded()
{
    if (!m_pTapiApp || !m_pMediaApp ||
        (!m_bSipAccountsChanged && !m_pTapiApp->DoesLineRequireReinit() &&
         !m_pTapiApp->DoesPhoneRequireReinit()))
        return FALSE;
    // The re-initialisation waits until the product line is free: a call offered, ringing or
    // being dialled would be closed under it as much as a connected one.
    if (m_pKexoraLine && m_pKexoraLine->GetNumCalls() != 0)
        return FALSE;
    const std::string strTitle = CResourceModuleStack::Process()
                                     .Current()
                                     .LoadString(IDS_APPLICATION_TITLE)
                                     .value_or(kProductName);
    const std::string strRegistered = kxhelpGetRegistryLocalString("", "TapiLineName").value_or("");
    const std::string strLineName = kxhelpGetConfigString("", "TapiLineName", strRegistered);

    CloseLoggedLines();
    CloseKexoraLine();
    m_pTapiApp->Shutdown();
    m_pMediaApp->Shutdown();
    // The new provider's lines are made from the accounts as they are stored now.
    m_bSipAccountsChanged = false;
    // The result is not tested: without the media framework no line opens, and the next
    // OpenKexoraLine reports that.
    m_pMediaApp->Initialize(strTitle, m_strDefaultDir);
    m_pTapiApp->Initialize(m_pMediaApp->GetLineProvider());
    m_pKexoraLine = QRVLine::New(strLineName);
    if (m_pKexoraLine)
        m_pKexoraLine->Open(m_hLineNotify, kOwnerPrivilege, kProductMediaModes);
    OpenLoggedLines();
    return TRUE;
}

BOOL CKexApp::OnIdle(LONG lCount)
{
    ReinitTapiIfNeeded();
    return kx::DefaultIdle(lCount);
}

void CKexApp::InstallIdleHook()
{
    kx::SetIdleHook([this](LONG lCount) { return OnIdle(lCount); });
    m_bIdleHook = true;
}

void CKexApp::RemoveIdleHook()
{
    if (m_bIdleHook)
        kx::SetIdleHook({});
    m_bIdleHook = false;
}
