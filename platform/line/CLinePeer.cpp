#include "platform/line/CLinePeer.h"

#include "platform/line/CVirtualLine.h"

#include <QLocalSocket>
#include <QPointer>

CLinePeer::CLinePeer(CVirtualLine* line, QLocalSocket* socket)
    : QObject(line), m_pLine(line), m_pSocket(socket)
{
    m_pSocket->setParent(this);
    connect(m_pSocket, &QLocalSocket::readyRead, this, &CLinePeer::onReadyRead);
    connect(m_pSocket, &QLocalSocket::disconnected, this, &CLinePeer::onDisconnected);
}

CLinePeer::~CLinePeer() = default;

void CLinePeer::send(const QByteArray& frame)
{
    if (!m_bGone)
        m_pSocket->write(frame);
}

void CLinePeer::closeConnection()
{
    if (m_bGone)
        return;
    m_bGone = true;
    disconnect(m_pSocket, nullptr, this, nullptr);
    // Written out now: the socket goes with this peer, which may be deleted before the next
    // write notification.
    m_pSocket->flush();
    m_pSocket->disconnectFromServer();
}

void CLinePeer::onReadyRead()
{
    m_reader.append(m_pSocket->readAll());
    // The line may drop this peer, or close altogether, from inside a frame's handling.
    const QPointer<CLinePeer> self(this);
    while (self && !m_bGone) {
        auto next = m_reader.next();
        if (!next) {
            m_pLine->onPeerGone(this, next.error());
            return;
        }
        if (!next.value())
            return;
        m_pLine->onPeerFrame(this, *next.value());
    }
}

void CLinePeer::onDisconnected()
{
    // Frames that arrived just before the close count, a final hang-up above all.
    const QPointer<CLinePeer> self(this);
    if (m_pSocket->bytesAvailable() > 0)
        onReadyRead();
    if (self && !m_bGone)
        m_pLine->onPeerGone(this, LineError::ConnectionLost);
}
