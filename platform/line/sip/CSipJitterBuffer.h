// CSipJitterBuffer: a SIP call's incoming audio packets, played out in the order of their
// sequence numbers one per tick of the call's 20 ms clock.
//
// It plays once it holds kDepth packets, and from then on takes the one due at every tick: the
// packets held behind the due one are a reserve that a packet arriving late (a far end whose
// thread was busy, a network that held it) is taken from, so such a packet leaves no hole and
// shifts nothing; modems on the call's sound lose their place at the smallest gap. A due packet
// that is missing while later ones are held is lost and its tick plays nothing; when nothing is
// held at all, the buffer waits for the due one, so a far end that fell further behind than the
// reserve loses no packet, and the buffer holds more from then on. Packets older than the due one
// and second copies are dropped; one further ahead than the buffer holds moves the due one up to
// keep the newest, and one whose number jumps far either way starts the stream afresh.
#pragma once

#include "platform/line/LineTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class CSipJitterBuffer
{
public:
    // Packets held before playing starts: two in reserve behind the one due.
    static constexpr int kDepth = 3;
    // Packets held at most (320 ms of sound); a power of two, so the slots go round with the
    // sequence numbers.
    static constexpr int kCapacity = 16;

    struct Frame
    {
        std::array<std::uint8_t, kLineFrameSamples> bytes{};
        std::size_t size = 0;
    };

    // A packet's payload (the first frame of it); a later packet of a higher number.
    void put(std::uint16_t sequence, std::span<const std::uint8_t> payload);
    // The packet due at this tick into frame; false when none is (not playing yet, lost, late).
    bool take(Frame& frame);
    // Forgets every packet and the numbering: the next packet starts a stream.
    void flush();

private:
    struct Slot
    {
        bool held = false;
        std::uint16_t sequence = 0;
        Frame frame;
    };

    Slot& slotOf(std::uint16_t sequence) { return m_slots[sequence % kCapacity]; }
    void dropBefore(std::uint16_t sequence);

    std::array<Slot, kCapacity> m_slots{};
    bool m_bStarted = false; // a packet arrived since the last flush
    bool m_bPlaying = false;
    std::uint16_t m_nDue = 0; // the sequence number the next tick plays
    int m_nHeld = 0;
};
