#include "platform/line/CLineFarEnd.h"

#include <QLocalSocket>
#include <QPointer>

CLineFarEnd::CLineFarEnd(QObject* parent) : QObject(parent) {}

CLineFarEnd::~CLineFarEnd()
{
    close();
}

kx::Result<void, LineError> CLineFarEnd::open(const QString& socketPath)
{
    close();
    m_reader = CLineFrameReader();
    m_bClosing = false;
    m_pSocket = std::make_unique<QLocalSocket>();
    QLocalSocket* socket = m_pSocket.get();
    connect(socket, &QLocalSocket::readyRead, this, &CLineFarEnd::onReadyRead);
    connect(socket, &QLocalSocket::disconnected, this, &CLineFarEnd::onDisconnected);
    socket->connectToServer(socketPath);
    switch (socket->state()) {
    case QLocalSocket::UnconnectedState:
        m_pSocket.reset();
        return kx::fail(LineError::NotThere);
    case QLocalSocket::ConnectedState:
        QMetaObject::invokeMethod(this, &CLineFarEnd::ready, Qt::QueuedConnection);
        break;
    case QLocalSocket::ConnectingState:
    case QLocalSocket::ClosingState:
        connect(socket, &QLocalSocket::connected, this, &CLineFarEnd::ready);
        connect(socket, &QLocalSocket::errorOccurred, this, [this] {
            if (m_pSocket && m_pSocket->state() == QLocalSocket::UnconnectedState)
                onDisconnected();
        });
        break;
    }
    return {};
}

void CLineFarEnd::close()
{
    if (!m_pSocket)
        return;
    m_bClosing = true;
    disconnect(m_pSocket.get(), nullptr, this, nullptr);
    m_pSocket->flush();
    m_pSocket->disconnectFromServer();
    // Deleted once control is back in the event loop: this may run inside its notification.
    m_pSocket.release()->deleteLater();
}

bool CLineFarEnd::isOpen() const
{
    return m_pSocket != nullptr;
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

void CLineFarEnd::sendRawBytes(const QByteArray& bytes)
{
    write(bytes);
}

void CLineFarEnd::write(const QByteArray& frame)
{
    if (m_pSocket && m_pSocket->state() == QLocalSocket::ConnectedState)
        m_pSocket->write(frame);
}

void CLineFarEnd::onReadyRead()
{
    m_reader.append(m_pSocket->readAll());
    // A handler may close this connection, or delete this object, while frames remain.
    const QPointer<CLineFarEnd> self(this);
    while (self && m_pSocket) {
        auto next = m_reader.next();
        if (!next) {
            close();
            emit lineLost(next.error());
            return;
        }
        if (!next.value())
            return;
        const CLineFrame& frame = *next.value();
        switch (frame.m_type) {
        case LineFrameType::RingAck:
            emit ringAcknowledged(frame.m_nRingCount);
            break;
        case LineFrameType::Answer:
            emit answered();
            break;
        case LineFrameType::Hangup:
            close();
            emit hungUp(frame.m_disconnectMode);
            return;
        case LineFrameType::Dial:
            emit dialled(frame.m_strNumber);
            break;
        case LineFrameType::Flash:
            emit flashed();
            break;
        case LineFrameType::Audio:
            emit audioReceived(frame.m_audio);
            break;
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
}

void CLineFarEnd::onDisconnected()
{
    if (m_bClosing || !m_pSocket)
        return;
    const QPointer<CLineFarEnd> self(this);
    if (m_pSocket->bytesAvailable() > 0)
        onReadyRead(); // a final hang-up counts
    if (self && m_pSocket) {
        close();
        emit lineLost(LineError::ConnectionLost);
    }
}
