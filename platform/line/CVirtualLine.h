// CVirtualLine: the system's end of one virtual telephone line (a CLineDevice).
//
// The line listens on a Unix-domain socket (socketPath) that only the same user may connect to;
// each far end connects for one call (protocol in CLineFrame.h). Two kinds of call:
//   - incoming: the far end rings (Ring frames) and sends its caller ID; the system answers with
//     answer() or lets it ring; either side hangs up;
//   - outgoing: a far end waits on the line (Standby); the system calls dial(number), the far end
//     answers or hangs up busy.
// One call at a time: a far end that rings while the line carries a call hears busy. Besides the
// call, a far end may put the telephone set beside the computer off or on hook (Handset frames);
// when that connection closes the handset counts as back on hook.
//
// Audio: while a call is connected the far end sends 20 ms frames; each is given to the audio
// handler (the media framework), whose returned frame goes back at once: one frame out for every
// frame in, so the far end sets the pace. Without a handler the line answers with silence.
// The handler may call hangup() or flash(); the line copes with the call ending under it.
//
// Events are Qt signals, emitted from the socket's notifications on the owner's thread. A far end
// that vanishes, sends a malformed frame or does not read what the line sends it ends its call as
// a normal hang-up (farEndFailed first, with the reason); the line stays open for the next call.
//
// Deadlines, on the line's clock (checkDeadlines): a connection must say what it wants (ring,
// stand by, handset) within kLineAnnounceDeadline or is closed, and while the line is full the
// oldest connection that has not yet said so makes room for a newcomer, so that idle connections
// never keep a caller out. A connected call whose far end sends nothing for kLineStallDeadline
// ends as lost: the fax and call logic count line time only, and would wait for ever.
//
// CLineProvider owns the lines; the media framework (QRVLine) drives one of them.
#pragma once

#include "platform/line/CLineDevice.h"

#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class CLocalListener;
class CLinePeer;

inline constexpr std::chrono::seconds kLineAnnounceDeadline{5};
inline constexpr std::chrono::seconds kLineStallDeadline{30};

class CVirtualLine : public CLineDevice
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // socketPath: the file the line listens on (CLineProvider chooses it).
    CVirtualLine(const QString& name, const QString& socketPath, QObject* parent = nullptr);
    ~CVirtualLine() override;

    const QString& socketPath() const { return m_strSocketPath; }

    // Voice and pass-through bearers, every voice and fax mode; the pager, and recording on the
    // handset and hands-free.
    LineCapabilities capabilities() const override;

    // Listens on the socket, replacing a stale socket file of an earlier run. Opening an open line
    // does nothing.
    [[nodiscard]] kx::Result<void, LineError> open() override;
    // Ends the call (the far end hears a normal hang-up), drops every connection, stops listening.
    void close() override;
    bool isOpen() const override;

    CallState callState() const override { return m_callState; }
    int ringCount() const override { return m_nRingCount; }
    DWORD mediaMode() const override { return m_dwMediaMode; }
    const QString& callerNumber() const override { return m_strCallerNumber; }
    const QString& callerName() const override { return m_strCallerName; }
    bool isHandsetOffHook() const override;
    // Whether a far end waits for the system's call (dial() needs one).
    bool isFarEndWaiting() const;
    bool canDial() const override { return isFarEndWaiting(); }

    // Offering -> Connected; the far end hears the answer.
    [[nodiscard]] kx::Result<void, LineError> answer() override;
    // Idle, with a far end waiting -> Dialling; the far end hears the number.
    [[nodiscard]] kx::Result<void, LineError> dial(const QString& number) override;
    void hangup() override;
    [[nodiscard]] kx::Result<void, LineError> flash() override;

    // The clock of the deadlines (the steady clock unless a test gives its own).
    void setClock(Clock clock);
    // Closes the connections whose deadline has passed. The line's own timer calls it every
    // second while it has connections; a test that moves its own clock calls it after each move.
    void checkDeadlines();

private:
    friend class CLinePeer;
    void accept(int fd);
    void closeListener();
    void onPeerFrame(CLinePeer* peer, const class CLineFrame& frame);
    void onPeerGone(CLinePeer* peer, LineError reason);
    void onRing(CLinePeer* peer, const CLineFrame& frame);
    void onFarEndAnswer(CLinePeer* peer);
    void onFarEndHangup(CLinePeer* peer, LineDisconnectMode mode);
    void onAudio(CLinePeer* peer, const CLineFrame& frame);
    void setHandset(CLinePeer* peer, bool offHook);
    void sendRingAckLater(CLinePeer* peer, int count);
    void dropPeer(CLinePeer* peer);

    QString m_strSocketPath;
    std::unique_ptr<CLocalListener> m_pListener;
    QTimer m_deadlineTimer;
    Clock m_clock;
    std::chrono::steady_clock::time_point m_lastHeard; // of the connected call's far end
    CallState m_callState = CallState::Idle;
    CLinePeer* m_pCallPeer = nullptr;    // the far end of the call; owned by m_peers
    CLinePeer* m_pWaitingPeer = nullptr; // the far end waiting for the system's call
    CLinePeer* m_pHandsetPeer = nullptr; // the far end that holds the handset off hook
    std::vector<CLinePeer*> m_peers;     // children of this line
    int m_nRingCount = 0;
    DWORD m_dwMediaMode = 0;
    QString m_strCallerNumber;
    QString m_strCallerName;
};
