// CKexApp: the product line, the logged lines and the re-initialisation of the telephony
// interface.

#include "app/CAppPanel.h"
#include "app/CKexApp.h"
#include "platform/calllog/CCallLog.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/line/CLineKind.h"
#include "platform/line/CLineProvider.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinApi.h"
#include "uisupport/ErrorLog.h"
#include "uisupport/MessageBox.h"

#include <cstdio>

namespace {

// Opening of the product line: owner of its calls, voice and fax.
constexpr DWORD kOwnerPrivilege = LINECALLPRIVILEGE_OWNER;
constexpr DWORD kProductMediaModes = LINEMEDIAMODE_UNKNOWN | LINEMEDIAMODE_INTERACTIVEVOICE |
                                     LINEMEDIAMODE_AUTOMATEDVOICE | LINEMEDIAMODE_G3FAX;
// The configured line name is kept to the length the settings store.
constexpr std::size_t kMaxLineName = 511;

bool logsAllLines(const CSettings& settings)
{
    return settings.GetConfigInt("CallLogAllLines", 1) != 0;
}

} // namespace

BOOL CKexApp::StartTelephony()
{
    auto pMedia = std::make_unique<QRVApp>();
    for (CLineKind* kind : m_lineKinds)
        pMedia->AddLineKind(*kind);
    if (!pMedia->Initialize())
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
    m_pCallLog = m_callLogFactory ? m_callLogFactory(m_strDefaultDir)
                                  : std::make_unique<CCallLog>(m_strDefaultDir);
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

void CKexApp::AddLineKind(CLineKind& kind, CLineSettings* pSettings)
{
    m_lineKinds.push_back(&kind);
    if (pSettings)
        m_lineSettings.push_back(pSettings);
}

bool CKexApp::RemakeLines()
{
    m_bLineSettingsChanged = true;
    return ReinitTapiIfNeeded() != FALSE;
}

void CKexApp::LineStatusChanged(const std::string& strLineName, const std::string& text,
                                bool bReady)
{
    std::fprintf(stderr, "kexora: %s: %s\n", strLineName.c_str(), text.c_str());
    if (bReady)
        m_lineStatus.erase(strLineName);
    else
        m_lineStatus[strLineName] = strLineName + ": " + text;
    SetPanelServices(m_pPanelServices);
}

void CKexApp::SetPanelServices(CAppPanel* panel)
{
    m_pPanelServices = panel;
    if (m_pPanelServices)
        m_pPanelServices->ShowLineStatus(m_lineStatus.empty() ? std::string()
                                                              : m_lineStatus.begin()->second);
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
    return m_settings.GetConfigString("TapiLineName", "");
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
    m_strConfiguredLineName = m_settings.GetConfigString("TapiLineName", strDefault);
    if (m_strConfiguredLineName.size() > kMaxLineName)
        m_strConfiguredLineName.resize(kMaxLineName);

    if (m_pKexoraLine && m_pKexoraLine->GetLineName() != m_strConfiguredLineName)
        CloseKexoraLine();
    if (!m_pKexoraLine)
        m_pKexoraLine = QRVLine::New(m_strConfiguredLineName);
    if (m_pKexoraLine)
        m_pKexoraLine->Open(m_hLineNotify, kOwnerPrivilege, kProductMediaModes);
    // With only the product line logged, its logged line follows it.
    if (!logsAllLines(m_settings))
        OpenLoggedLines();

    if (m_pKexoraLine && m_pKexoraLine->IsOpen()) {
        m_settings.SetConfigString("TapiLineName", m_strConfiguredLineName);
        return TRUE;
    }
    const int nCode = IsTapiLineSupported(m_strConfiguredLineName);
    if (nCode != LNS_SUPPORTED) {
        const UINT nMessage = GetLineSupportMessageId(nCode);
        const std::string strText = GetResources().Current().LoadString(nMessage).value_or("");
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
    if (!logsAllLines(m_settings)) {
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
        (!m_bLineSettingsChanged && !m_pTapiApp->DoesLineRequireReinit() &&
         !m_pTapiApp->DoesPhoneRequireReinit()))
        return FALSE;
    // The re-initialisation waits until the product line is free: a call offered, ringing or
    // being dialled would be closed under it as much as a connected one.
    if (m_pKexoraLine && m_pKexoraLine->GetNumCalls() != 0)
        return FALSE;
    const std::string strRegistered =
        m_settings.GetRegistryLocalString("", "TapiLineName").value_or("");
    const std::string strLineName = m_settings.GetConfigString("TapiLineName", strRegistered);

    CloseLoggedLines();
    CloseKexoraLine();
    m_pTapiApp->Shutdown();
    m_pMediaApp->Shutdown();
    // The new provider's lines are made from their settings as they are stored now.
    m_bLineSettingsChanged = false;
    // The result is not tested: without the media framework no line opens, and the next
    // OpenKexoraLine reports that.
    m_pMediaApp->Initialize();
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
