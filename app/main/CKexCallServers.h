// CKexCallServers: the running program's servers as the call handler sees them.
//
// Start-up makes one with the call handler and hands it over (CCallHandler::SetServers). The
// veto questions go to the dialog server once it exists (before that, and after it is gone, no
// client is asked and nothing is vetoed). The device operations go to the OEM device's server
// while start-up has one installed; without it they report that there is none and do nothing.
#pragma once

#include "calls/CCallServers.h"

class CDialogServer;
class CInfraredDialogServer;

class CKexCallServers : public CCallServers
{
public:
    void SetDialogServer(CDialogServer* server) { m_pDialogServer = server; }
    void SetOemServer(CInfraredDialogServer* server) { m_pOemServer = server; }

    BOOL NotifyClients(int code) override;

    BOOL HasOemServer() const override { return m_pOemServer != nullptr; }
    void SetIRStatus(int status) override;
    int GetPreviousIRStatus() const override;
    void DisplayIRInformation() override;
    void NotifyToPM(int event) override;
    void SetDisplayCountdown(int seconds) override;
    void UpdateMessageCounts(CMailboxDoc& mailbox) override;
    BOOL IsPhoneProxy() const override;
    void SetCallerIdText(const std::string& text) override;
    void RefreshIdleDisplay() override;
    std::string GetCallerIdText() const override;
    // The phone proxy's ring limit (its ANSWER key makes it 0); 300 without the proxy's server.
    int GetProxyAnswerRings() const override;
    BOOL IsListedMessage(const CMessage& message) const override;
    // The call handler's display modes are the device's IR statuses.
    void SetDisplayMode(int mode) override { SetIRStatus(mode); }
    int GetPreviousDisplayMode() const override { return GetPreviousIRStatus(); }

private:
    CDialogServer* m_pDialogServer = nullptr;
    CInfraredDialogServer* m_pOemServer = nullptr;
};
