// CEndpointSession: one accepted connection of a window's endpoint. It reads request frames,
// hands each to the window (PostMessage, or SendMessage and the result back) and answers it.
// A window may run a nested wait while it handles a sent message; frames arriving meanwhile are
// kept and handled in order afterwards. The session is a child of its socket and ends with it.
#pragma once

#include "platform/win/HWND.h"

#include <QByteArray>
#include <QObject>

class QLocalSocket;
struct EndpointRequest;
struct EndpointReply;

class CEndpointSession : public QObject
{
public:
    CEndpointSession(QLocalSocket* socket, HWND target);

private:
    void Read();
    EndpointReply Handle(const EndpointRequest& request);

    QLocalSocket* m_pSocket;
    HWND m_hTarget;
    QByteArray m_buffer;
    bool m_bBusy = false;
};
