/*
 * Turns send calls into frames written to one connection, and that connection's decoded frames and
 * failures into signals. Everything hangs on m_pConnection: open() fills it, close() empties it,
 * and write() silently drops its bytes while it is null, so a send before open() or after the line
 * is lost does nothing. The handlers close before they emit an ending, so a receiver of hungUp()
 * or lineLost() may call open() again at once.
 */
#include "platform/line/CLineFarEnd.h"

#include "platform/line/CLineConnection.h"

#include <QPointer>
#include <unistd.h>

CLineFarEnd::CLineFarEnd(QObject* parent) : QObject(parent) {}

CLineFarEnd::~CLineFarEnd()
{
    close();
}

kx::Result<void, LineError> CLineFarEnd::open(const QString& socketPath)
{
    close();
    auto connection = CLineConnection::connectTo(socketPath);
    // The earlier connection is already closed here, so a failed open() leaves the object closed
    // and not on its old line.
    if (!connection)
        return kx::fail(connection.error());
    m_pConnection = std::move(connection).value();
    m_bHeardFrame = false;
    // A line of another user drops us unheard; the kernel tells whose line it is.
    const auto owner = m_pConnection->peerUid();
    // An owner that cannot be told counts as not another user's, and a loss is then reported as it
    // came.
    m_bOtherUsersLine = owner && *owner != ::geteuid();
    connect(m_pConnection.get(), &CLineConnection::frameReceived, this, &CLineFarEnd::onFrame);
    connect(m_pConnection.get(), &CLineConnection::failed, this, &CLineFarEnd::onFailed);
    // Queued so that the caller has the result of open() before ready() arrives. If close() or
    // another open() ran in between, the guarded pointer is null or differs from the current
    // connection, and the stale event emits nothing.
    QMetaObject::invokeMethod(
        this,
        [this, connection = QPointer<CLineConnection>(m_pConnection.get())] {
            if (connection && connection == m_pConnection.get())
                emit ready();
        },
        Qt::QueuedConnection);
    return {};
}

void CLineFarEnd::close()
{
    if (!m_pConnection)
        return;
    // Signals are cut first, so nothing that closing brings up can reach onFrame() or onFailed().
    disconnect(m_pConnection.get(), nullptr, this, nullptr);
    m_pConnection->close();
    // Deleted once control is back in the event loop: this may run inside its notification.
    m_pConnection.release()->deleteLater();
}

bool CLineFarEnd::isOpen() const
{
    return m_pConnection != nullptr;
}

void CLineFarEnd::sendRing(int count, DWORD mediaMode)
{
    write(CLineFrame::ring(count, mediaMode));
}

void CLineFarEnd::sendCallerId(const QString& number, const QString& name)
{
    write(CLineFrame::callerId(number, name));
}

void CLineFarEnd::sendAnswer()
{
    write(CLineFrame::answer());
}

void CLineFarEnd::sendHangup(LineDisconnectMode mode)
{
    write(CLineFrame::hangup(mode));
    close();
}

void CLineFarEnd::sendStandby()
{
    write(CLineFrame::standby());
}

void CLineFarEnd::sendHandset(bool offHook)
{
    write(CLineFrame::handset(offHook));
}

void CLineFarEnd::sendAudio(const LineAudioFrame& samples)
{
    write(CLineFrame::audio(samples));
}

void CLineFarEnd::sendAudioFrames(const std::vector<LineAudioFrame>& frames)
{
    QByteArray message;
    for (const LineAudioFrame& frame : frames)
        message += CLineFrame::audio(frame);
    write(message);
}

void CLineFarEnd::sendRawBytes(const QByteArray& bytes)
{
    write(bytes);
}

void CLineFarEnd::write(const QByteArray& frame)
{
    if (m_pConnection)
        m_pConnection->send(frame);
}

void CLineFarEnd::onFrame(const CLineFrame& frame)
{
    m_bHeardFrame = true;
    switch (frame.m_type) {
    case LineFrameType::RingAck:
        emit ringAcknowledged(frame.m_nRingCount);
        return;
    case LineFrameType::Answer:
        emit answered();
        return;
    case LineFrameType::Hangup:
        // Closing after the signal would tear down a connection that the receiver had just opened.
        close();
        emit hungUp(frame.m_disconnectMode);
        return;
    case LineFrameType::Dial:
        emit dialled(frame.m_strNumber);
        return;
    case LineFrameType::Flash:
        emit flashed();
        return;
    case LineFrameType::Audio:
        emit audioReceived(frame.m_audio);
        return;
    case LineFrameType::Ring:
    case LineFrameType::CallerId:
    case LineFrameType::Standby:
    case LineFrameType::Handset:
        // Only a far end sends these.
        close();
        emit lineLost(LineError::ProtocolError);
        return;
    }
}

void CLineFarEnd::onFailed(LineError reason)
{
    // All three must hold: a loss on another user's line after a single RingAck stays
    // ConnectionLost.
    const bool refused = reason == LineError::ConnectionLost && !m_bHeardFrame && m_bOtherUsersLine;
    close();
    emit lineLost(refused ? LineError::PeerRefused : reason);
}
