#include "platform/win/CEndpointSession.h"

#include "platform/win/CAtomTable.h"
#include "platform/win/CEndpointPeer.h"
#include "platform/win/CEndpointProtocol.h"
#include "platform/win/CMessageQueue.h"
#include "platform/win/CRegisteredMessages.h"
#include "platform/win/CWnd.h"
#include "platform/win/PeerUser.h"
#include "platform/win/WinApi.h"

#include <QLocalSocket>
#include <QPointer>

CEndpointSession::CEndpointSession(QLocalSocket* socket, HWND target)
    : QObject(socket), m_pSocket(socket), m_hTarget(target),
      m_peer(CEndpointPeer::ForProcess(kx::PeerPid(static_cast<int>(socket->socketDescriptor()))))
{
    connect(socket, &QLocalSocket::readyRead, this, &CEndpointSession::Read);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    Read();
}

void CEndpointSession::Read()
{
    if (m_bBusy)
        return; // the outer call takes the new frames when the window has answered
    m_bBusy = true;
    QPointer<QLocalSocket> socket(m_pSocket);
    while (socket) {
        m_buffer += socket->readAll();
        QByteArray body;
        const auto take = CEndpointProtocol::TakeFrame(m_buffer, body);
        if (take == CEndpointProtocol::Take::NeedMore)
            break;
        const auto request = take == CEndpointProtocol::Take::Frame
                                 ? CEndpointProtocol::DecodeRequest(body)
                                 : std::nullopt;
        if (!request) {
            socket->abort();
            break;
        }
        const EndpointReply reply = Handle(*request);
        // The peer may have gone, and the socket with it, while the window worked.
        if (socket && socket->state() == QLocalSocket::ConnectedState) {
            socket->write(CEndpointProtocol::EncodeReply(reply));
            // Out now: the answer may be the last thing this process does (a quit request).
            socket->flush();
        }
    }
    if (socket)
        m_bBusy = false;
}

namespace {

// A sent message that no handler of the window took is one the window does not know: the peer
// hears that, not a 0 it could take for an answer.
void RefuseUnhandled(EndpointReply& reply, bool unhandled)
{
    if (unhandled) {
        reply.status = EndpointReply::Status::BadRequest;
        reply.result = 0;
    }
}

} // namespace

EndpointReply CEndpointSession::Handle(const EndpointRequest& request)
{
    EndpointReply reply;
    reply.sequence = request.sequence;
    const UINT message = MessageOf(request);
    if (message == 0) {
        reply.status = EndpointReply::Status::BadRequest;
        return reply;
    }
    CWnd* target = CWnd::FromHandle(m_hTarget);
    if (!target) {
        reply.status = EndpointReply::Status::WindowGone;
        return reply;
    }
    if (!request.text) {
        if (request.kind == EndpointRequest::Kind::Post) {
            CMessageQueue::Instance().Post(MSG{m_hTarget, message, request.wParam, request.lParam});
        } else {
            bool unhandled = true;
            reply.result = target->Dispatch(message, request.wParam, request.lParam, &unhandled);
            RefuseUnhandled(reply, unhandled);
        }
        return reply;
    }

    if (!m_peer->TakeAtom()) {
        reply.status = EndpointReply::Status::BadRequest;
        return reply;
    }
    const ATOM atom = GlobalAddAtom(*request.text);
    if (atom == 0) {
        m_peer->ReleaseAtom();
        reply.status = EndpointReply::Status::BadRequest;
        return reply;
    }
    // A handler reads the atom while it handles the message, and may delete it. Whatever the
    // handler did, the string lasts only as long as its message: one that no handler took, or
    // whose handler did not want a string, would otherwise stay in the process's table for good,
    // until the table was full. So the atom is deleted here unless the handler deleted it.
    auto done = [peer = m_peer, atom, references = CAtomTable::Instance().References(atom)](bool) {
        if (CAtomTable::Instance().References(atom) == references)
            GlobalDeleteAtom(atom);
        peer->ReleaseAtom();
    };
    if (request.kind == EndpointRequest::Kind::Post) {
        CMessageQueue::Instance().Post(MSG{m_hTarget, message, atom, request.lParam},
                                       std::move(done));
    } else {
        bool unhandled = true;
        reply.result = target->Dispatch(message, atom, request.lParam, &unhandled);
        done(unhandled);
        RefuseUnhandled(reply, unhandled);
    }
    return reply;
}

UINT CEndpointSession::MessageOf(const EndpointRequest& request)
{
    CRegisteredMessages& messages = CRegisteredMessages::Instance();
    if (const auto known = messages.Find(request.messageName))
        return *known;
    if (request.messageName.empty() || !m_peer->TakeNewName())
        return 0;
    return messages.Register(request.messageName);
}
