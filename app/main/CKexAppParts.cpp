#include "app/main/CKexAppParts.h"

#include "app/CKexApp.h"
#include "app/main/AppInterfaces.h"
#include "app/main/CKexCallHost.h"
#include "app/main/CKexSetupHost.h"
#include "app/main/CKexoraCallLog.h"
#include "calls/CCallHandler.h"
#include "calls/CCallStoreServices.h"
#include "calls/CFaxDriverCallback.h"
#include "calls/CLogLine.h"
#include "panel/CCallHandlerControl.h"
#include "panel/CControlPanel.h"
#include "panel/CPanelCommands.h"
#include "panel/CPanelStandardDialogs.h"
#include "platform/tapi/ui/CDialingPropertiesDlg.h"
#include "platform/win/WinApi.h"
#include "servers/CDialogServer.h"
#include "servers/CInfraredDialogServer.h"
#include "servers/CKeyboardDialogServer.h"
#include "servers/CPanelOemServerHost.h"
#include "servers/CPhoneProxyDialogServer.h"
#include "servers/OemProductChoice.h"
#include "settings/CSetupWizardCommand.h"
#include "uisupport/ErrorLog.h"
#include "windows/CMessageWnd.h"
#include "windows/ListWindows.h"

namespace {
// Both the incoming and the outgoing calls use the first configured line.
constexpr int kFirstLine = 1;

// How long a client program may take over a notification: KEXORA_CLIENT_TIMEOUT_MS when it is set
// (the tests keep it short), else the server's own.
std::chrono::milliseconds ClientTimeout()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("KEXORA_CLIENT_TIMEOUT_MS", &ok);
    return ok && ms > 0 ? std::chrono::milliseconds(ms) : CDialogServer::kDefaultClientTimeout;
}
} // namespace

CKexAppParts::CKexAppParts(CKexApp& app)
    : m_app(app), m_pCallHost(std::make_unique<CKexCallHost>(app)), m_faxRecipients(app)
{
    m_app.SetCallLogFactory([this](const std::string& strDir) {
        return std::make_unique<CKexoraCallLog>(strDir, *this);
    });
    m_app.SetLogLineFactory([this]() -> std::unique_ptr<CLogLineBase> {
        CCallLog* log = m_app.GetCallLog();
        if (!log)
            return nullptr;
        auto line = std::make_unique<CLogLine>(*log, *m_pCallHost, [this] {
            return m_pCallHandler && !m_pCallHandler->IsIdle() ? TRUE : FALSE;
        });
        line->SetPanelQuery([this]() -> CCallPanel* { return m_pPanelCommands.get(); });
        return line;
    });
    // The panel's message and address lists are the message windows'.
    CControlPanel::SetListWindowFactory(
        [this](const QString& strClass, const QRect& rect, HWND parent, UINT nID) {
            auto window = CreateListWindow(m_app.GetMailboxes(), m_app, m_app, m_app.GetResources(),
                                           strClass, rect, parent, nID);
            if (auto* messages = dynamic_cast<CMessageWnd*>(window.get()))
                messages->SetPressHandler([this] { OnMessageListPress(); });
            return window;
        });
}

CKexAppParts::~CKexAppParts()
{
    DestroyParts();
    // The lines and the log's call-back reach into the parts: neither may outlive them.
    m_app.CloseLoggedLines();
    m_app.SetLogLineFactory({});
    m_app.SetCallLogFactory({});
    CControlPanel::SetListWindowFactory({});
}

void CKexAppParts::OnMessageListPress()
{
    if (m_pOemServer && m_app.IsPhoneProxyServerInstalled())
        m_pOemServer->SetDeviceRequest(FALSE);
}

BOOL CKexAppParts::CreatePanel()
{
    auto panel = std::make_unique<CControlPanel>(PanelAppOf(m_app));
    if (auto created = panel->Create(); !created) {
        AppendErrorLog(std::string("The phone panel cannot be created: ") +
                       kx::toString(created.error()));
        return FALSE;
    }
    m_pPanelCommands = std::make_unique<CPanelCommands>(*panel, PanelAppOf(m_app));
    m_pPanelDialogs = std::make_unique<CPanelStandardDialogs>(PanelAppOf(m_app));
    m_pPanelCommands->SetDialogs(m_pPanelDialogs.get());
    m_app.SetPanelServices(m_pPanelCommands.get());
    // Without a video stack on this system this only notes that video is not available.
    panel->InitVideoSupport();
    m_pPanel = std::move(panel);
    // The line's and the fax printer's messages stand over the panel while it exists.
    m_app.SetPanelPopupQuery(
        [this]() -> CWnd* { return m_pPanel && m_pPanel->IsWindow() ? m_pPanel.get() : nullptr; });
    CDialingPropertiesDlg::Install();
    m_pSetupHost = std::make_unique<CKexSetupHost>(*this);
    m_app.SetSetupWizard([this] {
        CSetupWizardCommand(SettingsAppOf(m_app), m_app.GetSkins(), m_app, m_pSetupHost.get())
            .Run();
    });
    return TRUE;
}

CWnd* CKexAppParts::GetPanel()
{
    return m_pPanel.get();
}

BOOL CKexAppParts::CreateCallHandler()
{
    auto handler = std::make_unique<CCallHandler>(*m_pCallHost);
    if (auto created = handler->Create(); !created) {
        AppendErrorLog(std::string("The call handler cannot be created: ") +
                       kx::toString(created.error()));
        return FALSE;
    }
    handler->SetIncomingLineIndex(kFirstLine);
    handler->SetOutgoingLineIndex(kFirstLine);
    handler->SetCallScreening(m_app.GetSettings().GetConfigInt("ScreenCalls", 0) != 0);
    handler->SetServers(&m_callServers);
    if (m_pPanelCommands) {
        handler->SetPanel(m_pPanelCommands.get());
        m_pCallControl = std::make_unique<CCallHandlerControl>(*handler);
        m_pPanelCommands->SetCallControl(m_pCallControl.get());
    }
    m_pCallHandler = std::move(handler);
    // Whether a call can be recorded depends on how the user holds it.
    m_app.SetPickupStateQuery([this] {
        using State = CKexApp::PickupState;
        if (m_pCallHandler->IsCurrentState(CH_STATE_PICKUP))
            return State::Handset;
        return m_pCallHandler->IsCurrentState(CH_STATE_HANDS_FREE) ? State::HandsFree : State::None;
    });
    m_pStoreServices = std::make_unique<CCallStoreServices>(*m_pCallHandler);
    m_app.SetStoreServices(m_pStoreServices.get());
    // Jobs printed to the fax printer become Outbox faxes of the mailbox shown.
    CFaxDriverCallback::Install(m_pCallHost.get(), m_pPanelCommands.get(), &m_faxRecipients);
    m_app.GetFaxPrinter().SetFaxDriverCallback(&CFaxDriverCallback::Callback);
    return TRUE;
}

CWnd* CKexAppParts::GetCallHandler()
{
    return m_pCallHandler.get();
}

void CKexAppParts::ShowPanel(int nCmdShow)
{
    m_pPanel->ShowWindow(nCmdShow);
}

void CKexAppParts::SavePanelState()
{
    if (m_pPanel && m_pPanel->IsWindow())
        m_pPanel->SaveState();
}

BOOL CKexAppParts::PlaceRequestedCall(const std::string& strDial, const std::string& strCalledParty,
                                      const std::string& strDisplay)
{
    if (!m_pCallHandler || m_pCallHandler->Dial(strDial, FALSE, FALSE) != 0)
        return FALSE;
    if (m_pPanelCommands) {
        m_pPanelCommands->SetCallerId(strCalledParty, strDisplay);
        m_pPanelCommands->BringToFront();
    }
    return TRUE;
}

void CKexAppParts::StartCallHandler()
{
    m_pCallHandler->Start();
    m_app.SetLineNotifyWnd(m_pCallHandler->GetSafeHwnd());
}

void CKexAppParts::CreateOemServer()
{
    using kx::oem::OemProduct;
    const kx::oem::OemProductChoice choice = kx::oem::ChooseOemProduct(m_app.GetSettings());
    m_app.SetOemModeId(choice.nModeId);
    if (!m_pPanel || !m_pPanelCommands)
        return;
    m_pOemHost = std::make_unique<CPanelOemServerHost>(*m_pPanel, *m_pPanelCommands);
    std::unique_ptr<CInfraredDialogServer> server;
    std::string strName;
    switch (choice.product) {
    case OemProduct::Infrared:
        server = std::make_unique<CInfraredDialogServer>(OemServerAppOf(m_app), *m_pOemHost);
        strName = CInfraredDialogServer::kWindowName;
        break;
    case OemProduct::Keyboard:
        server = std::make_unique<CKeyboardDialogServer>(OemServerAppOf(m_app), *m_pOemHost);
        strName = CKeyboardDialogServer::kWindowName;
        break;
    case OemProduct::PhoneProxy:
        server = std::make_unique<CPhoneProxyDialogServer>(OemServerAppOf(m_app), *m_pOemHost);
        strName = CPhoneProxyDialogServer::kWindowName;
        break;
    case OemProduct::None:
        break;
    }
    if (!server || !server->Create(strName)) {
        m_pOemHost.reset();
        return;
    }
    m_pOemServer = std::move(server);
    m_pPanelCommands->SetOemServer(m_pOemServer.get());
    m_callServers.SetOemServer(m_pOemServer.get());
    m_pOemServer->LoadInfraredLibrary(m_app.GetOemModeId());
    m_pOemServer->DisplayTotalVoiceMessage();
    if (choice.product == OemProduct::PhoneProxy)
        m_pOemServer->NotifyToPM(28);
    const int nStart = m_app.GetStartMode();
    if (nStart < 0)
        return;
    m_pOemServer->SetCurrentSubmode(nStart, FALSE);
    // The command line's submode starts the device's side too: the phone off hook, or the
    // keyboard's new messages playing.
    const HWND hServer = FindWindow(strName);
    if (!hServer || choice.product == OemProduct::PhoneProxy)
        return;
    if (nStart == 0)
        PostMessage(hServer, CInfraredDialogServer::PhoneMsg(), 5, 0);
    else if (nStart == 1 && choice.product == OemProduct::Keyboard)
        PostMessage(hServer, CInfraredDialogServer::TamMsg(), 0, 2);
}

void CKexAppParts::DestroyParts()
{
    // The OEM server goes first: the panel and the call handler report to it.
    if (m_pOemServer) {
        if (m_pPanelCommands)
            m_pPanelCommands->SetOemServer(nullptr);
        m_callServers.SetOemServer(nullptr);
        m_pOemServer->UnloadInfraredLibrary();
        m_pOemServer.reset();
    }
    m_pOemHost.reset();
    // The call log's window goes with the panel it stands over; the log itself stays until the
    // lines that write to it are closed.
    if (auto* log = dynamic_cast<CKexoraCallLog*>(m_app.GetCallLog()))
        log->DestroyWindow();
    // The program is ending already: the call handler's window going must not end it again.
    if (m_pCallHandler && kx::GetMainWindow() == m_pCallHandler->GetSafeHwnd())
        kx::SetMainWindow(HWND{});
    if (m_pCallHandler) {
        CFaxDriverCallback::Install(nullptr, nullptr, nullptr);
        m_app.SetLineNotifyWnd(HWND{});
        m_app.SetPickupStateQuery({});
        m_app.SetStoreServices(nullptr);
        m_pStoreServices.reset();
        // The panel's keys reach the call handler no more once it goes.
        if (m_pPanelCommands)
            m_pPanelCommands->SetCallControl(nullptr);
        m_pCallControl.reset();
        m_pCallHandler.reset();
    }
    m_app.SetSetupWizard({});
    m_pSetupHost.reset();
    m_app.SetPanelServices(nullptr);
    m_app.SetPanelPopupQuery({});
    m_pPanelCommands.reset();
    m_pPanelDialogs.reset();
    if (m_pPanel) {
        // A panel closed by the user has saved its state already.
        if (m_pPanel->IsWindow())
            m_pPanel->SaveState();
        m_pPanel.reset();
    }
}

void CKexAppParts::RegisterServerMessages()
{
    CDialogServer::RegisterMessages();
    // The OEM family's messages, or the phone proxy's own.
    if (!m_app.GetSettings().RegistrySubKeyExists(kx::Hive::Machine, kx::oem::kPhoneProxyKey))
        CInfraredDialogServer::RegisterMessages();
    else
        CPhoneProxyDialogServer::RegisterMessages();
}

BOOL CKexAppParts::ActivatePreviousInstance()
{
    return CDialogServer::ActivatePreviousInstance();
}

BOOL CKexAppParts::CreateDialogServer()
{
    auto server = std::make_unique<CDialogServer>(*this, ClientTimeout());
    if (auto created = server->Create(); !created) {
        AppendErrorLog(std::string("The dialog server cannot be created: ") +
                       kx::toString(created.error()));
        return FALSE;
    }
    m_pDialogServer = std::move(server);
    m_callServers.SetDialogServer(m_pDialogServer.get());
    return TRUE;
}

void CKexAppParts::NotifyClients(int code)
{
    if (m_pDialogServer)
        m_pDialogServer->NotifyClients(code);
}

void CKexAppParts::DestroyDialogServer()
{
    if (!m_pDialogServer)
        return;
    if (m_pDialogServer->IsWindow())
        m_pDialogServer->NotifyClients(CDialogServer::kNotifyExit);
    m_callServers.SetDialogServer(nullptr);
    m_pDialogServer.reset();
}

BOOL CKexAppParts::IsOffHook() const
{
    return m_pCallHandler && !m_pCallHandler->IsIdle() ? TRUE : FALSE;
}

void CKexAppParts::FloatPanel()
{
    if (m_pPanelCommands)
        m_pPanelCommands->BringToFront();
}

BOOL CKexAppParts::DestroyPanel()
{
    if (!m_pPanel || !m_pPanel->IsWindow())
        return FALSE;
    // The panel's end ends the program; what it shows is kept for the next start.
    m_pPanel->SaveState();
    return m_pPanel->DestroyWindow();
}

HWND CKexAppParts::GetPanelWindow() const
{
    return m_pPanel ? m_pPanel->GetSafeHwnd() : HWND{};
}
