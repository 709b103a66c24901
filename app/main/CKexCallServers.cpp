/*
 * Routes the call handler's requests to two servers that come and go while the program runs. Both
 * pointers are borrowed and tested on each call, so whoever destroys a server must first set its
 * pointer to null here. With a pointer null, commands do nothing and queries give a neutral
 * answer.
 */
#include "app/main/CKexCallServers.h"

#include "servers/CDialogServer.h"
#include "servers/CInfraredDialogServer.h"
#include "servers/CPhoneProxyDialogServer.h"

BOOL CKexCallServers::NotifyClients(int code)
{
    // The server object can exist without its window, so both are tested. TRUE lets the caller go
    // on.
    if (!m_pDialogServer || !m_pDialogServer->IsWindow())
        return TRUE;
    return m_pDialogServer->NotifyClients(code);
}

void CKexCallServers::SetIRStatus(int status)
{
    if (m_pOemServer)
        m_pOemServer->SetIRStatus(status);
}

int CKexCallServers::GetPreviousIRStatus() const
{
    return m_pOemServer ? m_pOemServer->GetPrevIRStatus() : kIRIdle;
}

void CKexCallServers::DisplayIRInformation()
{
    if (m_pOemServer)
        m_pOemServer->DisplayIRInformation();
}

void CKexCallServers::NotifyToPM(int event)
{
    if (m_pOemServer)
        m_pOemServer->NotifyToPM(event);
}

void CKexCallServers::SetDisplayCountdown(int seconds)
{
    if (m_pOemServer)
        m_pOemServer->SetDisplayCountdown(seconds);
}

void CKexCallServers::UpdateMessageCounts(CMailboxDoc& mailbox)
{
    if (m_pOemServer)
        m_pOemServer->GetTotalVoiceMessage(&mailbox);
}

BOOL CKexCallServers::IsPhoneProxy() const
{
    return m_pOemServer && m_pOemServer->IsPhoneProxyInstalled();
}

void CKexCallServers::SetCallerIdText(const std::string& text)
{
    if (m_pOemServer)
        m_pOemServer->SetCallerText(text);
}

void CKexCallServers::RefreshIdleDisplay()
{
    if (m_pOemServer)
        m_pOemServer->RefreshIdleDisplay();
}

// An empty string also stands for no server. Ask HasOemServer to tell that from an empty caller
// text.
std::string CKexCallServers::GetCallerIdText() const
{
    return m_pOemServer ? m_pOemServer->GetCallerText() : std::string();
}

int CKexCallServers::GetProxyAnswerRings() const
{
    // The cast gives null both for no server and for a server of another kind, so one test covers
    // both cases.
    const auto* proxy = dynamic_cast<const CPhoneProxyDialogServer*>(m_pOemServer);
    return proxy ? proxy->GetAnswerRingLimit() : CPhoneProxyDialogServer::kNoProxyRingLimit;
}

BOOL CKexCallServers::IsListedMessage(const CMessage& message) const
{
    return m_pOemServer && m_pOemServer->CheckSysMbxVoiceMsg(message);
}
