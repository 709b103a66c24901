#include "platform/line/sip/CSipJitterBuffer.h"

extern "C" {
#include <re.h>
}
#include <algorithm>
#include <cerrno>
#include <cstring>

CSipJitterBuffer::CSipJitterBuffer()
{
    // libre holds back no frames of its own (it would play none of those it holds when the far
    // end falls behind): the depth is the one this class builds up before the first frame plays.
    if (jbuf_alloc(&m_pJitter, 0, kMaxFrames) != 0)
        m_pJitter = nullptr;
}

CSipJitterBuffer::~CSipJitterBuffer()
{
    mem_deref(m_pJitter);
}

void CSipJitterBuffer::put(const rtp_header& header, const mbuf& packet)
{
    if (!m_pJitter)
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
    rtp_header header{};
    void* held = nullptr;
    const int err = jbuf_get(m_pJitter, &header, &held);
    std::size_t count = 0;
    // Later versions of libre say EAGAIN when more frames are waiting.
    if ((err == 0 || err == EAGAIN) && held) {
        const auto* packet = static_cast<const mbuf*>(held);
        count = std::min(mbuf_get_left(packet), payload.size());
        std::memcpy(payload.data(), mbuf_buf(packet), count);
    }
    mem_deref(held);
    return count;
}
