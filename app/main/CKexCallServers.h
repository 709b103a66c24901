// CKexCallServers: the running program's servers as the call handler sees them.
//
// Start-up makes one with the call handler and hands it over (CCallHandler::SetServers). The
// veto questions go to the dialog server once it exists (before that, and after it is gone, no
// client is asked and nothing is vetoed). No OEM device server is installed with this program,
// so the device operations report that there is none and do nothing.
#pragma once

#include "calls/CCallServers.h"

class CDialogServer;

class CKexCallServers : public CCallServers
{
public:
    void SetDialogServer(CDialogServer* server) { m_pDialogServer = server; }

    BOOL NotifyClients(int code) override;

    BOOL HasOemServer() const override { return FALSE; }
    void SetIRStatus(int) override {}
    int GetPreviousIRStatus() const override { return kIRIdle; }
    void DisplayIRInformation() override {}
    void NotifyToPM(int) override {}
    void SetDisplayCountdown(int) override {}
    void UpdateMessageCounts(CMailboxDoc&) override {}
    std::string GetCallerIdText() const override { return {}; }
    int GetProxyAnswerRings() const override { return 0; }
    BOOL IsListedMessage(const CMessage&) const override { return FALSE; }
    void SetDisplayMode(int) override {}
    int GetPreviousDisplayMode() const override { return 0; }

private:
    CDialogServer* m_pDialogServer = nullptr;
};
