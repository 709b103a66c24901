/*
 * Runs a telephone line as a state machine fed by socket connections. accept makes a CLinePeer for
 * each admitted connection, onPeerFrame sorts its frames by type, role and call state, and the
 * handlers move the call between Idle, Offering, Dialling and Connected. The call, waiting and
 * handset pointers refer to peers in m_peers, and dropPeer clears those that point at the peer it
 * removes. Signal handlers may hang up or close the line, so several methods look at the state
 * again after an emit.
 */
#include "platform/line/CVirtualLine.h"

#include "platform/base/FilePath.h"
#include "platform/line/CLineConnection.h"
#include "platform/line/CLineFrame.h"
#include "platform/line/CLinePeer.h"
#include "platform/win/CLocalStream.h"
#include "platform/win/PeerUser.h"
#include "platform/win/WinApi.h"

#include <QFile>
#include <QPointer>
#include <algorithm>
#include <unistd.h>

namespace {

// Connections beyond this many (a call, a waiting far end, a handset, a few callers hearing busy)
// are refused at once.
constexpr size_t kMaxPeers = 8;

} // namespace

CVirtualLine::CVirtualLine(const QString& name, const QString& socketPath, QObject* parent)
    : CLineDevice(name, parent), m_strSocketPath(socketPath),
      m_clock([] { return std::chrono::steady_clock::now(); })
{
    // The interval sets how finely deadlines are kept: a connection that stays silent is dropped
    // at the first tick after its five seconds, up to about a second late. accept starts the
    // timer.
    m_deadlineTimer.setInterval(std::chrono::seconds(1));
    connect(&m_deadlineTimer, &QTimer::timeout, this, &CVirtualLine::checkDeadlines);
}

CVirtualLine::~CVirtualLine()
{
    close();
}

kx::Result<void, LineError> CVirtualLine::open()
{
    if (isOpen())
        return {};
    const std::string path = kx::ToNativePath(m_strSocketPath);
    if (QFile::exists(m_strSocketPath)) {
        // A live line of another instance keeps its socket; a crashed run's file goes.
        if (CLocalListener::IsLive(path))
            return kx::fail(LineError::ListenFailed);
        QFile::remove(m_strSocketPath);
    }
    int error = 0;
    m_pListener = CLocalListener::Listen(
        path, [this](int fd) { accept(fd); }, &error);
    if (!m_pListener)
        return kx::fail(LineError::ListenFailed);
    return {};
}

void CVirtualLine::close()
{
    // The call ends first, so that its far end is sent a hang-up frame before the loop closes the
    // remaining connections. Each dropPeer takes one entry out of m_peers, which is what ends the
    // loop.
    hangup();
    while (!m_peers.empty())
        dropPeer(m_peers.back());
    closeListener();
}

void CVirtualLine::closeListener()
{
    if (!m_pListener)
        return;
    m_deadlineTimer.stop();
    m_pListener.reset(); // removes the socket file
}

LineCapabilities CVirtualLine::capabilities() const
{
    LineCapabilities caps;
    caps.m_dwBearerModes = kLineBearerVoice | kLineBearerPassThrough;
    caps.m_dwMediaModes =
        kLineMediaUnknown | kLineMediaInteractiveVoice | kLineMediaAutomatedVoice | kLineMediaG3Fax;
    caps.m_dwModemCaps = QRVCAP_PAGER | QRVCAP_RECORD_HANDSET | QRVCAP_RECORD_HANDSFREE;
    return caps;
}

bool CVirtualLine::isOpen() const
{
    return m_pListener != nullptr;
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
    m_pCallPeer->heardSinceLastAsked();
    // Restarts the stall count at the answer. Without this m_lastHeard could still hold an earlier
    // call's time, and checkDeadlines could end the new call at its next tick.
    m_lastHeard = m_clock();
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
    // The waiting far end becomes the call's far end and its place falls empty, so another may
    // stand by during the call.
    m_pCallPeer = std::exchange(m_pWaitingPeer, nullptr);
    m_callState = CallState::Dialling;
    // dropPeer leaves the last call's ring count, media mode and caller ID readable after the
    // call, so a new call has to clear them.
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
    // Without a call this does nothing, which lets close() call it in any state. A hang-up by the
    // system emits callStartedOrEndedBySystem; disconnected is kept for calls that end from the
    // far end's side.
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

void CVirtualLine::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void CVirtualLine::checkDeadlines()
{
    const auto now = m_clock();
    // Walks a copy, because dropPeer erases from m_peers. Peers are deleted later, not at once, so
    // the copied pointers can still be asked whether they are gone.
    for (CLinePeer* peer : std::vector<CLinePeer*>(m_peers)) {
        if (!peer->isGone() && !peer->hasSpoken() &&
            now - peer->connectedAt() >= kLineAnnounceDeadline) {
            dropPeer(peer);
            emit farEndFailed(LineError::Silent);
        }
    }
    if (m_callState != CallState::Connected || !m_pCallPeer)
        return;
    // m_lastHeard takes the time of the tick, not of the frame. If the tick at 100 s is the last
    // to find something heard, the call ends at the first tick from 130 s on.
    if (m_pCallPeer->heardSinceLastAsked())
        m_lastHeard = now;
    else if (now - m_lastHeard >= kLineStallDeadline)
        onPeerGone(m_pCallPeer, LineError::Stalled);
}

void CVirtualLine::accept(int fd)
{
    const auto uid = kx::PeerUid(fd);
    // A peer whose user cannot be determined is refused like one of another user.
    if (!uid || *uid != ::geteuid()) {
        ::close(fd); // not a byte of theirs is read
        emit farEndFailed(LineError::PeerRefused);
        return;
    }
    // m_peers stays in order of arrival, since newcomers are appended and dropPeer's erase keeps
    // the order, so the first silent peer found is the oldest. When all eight have spoken, the
    // ninth connection is told Busy.
    if (m_peers.size() >= kMaxPeers) {
        // The oldest connection that has not said what it wants makes room.
        const auto idle = std::find_if(m_peers.begin(), m_peers.end(),
                                       [](CLinePeer* peer) { return !peer->hasSpoken(); });
        if (idle == m_peers.end()) {
            CLineConnection refused(fd);
            refused.send(CLineFrame::hangup(LineDisconnectMode::Busy));
            return;
        }
        dropPeer(*idle);
        emit farEndFailed(LineError::Silent);
        // A handler of farEndFailed may have closed the line. No peer owns the descriptor yet, so
        // it has to be closed here.
        if (!isOpen()) {
            ::close(fd);
            return;
        }
    }
    m_peers.push_back(new CLinePeer(this, std::make_unique<CLineConnection>(fd), m_clock()));
    // The deadlines are looked at only while there are connections: an idle line never wakes.
    if (!m_deadlineTimer.isActive())
        m_deadlineTimer.start();
}

void CVirtualLine::onPeerFrame(CLinePeer* peer, const CLineFrame& frame)
{
    const bool isCallPeer = peer == m_pCallPeer;
    // A case that accepts its frame returns. A break means the frame is out of place for this peer
    // or call state, and leads to the ProtocolError below, which drops the peer.
    switch (frame.m_type) {
    case LineFrameType::Ring:
        onRing(peer, frame);
        return;
    case LineFrameType::CallerId:
        // Caller ID is taken from the call's far end while it rings or is connected. In a call the
        // system dials, it is out of place until the far end answers.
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
        // Only a connection without a role may stand by, so a second Standby from the same peer is
        // a protocol error.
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
    // The first ring of a new connection opens the call; later rings from the same peer only
    // update the count. The media mode is therefore the one announced with the first ring.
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
    // A handler of ringing may hang up or close the line. The guarded pointer covers a peer
    // already deleted, isGone one that is dropped but still awaits deletion.
    const QPointer<CLinePeer> caller(peer);
    emit ringing(frame.m_nRingCount);
    if (caller && !caller->isGone())
        sendRingAckLater(caller, frame.m_nRingCount);
}

void CVirtualLine::sendRingAckLater(CLinePeer* peer, int count)
{
    // Queued behind the window messages the ring's handlers posted, so the far end hears the
    // acknowledgement only after the system has reacted to the ring (an answer comes first), also
    // when that reaction waits for another program.
    kx::PostTask([peer = QPointer<CLinePeer>(peer), count] {
        if (peer)
            peer->send(CLineFrame::ringAck(count));
    });
}

void CVirtualLine::onFarEndAnswer(CLinePeer* peer)
{
    m_callState = CallState::Connected;
    peer->heardSinceLastAsked();
    m_lastHeard = m_clock();
    emit connected();
}

void CVirtualLine::onFarEndHangup(CLinePeer* peer, LineDisconnectMode mode)
{
    // Read before dropPeer, which clears m_pCallPeer. A waiting or handset connection that hangs
    // up is dropped without disconnected.
    const bool hadCall = peer == m_pCallPeer;
    dropPeer(peer);
    if (hadCall)
        emit disconnected(mode);
}

void CVirtualLine::onAudio(CLinePeer* peer, const CLineFrame& frame)
{
    const LineAudioFrame reply = runAudioHandler(frame.m_audio);
    // The handler may have ended the call; then nothing more goes to this far end.
    if (peer == m_pCallPeer && m_callState == CallState::Connected)
        peer->send(CLineFrame::audio(reply));
}

void CVirtualLine::setHandset(CLinePeer* peer, bool offHook)
{
    // The handset belongs to the last peer that put it off hook. If A lifts it and then B does, B
    // takes it over without a second signal; an on-hook frame from A then changes nothing, and one
    // from B emits handsetChanged(false).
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
    // A connection that closes without having the call is an ordinary end and is not reported;
    // other reasons are reported for every peer.
    if (reason != LineError::ConnectionLost || hadCall)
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
        // The pointer and the state change together: m_pCallPeer is null exactly when the call is
        // Idle, and the other methods rely on this.
        m_pCallPeer = nullptr;
        m_callState = CallState::Idle;
    }
    if (peer == m_pWaitingPeer)
        m_pWaitingPeer = nullptr;
    const bool handsetDropped = peer == m_pHandsetPeer;
    if (handsetDropped)
        m_pHandsetPeer = nullptr;
    m_peers.erase(std::remove(m_peers.begin(), m_peers.end(), peer), m_peers.end());
    if (m_peers.empty())
        m_deadlineTimer.stop();
    // Deleted later: this may run inside the peer's own socket notification.
    peer->deleteLater();
    // Emitted last, when the pointers and m_peers no longer hold the peer, so a handler sees the
    // line as it now is.
    if (handsetDropped)
        emit handsetChanged(false);
}
