#include "platform/line/sip/CSipJitterBuffer.h"

extern "C" {
#include <re.h>
}
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Whether sequence number x comes before y, across the wrap.
bool comesBefore(std::uint16_t x, std::uint16_t y)
{
    return static_cast<std::int16_t>(x - y) < 0;
}

} // namespace

CSipJitterBuffer::CSipJitterBuffer()
{
    // libre holds back no frames of its own (it would play none of those it holds when the far
    // end falls behind): the depth is the one this class builds up before the first frame plays.
    if (jbuf_alloc(&m_pJitter, 0, kMaxFrames) != 0)
        m_pJitter = nullptr;
}

CSipJitterBuffer::~CSipJitterBuffer()
{
    mem_deref(m_pWaiting);
    mem_deref(m_pJitter);
}

void CSipJitterBuffer::put(const rtp_header& header, const mbuf& packet)
{
    if (!m_pJitter)
        return;
    // A new source is a stream started afresh (a PBX handing the call on, a far end that restarts
    // its audio): its sequence numbers continue nothing the buffer holds, and one that lies behind
    // the old stream's would count as late until it passed them. It fills to the depth anew.
    if (m_bHeard && header.ssrc != m_nSource)
        restart();
    m_nSource = header.ssrc;
    // A packet no later than one already taken out of libre's buffer would play out of its turn:
    // its tick went to the concealment.
    if (m_bPlaying && !comesBefore(m_nTaken, header.seq) &&
        !comesBefore(header.seq, static_cast<std::uint16_t>(m_nTaken - kMaxFrames)))
        return;
    mbuf* copy = mbuf_alloc(mbuf_get_left(&packet));
    if (!copy)
        return;
    (void)mbuf_write_mem(copy, mbuf_buf(&packet), mbuf_get_left(&packet));
    copy->pos = 0;
    if (jbuf_put(m_pJitter, &header, copy) == 0)
        m_bHeard = true;
    mem_deref(copy);
}

std::size_t CSipJitterBuffer::take(std::span<std::uint8_t> payload)
{
    if (!m_pJitter || !m_bHeard)
        return 0;
    if (m_nWaited < kDepthFrames) {
        ++m_nWaited;
        return 0;
    }
    if (!m_pWaiting) {
        rtp_header header{};
        void* held = nullptr;
        const int err = jbuf_get(m_pJitter, &header, &held);
        // Later versions of libre say EAGAIN when more frames are waiting.
        if ((err != 0 && err != EAGAIN) || !held) {
            mem_deref(held);
            return 0; // nothing has come: what is due plays late
        }
        m_pWaiting = static_cast<mbuf*>(held);
        m_nTaken = header.seq;
    }
    // The first packet sets the count going, and so does a far end that jumps its numbers ahead.
    if (!m_bPlaying || static_cast<std::uint16_t>(m_nTaken - m_nDue) > kMaxFrames) {
        m_nDue = m_nTaken;
        m_bPlaying = true;
    }
    const std::uint16_t due = m_nDue++;
    if (comesBefore(due, m_nTaken))
        return 0; // the packet due was lost: its tick is the concealment's, and the depth stays
    const std::size_t count = std::min(mbuf_get_left(m_pWaiting), payload.size());
    std::memcpy(payload.data(), mbuf_buf(m_pWaiting), count);
    m_pWaiting = static_cast<mbuf*>(mem_deref(m_pWaiting));
    return count;
}

void CSipJitterBuffer::restart()
{
    jbuf_flush(m_pJitter);
    m_pWaiting = static_cast<mbuf*>(mem_deref(m_pWaiting));
    m_bHeard = false;
    m_nWaited = 0;
    m_bPlaying = false;
}
