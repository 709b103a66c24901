// CEndpointSession: one accepted connection of a window's endpoint. It reads request frames,
// hands each to the window (PostMessage, or SendMessage and the result back) and answers it.
// A window may run a nested wait while it handles a sent message; frames arriving meanwhile are
// kept and handled in order afterwards. The session owns its connection and ends when the peer
// closes it (or with the server, its parent).
// A string arrives as an atom that the window deletes; when no handler takes the message, the
// session deletes it once the message is done. What the peer may hold meanwhile, and how many
// names it may register, is bounded per peer process (CEndpointPeer).
#pragma once

#include "platform/win/HWND.h"

#include <QByteArray>
#include <QObject>
#include <memory>

class CEndpointPeer;
class CLocalStream;
struct EndpointRequest;
struct EndpointReply;

class CEndpointSession : public QObject
{
public:
    CEndpointSession(std::unique_ptr<CLocalStream> stream, HWND target, QObject* parent);
    ~CEndpointSession() override;

private:
    void Read();
    EndpointReply Handle(const EndpointRequest& request);
    // The id of the request's message, registering it within the peer's bound; 0 when refused.
    UINT MessageOf(const EndpointRequest& request);

    std::unique_ptr<CLocalStream> m_pStream;
    HWND m_hTarget;
    std::shared_ptr<CEndpointPeer> m_peer;
    QByteArray m_buffer;
    bool m_bBusy = false;
};
