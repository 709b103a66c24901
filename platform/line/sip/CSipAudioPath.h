// CSipAudioPath: a SIP call's audio, between the network and the owner's thread.
//
// The stack's thread (libre's loop) puts every audio packet it receives into the jitter buffer
// (CSipJitterBuffer), which a packet from a new source (a stream started afresh) empties first.
// The owner's thread runs the call's 20 ms clock, a timerfd on absolute deadlines (so the pace
// neither drifts nor follows the wall clock, and a tick missed while the thread was busy is made
// up at once); each tick takes the frame due from the jitter buffer (when none is due, as after a
// lost packet, CSipLossConcealer's continuation of the sound) and hands it to the frame
// handler, and the frame the handler's owner sends back goes out as the tick's RTP packet from
// the owner's thread itself. So a frame costs one wake-up of each thread and no hand-over between
// them: the owner's thread would have to wake for every frame anyway.
//
// CSipStack owns the path; its libre objects (the call's socket, SRTP contexts) are made on the
// stack's thread and handed over here. The two threads share the jitter buffer, the socket and
// the send state under one lock; the libre objects in them are touched only under it, and a
// packet's payload goes into the jitter buffer as a copy, so nothing of libre's is held on to.
#pragma once

#include "platform/line/LineTypes.h"
#include "platform/line/sip/CSipJitterBuffer.h"
#include "platform/line/sip/CSipLossConcealer.h"

#include <QSocketNotifier>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/socket.h>

struct mbuf;
struct rtp_header;
struct sa;
struct srtp;

class CSipAudioPath
{
public:
    using FrameHandler = std::function<void(const LineAudioFrame& frame, bool fromNetwork)>;

    explicit CSipAudioPath(FrameHandler onFrame);
    ~CSipAudioPath();
    CSipAudioPath(const CSipAudioPath&) = delete;
    CSipAudioPath& operator=(const CSipAudioPath&) = delete;

    // The stack's thread. open() takes the call's audio socket (a descriptor of its own, so the
    // socket outlives libre's closing it until close()); false when it cannot. A call that
    // requires SRTP sends nothing until it has the context to encrypt with.
    [[nodiscard]] bool open(int socket, bool srtpRequired);
    // Where the audio goes and in what format, from the SDP; again after a re-INVITE.
    void setPeer(const sa& remote, int payloadType, bool alaw);
    // Sends nothing until the next setPeer (the call's media moved elsewhere); the clock goes on.
    void pause();
    // The SRTP context the packets sent are encrypted with; the path takes the reference.
    void setSrtp(srtp* send);
    // A new stream: a fresh timestamp, sequence number and source, the marker on its first packet.
    void begin();
    void receive(const rtp_header& header, const mbuf& packet);
    // The call is over: nothing more is heard or sent; a tick after it reports nothing.
    void close();

    // The owner's thread.
    void startClock();
    void stopClock();
    // The frame for the tick that reported the last frame.
    void send(const LineAudioFrame& frame);

private:
    void onClock();
    void tick();
    // With m_lock held: frees what the call held.
    void release();

    FrameHandler m_onFrame;

    // The owner's thread only.
    int m_nClock = -1; // the timerfd
    std::unique_ptr<QSocketNotifier> m_pClockNotifier;
    bool m_bTicking = false;
    CSipLossConcealer m_concealer;

    std::mutex m_lock; // guards what follows
    bool m_bOpen = false;
    CSipJitterBuffer m_jitter;
    int m_nSocket = -1;
    sockaddr_storage m_remote{};
    socklen_t m_nRemoteLength = 0;
    int m_nPayloadType = -1;
    bool m_bAlaw = false;
    srtp* m_pSrtp = nullptr;
    bool m_bSrtpRequired = false;
    mbuf* m_pPacket = nullptr; // the packet being sent, reused for every frame
    std::uint32_t m_nSource = 0;
    std::uint16_t m_nSequence = 0;
    std::uint32_t m_nTimestamp = 0;
    bool m_bFirstPacket = true;
    bool m_bHeardSource = false;      // a packet arrived in this call, from m_nHeardSource
    std::uint32_t m_nHeardSource = 0; // the far end's stream (its SSRC)
};
