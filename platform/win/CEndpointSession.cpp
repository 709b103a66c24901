#include "platform/win/CEndpointSession.h"

#include "platform/win/CEndpointProtocol.h"
#include "platform/win/WinApi.h"

#include <QLocalSocket>
#include <QPointer>

CEndpointSession::CEndpointSession(QLocalSocket* socket, HWND target)
    : QObject(socket), m_pSocket(socket), m_hTarget(target)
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

EndpointReply CEndpointSession::Handle(const EndpointRequest& request)
{
    EndpointReply reply;
    reply.sequence = request.sequence;
    const UINT message = RegisterWindowMessage(request.messageName);
    if (message == 0) {
        reply.status = EndpointReply::Status::BadRequest;
        return reply;
    }
    WPARAM wParam = request.wParam;
    if (request.text) {
        const ATOM atom = GlobalAddAtom(*request.text);
        if (atom == 0) {
            reply.status = EndpointReply::Status::BadRequest;
            return reply;
        }
        wParam = atom;
    }
    if (!IsWindow(m_hTarget)) {
        if (request.text)
            GlobalDeleteAtom(static_cast<ATOM>(wParam));
        reply.status = EndpointReply::Status::WindowGone;
        return reply;
    }
    if (request.kind == EndpointRequest::Kind::Post)
        PostMessage(m_hTarget, message, wParam, request.lParam);
    else
        reply.result = SendMessage(m_hTarget, message, wParam, request.lParam);
    return reply;
}
