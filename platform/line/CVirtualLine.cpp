#include "platform/line/CVirtualLine.h"

#include "platform/base/FilePath.h"
#include "platform/line/CLineFrame.h"
#include "platform/line/CLinePeer.h"
#include "platform/win/CEndpointServer.h"
#include "platform/win/PeerUser.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <algorithm>

namespace {

// Connections beyond this many (a call, a waiting far end, a handset, a few callers hearing busy)
// are refused at once.
constexpr size_t kMaxPeers = 8;

} // namespace

CVirtualLine::CVirtualLine(const QString& name, const QString& socketPath, QObject* parent)
    : QObject(parent), m_strName(name), m_strSocketPath(socketPath)
{
}

CVirtualLine::~CVirtualLine()
{
    close();
}

kx::Result<void, LineError> CVirtualLine::open()
{
    if (isOpen())
        return {};
    if (QFile::exists(m_strSocketPath)) {
        // A live line of another instance keeps its socket; a crashed run's file goes.
        if (CEndpointServer::IsLive(kx::ToNativePath(m_strSocketPath)))
            return kx::fail(LineError::ListenFailed);
        QLocalServer::removeServer(m_strSocketPath);
    }
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_strSocketPath))
        return kx::fail(LineError::ListenFailed);
    connect(server.get(), &QLocalServer::newConnection, this, &CVirtualLine::onNewConnection);
    m_pServer = std::move(server);
    return {};
}

void CVirtualLine::close()
{
    hangup();
    while (!m_peers.empty())
        dropPeer(m_peers.back());
    if (m_pServer) {
        m_pServer->close(); // removes the socket file
        m_pServer.reset();
    }
}

bool CVirtualLine::isOpen() const
{
    return m_pServer != nullptr;
}

bool CVirtualLine::isHandsetOffHook() const
{
    return m_pHandsetPeer != nullptr;
}

bool CVirtualLine::isFarEndWaiting() const
{
    return m_pWaitingPeer != nullptr;
}

kx::Result<void, LineError> CVirtualLine::answer()
{
    if (!isOpen())
        return kx::fail(LineError::NotOpen);
    if (m_callState == CallState::Idle)
        return kx::fail(LineError::NoCall);
    if (m_callState != CallState::Offering)
        return kx::fail(LineError::WrongCallState);
    m_callState = CallState::Connected;
    m_pCallPeer->send(CLineFrame::answer());
    emit connected();
    return {};
}

kx::Result<void, LineError> CVirtualLine::dial(const QString& number)
{
    if (!isOpen())
        return kx::fail(LineError::NotOpen);
    if (m_callState != CallState::Idle)
        return kx::fail(LineError::LineBusy);
    if (!m_pWaitingPeer)
        return kx::fail(LineError::NoFarEndWaiting);
    m_pCallPeer = std::exchange(m_pWaitingPeer, nullptr);
    m_callState = CallState::Dialling;
    m_nRingCount = 0;
    m_dwMediaMode = 0;
    m_strCallerNumber.clear();
    m_strCallerName.clear();
    m_pCallPeer->send(CLineFrame::dial(number));
    emit callStartedOrEndedBySystem();
    return {};
}

void CVirtualLine::hangup()
{
    if (!m_pCallPeer)
        return;
    m_pCallPeer->send(CLineFrame::hangup(LineDisconnectMode::Normal));
    dropPeer(m_pCallPeer);
    emit callStartedOrEndedBySystem();
}

kx::Result<void, LineError> CVirtualLine::flash()
{
    if (m_callState == CallState::Idle)
        return kx::fail(LineError::NoCall);
    if (m_callState != CallState::Connected)
        return kx::fail(LineError::WrongCallState);
    m_pCallPeer->send(CLineFrame::flash());
    return {};
}

void CVirtualLine::setAudioHandler(AudioHandler handler)
{
    m_audioHandler = std::move(handler);
}

void CVirtualLine::onNewConnection()
{
    while (m_pServer && m_pServer->hasPendingConnections()) {
        QLocalSocket* socket = m_pServer->nextPendingConnection();
        if (!kx::IsPeerSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            emit farEndFailed(LineError::PeerRefused);
            continue;
        }
        if (m_peers.size() >= kMaxPeers) {
            socket->write(CLineFrame::hangup(LineDisconnectMode::Busy));
            socket->disconnectFromServer();
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            continue;
        }
        m_peers.push_back(new CLinePeer(this, socket)); // owned as our child
    }
}

void CVirtualLine::onPeerFrame(CLinePeer* peer, const CLineFrame& frame)
{
    const bool isCallPeer = peer == m_pCallPeer;
    switch (frame.m_type) {
    case LineFrameType::Ring:
        onRing(peer, frame);
        return;
    case LineFrameType::CallerId:
        if (!isCallPeer || m_callState == CallState::Dialling)
            break;
        m_strCallerNumber = frame.m_strNumber;
        m_strCallerName = frame.m_strName;
        emit callerIdReceived(m_strCallerNumber, m_strCallerName);
        return;
    case LineFrameType::Answer:
        if (!isCallPeer || m_callState != CallState::Dialling)
            break;
        onFarEndAnswer(peer);
        return;
    case LineFrameType::Hangup:
        onFarEndHangup(peer, frame.m_disconnectMode);
        return;
    case LineFrameType::Standby:
        if (peer->role() != CLinePeer::Role::New)
            break;
        if (m_pWaitingPeer) {
            // One far end waits at a time; another hears busy.
            peer->send(CLineFrame::hangup(LineDisconnectMode::Busy));
            dropPeer(peer);
            return;
        }
        peer->setRole(CLinePeer::Role::Waiting);
        m_pWaitingPeer = peer;
        return;
    case LineFrameType::Handset:
        setHandset(peer, frame.m_bOffHook);
        return;
    case LineFrameType::Audio:
        if (!isCallPeer || m_callState != CallState::Connected)
            break;
        onAudio(peer, frame);
        return;
    case LineFrameType::Dial:
    case LineFrameType::Flash:
    case LineFrameType::RingAck:
        break; // only the system's end sends these
    }
    onPeerGone(peer, LineError::ProtocolError);
}

void CVirtualLine::onRing(CLinePeer* peer, const CLineFrame& frame)
{
    if (peer->role() == CLinePeer::Role::New) {
        if (m_callState != CallState::Idle) {
            peer->send(CLineFrame::hangup(LineDisconnectMode::Busy));
            dropPeer(peer);
            return;
        }
        peer->setRole(CLinePeer::Role::Caller);
        m_pCallPeer = peer;
        m_callState = CallState::Offering;
        m_dwMediaMode = frame.m_dwMediaMode;
        m_strCallerNumber.clear();
        m_strCallerName.clear();
    } else if (peer != m_pCallPeer) {
        onPeerGone(peer, LineError::ProtocolError);
        return;
    } else if (m_callState == CallState::Connected) {
        return; // a ring that crossed the system's answer
    }
    m_nRingCount = frame.m_nRingCount;
    const QPointer<CLinePeer> caller(peer);
    emit ringing(frame.m_nRingCount);
    if (caller && !caller->isGone())
        sendRingAckLater(caller, frame.m_nRingCount);
}

void CVirtualLine::sendRingAckLater(CLinePeer* peer, int count)
{
    // Queued behind whatever the ring's handlers posted, so the far end hears the acknowledgement
    // only after the system has reacted to the ring (an answer comes first).
    QMetaObject::invokeMethod(
        peer, [peer, count] { peer->send(CLineFrame::ringAck(count)); }, Qt::QueuedConnection);
}

void CVirtualLine::onFarEndAnswer(CLinePeer* /*peer*/)
{
    m_callState = CallState::Connected;
    emit connected();
}

void CVirtualLine::onFarEndHangup(CLinePeer* peer, LineDisconnectMode mode)
{
    const bool hadCall = peer == m_pCallPeer;
    dropPeer(peer);
    if (hadCall)
        emit disconnected(mode);
}

void CVirtualLine::onAudio(CLinePeer* peer, const CLineFrame& frame)
{
    LineAudioFrame reply{};
    if (m_audioHandler) {
        // A copy: the handler may replace itself while it runs.
        const AudioHandler handler = m_audioHandler;
        reply = handler(frame.m_audio);
    }
    // The handler may have ended the call; then nothing more goes to this far end.
    if (peer == m_pCallPeer && m_callState == CallState::Connected)
        peer->send(CLineFrame::audio(reply));
}

void CVirtualLine::setHandset(CLinePeer* peer, bool offHook)
{
    if (offHook == isHandsetOffHook() && (!offHook || peer == m_pHandsetPeer))
        return;
    if (offHook) {
        const bool changed = m_pHandsetPeer == nullptr;
        m_pHandsetPeer = peer;
        if (changed)
            emit handsetChanged(true);
    } else if (peer == m_pHandsetPeer) {
        m_pHandsetPeer = nullptr;
        emit handsetChanged(false);
    }
}

void CVirtualLine::onPeerGone(CLinePeer* peer, LineError reason)
{
    const bool hadCall = peer == m_pCallPeer;
    if (reason == LineError::ProtocolError || hadCall)
        emit farEndFailed(reason);
    const QPointer<CLinePeer> alive(peer);
    if (!alive || peer->isGone())
        return; // a handler of farEndFailed closed the line
    dropPeer(peer);
    if (hadCall)
        emit disconnected(LineDisconnectMode::Normal);
}

void CVirtualLine::dropPeer(CLinePeer* peer)
{
    peer->closeConnection();
    if (peer == m_pCallPeer) {
        m_pCallPeer = nullptr;
        m_callState = CallState::Idle;
    }
    if (peer == m_pWaitingPeer)
        m_pWaitingPeer = nullptr;
    const bool handsetDropped = peer == m_pHandsetPeer;
    if (handsetDropped)
        m_pHandsetPeer = nullptr;
    m_peers.erase(std::remove(m_peers.begin(), m_peers.end(), peer), m_peers.end());
    // Deleted later: this may run inside the peer's own socket notification.
    peer->deleteLater();
    if (handsetDropped)
        emit handsetChanged(false);
}
