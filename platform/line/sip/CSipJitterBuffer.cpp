#include "platform/line/sip/CSipJitterBuffer.h"

#include <algorithm>

namespace {

// A packet this many numbers or more from the due one, either way, belongs to a stream started
// afresh (two seconds of sound: no late packet is that late).
constexpr int kJump = 100;

} // namespace

void CSipJitterBuffer::put(std::uint16_t sequence, std::span<const std::uint8_t> payload)
{
    if (!m_bStarted) {
        m_bStarted = true;
        m_nDue = sequence;
    }
    const auto ahead = static_cast<std::int16_t>(sequence - m_nDue);
    if (ahead <= -kJump || ahead >= kJump) {
        flush();
        m_bStarted = true;
        m_nDue = sequence;
    } else if (ahead < 0) {
        return; // its tick has passed
    } else if (ahead >= kCapacity) {
        dropBefore(static_cast<std::uint16_t>(sequence - kCapacity + 1));
    }
    // Everything held lies within kCapacity of the due packet: a held slot is this packet's.
    Slot& slot = slotOf(sequence);
    if (slot.held)
        return; // a second copy
    slot.held = true;
    slot.sequence = sequence;
    slot.frame.size = std::min(payload.size(), slot.frame.bytes.size());
    std::copy_n(payload.begin(), slot.frame.size, slot.frame.bytes.begin());
    ++m_nHeld;
    if (m_nHeld >= kDepth)
        m_bPlaying = true;
}

bool CSipJitterBuffer::take(Frame& frame)
{
    if (!m_bPlaying)
        return false;
    Slot& slot = slotOf(m_nDue);
    if (slot.held) {
        frame = slot.frame;
        slot.held = false;
        --m_nHeld;
        ++m_nDue;
        return true;
    }
    // Later packets arrived before this one: it was lost. With none held, it is late: wait.
    if (m_nHeld > 0)
        ++m_nDue;
    return false;
}

void CSipJitterBuffer::flush()
{
    for (Slot& slot : m_slots)
        slot.held = false;
    m_nHeld = 0;
    m_bStarted = false;
    m_bPlaying = false;
}

void CSipJitterBuffer::dropBefore(std::uint16_t sequence)
{
    for (; m_nDue != sequence; ++m_nDue) {
        Slot& slot = slotOf(m_nDue);
        if (slot.held) {
            slot.held = false;
            --m_nHeld;
        }
    }
}
