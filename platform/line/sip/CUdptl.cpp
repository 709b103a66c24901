/*
 * Packs fax packets into UDPTL datagrams and unpacks them, making up for lost datagrams from what
 * later ones carry. encode numbers each packet and adds copies of earlier ones out of m_sent.
 * decode reads a datagram to its end, drops late ones, fills the gap since m_nExpected from copies
 * or parity, and returns the packets in sequence order. Parity needs packets received before, so
 * decode keeps what it delivers in the ring m_held. The two directions share no state.
 */
#include "platform/line/sip/CUdptl.h"

#include <algorithm>

namespace {

// An unconstrained length determinant: one byte below 128, two below 16384. Longer items are
// fragmented, which no T.38 packet needs.
void putLength(std::vector<std::uint8_t>& out, std::size_t length)
{
    if (length < 0x80) {
        out.push_back(static_cast<std::uint8_t>(length));
        return;
    }
    // A length of 200 goes out as 0x80 0xC8: the top bits 10 mark the two-byte form, the other 14
    // carry the length.
    out.push_back(static_cast<std::uint8_t>(0x80 | (length >> 8)));
    out.push_back(static_cast<std::uint8_t>(length & 0xFF));
}

void putOpenType(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> item)
{
    putLength(out, item.size());
    out.insert(out.end(), item.begin(), item.end());
}

std::size_t openTypeSize(std::size_t length)
{
    return length + (length < 0x80 ? 1 : 2);
}

class Reader
{
public:
    explicit Reader(std::span<const std::uint8_t> data) : m_data(data) {}

    bool byte(std::uint8_t& value)
    {
        if (m_nAt >= m_data.size())
            return false;
        value = m_data[m_nAt++];
        return true;
    }
    bool length(std::size_t& value)
    {
        std::uint8_t first = 0, second = 0;
        if (!byte(first))
            return false;
        if ((first & 0x80) == 0) {
            value = first;
            return true;
        }
        if ((first & 0xC0) != 0x80 || !byte(second))
            return false; // a fragmented item
        value = (static_cast<std::size_t>(first & 0x3F) << 8) | second;
        return true;
    }
    bool openType(std::vector<std::uint8_t>& value)
    {
        std::size_t size = 0;
        // m_nAt never passes the end, so the difference cannot wrap, and a length beyond the bytes
        // left fails before anything is copied.
        if (!length(size) || size > m_data.size() - m_nAt)
            return false;
        value.assign(m_data.begin() + static_cast<std::ptrdiff_t>(m_nAt),
                     m_data.begin() + static_cast<std::ptrdiff_t>(m_nAt + size));
        m_nAt += size;
        return true;
    }
    bool atEnd() const { return m_nAt == m_data.size(); }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_nAt = 0;
};

} // namespace

CUdptl::CUdptl(ErrorCorrection sending, std::size_t maxDatagram)
    : m_sending(sending), m_nMaxDatagram(maxDatagram)
{
}

std::vector<std::uint8_t> CUdptl::encode(std::span<const std::uint8_t> ifp)
{
    std::vector<std::uint8_t> out;
    // Sequence number, primary and the error recovery's choice and count, at the least.
    if (2 + openTypeSize(ifp.size()) + 2 > m_nMaxDatagram)
        return out;
    // Taken only once the packet is known to fit: an empty result uses up no number, so the far
    // end sees no gap.
    const std::uint16_t sequence = m_nNextSequence++;
    out.push_back(static_cast<std::uint8_t>(sequence >> 8));
    out.push_back(static_cast<std::uint8_t>(sequence & 0xFF));
    putOpenType(out, ifp);
    // The secondaries, newest first, as many as fit.
    std::size_t secondaries = 0;
    if (m_sending != ErrorCorrection::None) {
        // The two bytes are the choice and the count written below.
        std::size_t size = out.size() + 2;
        // Stops at the first copy that does not fit instead of skipping it, since the receiver
        // works out a copy's sequence number from its place in the list.
        while (secondaries < m_sent.size() &&
               size + openTypeSize(m_sent[secondaries].size()) <= m_nMaxDatagram)
            size += openTypeSize(m_sent[secondaries++].size());
    }
    out.push_back(0x00); // secondary-ifp-packets
    putLength(out, secondaries);
    for (std::size_t n = 0; n < secondaries; ++n)
        putOpenType(out, m_sent[n]);
    // Stored only after the copies are written, or the datagram would repeat its own primary.
    m_sent.emplace_front(ifp.begin(), ifp.end());
    if (m_sent.size() > static_cast<std::size_t>(kRedundancy))
        m_sent.pop_back();
    return out;
}

std::optional<std::vector<CUdptl::Packet>> CUdptl::decode(std::span<const std::uint8_t> datagram)
{
    Reader reader(datagram);
    std::uint8_t high = 0, low = 0, choice = 0;
    Packet primary;
    if (!reader.byte(high) || !reader.byte(low) || !reader.openType(primary.m_ifp) ||
        !reader.byte(choice))
        return std::nullopt;
    primary.m_nSequence = static_cast<std::uint16_t>((high << 8) | low);
    std::vector<std::vector<std::uint8_t>> secondaries, parity;
    std::size_t span = 0;
    // The top bit chooses between copies of earlier packets (0) and parity (1).
    if ((choice & 0x80) == 0) {
        std::size_t count = 0;
        if (!reader.length(count))
            return std::nullopt;
        secondaries.resize(count);
        for (auto& secondary : secondaries)
            if (!reader.openType(secondary))
                return std::nullopt;
    } else {
        // fec-npackets (an integer with a length of its own), then the parity entries.
        std::size_t size = 0, entries = 0;
        std::uint8_t digit = 0;
        if (!reader.length(size) || size == 0 || size > 4)
            return std::nullopt;
        for (std::size_t n = 0; n < size; ++n) {
            if (!reader.byte(digit))
                return std::nullopt;
            span = span << 8 | digit;
        }
        if (!reader.length(entries))
            return std::nullopt;
        parity.resize(entries);
        for (auto& entry : parity)
            if (!reader.openType(entry))
                return std::nullopt;
    }
    // Up to here only locals have changed, so a malformed datagram leaves the receiving state as
    // it was.
    if (!reader.atEnd())
        return std::nullopt;

    std::vector<Packet> packets;
    // The signed 16-bit difference survives the wrap: expecting 65535 and getting 1 gives 2 (65535
    // and 0 are missing), while expecting 5 and getting 4 gives -1.
    const auto ahead = static_cast<std::int16_t>(primary.m_nSequence - m_nExpected);
    if (m_bReceived && ahead < 0)
        return packets; // late, or a copy of one delivered
    // The first datagram has no expected number to measure a gap from, so its copies are left
    // unused.
    if (m_bReceived) {
        // The gap's packets that the secondaries or the parity give back, the oldest first.
        const std::size_t missing = static_cast<std::size_t>(ahead);
        // Copy 0 is the packet just before the primary. Expecting 5 and getting 8 with two copies,
        // missing is 3, and copies 1 and 0 give back 6 and 7; 5 stays lost.
        for (std::size_t back = std::min(missing, secondaries.size()); back > 0; --back)
            packets.push_back({static_cast<std::uint16_t>(primary.m_nSequence - back),
                               std::move(secondaries[back - 1])});
        for (std::size_t back = parity.empty() ? 0 : missing; back > 0; --back) {
            const auto sequence = static_cast<std::uint16_t>(primary.m_nSequence - back);
            if (auto ifp = fromParity(sequence, primary.m_nSequence, span, parity))
                packets.push_back({sequence, std::move(*ifp)});
        }
    }
    m_bReceived = true;
    // Moves past packets that could not be recovered too; should their own datagrams still come,
    // they count as late.
    m_nExpected = static_cast<std::uint16_t>(primary.m_nSequence + 1);
    packets.push_back(std::move(primary));
    // Recovered packets are held as well, since later parity may cover them.
    for (const Packet& packet : packets)
        hold(packet);
    return packets;
}

void CUdptl::hold(const Packet& packet)
{
    // A newer packet overwrites an older one in its slot; the number stored with it lets
    // heldPacket tell which of them is there.
    Held& slot = m_held[packet.m_nSequence % kHeld];
    slot.m_bHeld = true;
    slot.m_nSequence = packet.m_nSequence;
    slot.m_ifp = packet.m_ifp;
}

const CUdptl::Held* CUdptl::heldPacket(std::uint16_t sequence) const
{
    const Held& slot = m_held[sequence % kHeld];
    return slot.m_bHeld && slot.m_nSequence == sequence ? &slot : nullptr;
}

std::optional<std::vector<std::uint8_t>>
CUdptl::fromParity(std::uint16_t sequence, std::uint16_t datagram, std::size_t span,
                   const std::vector<std::vector<std::uint8_t>>& parity) const
{
    // Entry m covers datagram - (entries * t - m) for t = 1..span: `sequence` lies
    // back = entries * t - m before the datagram.
    const std::size_t entries = parity.size();
    const auto back = static_cast<std::uint16_t>(datagram - sequence);
    // Rounded up, so that m falls within 0 to entries - 1. With 3 entries, span 2, datagram 10 and
    // sequence 8, back is 2, t is 1 and m is 1; entry 1 covers 8 and 5, so packet 8 is that entry
    // XOR packet 5.
    const std::size_t t = (back + entries - 1) / entries;
    // The parity reaches entries * span packets back, which must not be more than the ring can
    // hold.
    if (t == 0 || t > span || entries * span > kHeld)
        return std::nullopt;
    const std::size_t m = entries * t - back;
    std::vector<std::uint8_t> ifp = parity[m];
    for (std::size_t u = 1; u <= span; ++u) {
        const auto covered = static_cast<std::uint16_t>(datagram + m - entries * u);
        if (covered == sequence)
            continue;
        const Held* other = heldPacket(covered);
        if (!other || other->m_ifp.size() > ifp.size())
            return std::nullopt; // a second one missing, or parity that does not fit its packets
        // Taking the held packets out of the XOR leaves the missing one; a packet shorter than the
        // entry counts as padded with zeros.
        for (std::size_t n = 0; n < other->m_ifp.size(); ++n)
            ifp[n] ^= other->m_ifp[n];
    }
    return ifp;
}
