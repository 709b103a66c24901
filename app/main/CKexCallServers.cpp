#include "app/main/CKexCallServers.h"

#include "servers/CDialogServer.h"

BOOL CKexCallServers::NotifyClients(int code)
{
    if (!m_pDialogServer || !m_pDialogServer->IsWindow())
        return TRUE;
    return m_pDialogServer->NotifyClients(code);
}
