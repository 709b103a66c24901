// CSipJitterBuffer: a SIP call's incoming audio packets between the network and the call's clock.
//
// libre's jitter buffer keeps the packets in the order of their sequence numbers and drops one
// that comes after its turn; this class decides when they play. Neither end's clock is steady on
// a busy desktop: a tick that comes late is made up at once, so the far end sends its frames in a
// burst after a late tick, and the network hands them over late as well. So the first packet of a
// call waits kDepthFrames ticks before it plays, and from then on the buffer holds about that
// many frames: a far end that falls behind by up to that much costs no frame, which a fax modem
// would not survive. One that falls further behind leaves a gap, and its frames play after it,
// none skipped: the buffer is then as deep as that delay, so the same delay again costs nothing.
// A packet lost on the way leaves its own tick empty, so the frames after it keep their time and
// the depth stays. At kMaxFrames the oldest frame gives way, so the delay stays bounded. A packet
// from a new source starts it all afresh.
//
// CSipAudioPath owns it, one per call, and calls it under its lock; it is not thread-safe itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct jbuf;
struct mbuf;
struct rtp_header;

class CSipJitterBuffer
{
public:
    // 100 ms: more than the late ticks of a loaded desktop, and what SIP phones hold back anyway.
    static constexpr int kDepthFrames = 5;
    static constexpr int kMaxFrames = 25;

    CSipJitterBuffer();
    ~CSipJitterBuffer();
    CSipJitterBuffer(const CSipJitterBuffer&) = delete;
    CSipJitterBuffer& operator=(const CSipJitterBuffer&) = delete;

    // False when libre could not make its buffer: the call hears nothing.
    bool ok() const { return m_pJitter != nullptr; }

    // Keeps a copy of the packet's payload that nothing of libre's holds on to.
    void put(const rtp_header& header, const mbuf& packet);
    // Copies the payload of the frame due at this tick into `payload` and gives its length; 0
    // while the buffer fills and when nothing is due.
    std::size_t take(std::span<std::uint8_t> payload);

private:
    // Empties the buffer for a new stream.
    void restart();

    jbuf* m_pJitter = nullptr;
    bool m_bHeard = false;       // a packet has come
    int m_nWaited = 0;           // ticks since then, up to kDepthFrames
    std::uint32_t m_nSource = 0; // the far end's stream (its SSRC)
    bool m_bPlaying = false;
    std::uint16_t m_nDue = 0;   // the sequence number of the packet due at the next tick
    mbuf* m_pWaiting = nullptr; // taken from libre's buffer, due at a later tick
    std::uint16_t m_nTaken = 0; // its sequence number, the last taken
};
