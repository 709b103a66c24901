/*
 * Passes one connection's frames and failure to its line, and the line's frames back. Once
 * closeConnection() has set m_bGone, sends are dropped and no frame is handed on.
 */
#include "platform/line/CLinePeer.h"

#include "platform/line/CLineConnection.h"
#include "platform/line/CVirtualLine.h"

CLinePeer::CLinePeer(CVirtualLine* line, std::unique_ptr<CLineConnection> connection, TimePoint now)
    : QObject(line), m_pLine(line), m_pConnection(std::move(connection)), m_connectedAt(now)
{
    connect(m_pConnection.get(), &CLineConnection::frameReceived, this, &CLinePeer::onFrame);
    connect(m_pConnection.get(), &CLineConnection::failed, this,
            [this](LineError reason) { m_pLine->onPeerGone(this, reason); });
}

CLinePeer::~CLinePeer() = default;

bool CLinePeer::heardSinceLastAsked()
{
    // m_bHeard starts true, so the first call returns true even for a silent peer.
    return std::exchange(m_bHeard, false);
}

void CLinePeer::send(const QByteArray& frame)
{
    if (!m_bGone)
        m_pConnection->send(frame);
}

void CLinePeer::closeConnection()
{
    if (m_bGone)
        return;
    m_bGone = true;
    disconnect(m_pConnection.get(), nullptr, this, nullptr);
    // The connection is closed but stays allocated until the peer is deleted, as its own signal
    // may have led here.
    m_pConnection->close();
}

void CLinePeer::onFrame(const CLineFrame& frame)
{
    if (m_bGone)
        return;
    m_bHeard = true;
    m_bSpoken = true;
    m_pLine->onPeerFrame(this, frame);
}
