// CKexAppParts: the kexora program's parts above the application object.
//
// main() installs one in the application before start-up (CKexApp::SetParts). It makes the phone
// panel and the call handler with the application as the call handler's host, and hands the
// call handler the store's call-handler services and the servers; the exit takes them down again,
// the call handler first, so that nothing it reports to is gone before it. It is also the dialog
// server's host: the server asks it about the call and raises or closes the panel through it.
//
// The call log and its lines come earlier: start-up opens them with the telephony, before the
// panel and the call handler exist. So the host they report through is made with the parts, and
// the lines ask for the call handler's state and the panel when a call needs them.
#pragma once

#include "app/CAppParts.h"
#include "app/main/CKexCallServers.h"
#include "app/main/CKexFaxRecipientChooser.h"
#include "servers/CDialogServerHost.h"

#include <memory>

class CCallHandler;
class CInfraredDialogServer;
class CPanelOemServerHost;
class CCallHandlerControl;
class CCallStoreServices;
class CControlPanel;
class CDialogServer;
class CKexApp;
class CKexCallHost;
class CKexSetupHost;
class CPanelCommands;
class CPanelStandardDialogs;

class CKexAppParts : public CAppParts, public CDialogServerHost
{
public:
    explicit CKexAppParts(CKexApp& app);
    ~CKexAppParts() override;
    CKexAppParts(const CKexAppParts&) = delete;
    CKexAppParts& operator=(const CKexAppParts&) = delete;

    BOOL CreatePanel() override;
    CWnd* GetPanel() override;
    BOOL CreateCallHandler() override;
    CWnd* GetCallHandler() override;
    void ShowPanel(int nCmdShow) override;
    void SavePanelState() override;
    BOOL PlaceRequestedCall(const std::string& strDial, const std::string& strCalledParty,
                            const std::string& strDisplay) override;
    void StartCallHandler() override;
    void CreateOemServer() override;
    void DestroyParts() override;
    void RegisterServerMessages() override;
    BOOL ActivatePreviousInstance() override;
    BOOL CreateDialogServer() override;
    void NotifyClients(int code) override;
    void DestroyDialogServer() override;

    // The dialog server's host.
    BOOL IsOffHook() const override;
    void FloatPanel() override;
    BOOL DestroyPanel() override;
    HWND GetPanelWindow() const override;

    // Null before the panel is made and after it is gone.
    CPanelCommands* GetPanelCommands() const { return m_pPanelCommands.get(); }
    CDialogServer* GetDialogServer() const { return m_pDialogServer.get(); }
    CKexCallHost* GetCallHost() const { return m_pCallHost.get(); }
    // A press on the panel's message list: the user, not the phone proxy's device, now drives
    // the messages, so the device's request flag is cleared.
    void OnMessageListPress();

private:
    CKexApp& m_app;
    std::unique_ptr<CControlPanel> m_pPanel;
    // The panel's commands: its keys, its side of the call handler and of the store.
    std::unique_ptr<CPanelCommands> m_pPanelCommands;
    std::unique_ptr<CPanelStandardDialogs> m_pPanelDialogs;
    // Lives as long as the parts: the call-log lines report through it until the exit closes
    // them, after the call handler is gone.
    std::unique_ptr<CKexCallHost> m_pCallHost;
    std::unique_ptr<CCallHandler> m_pCallHandler;
    // The panel's way to the call handler.
    std::unique_ptr<CCallHandlerControl> m_pCallControl;
    std::unique_ptr<CCallStoreServices> m_pStoreServices;
    // Who a job printed to the fax printer goes to.
    CKexFaxRecipientChooser m_faxRecipients;
    std::unique_ptr<CKexSetupHost> m_pSetupHost;
    // What the call handler asks of the servers, and the dialog server itself.
    CKexCallServers m_callServers;
    std::unique_ptr<CDialogServer> m_pDialogServer;
    // The OEM device's server, at most one, and its way to the panel and the call handler.
    std::unique_ptr<CPanelOemServerHost> m_pOemHost;
    std::unique_ptr<CInfraredDialogServer> m_pOemServer;
};
