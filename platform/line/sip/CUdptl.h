// CUdptl: UDPTL (ITU-T T.38 Annex D), the datagrams that carry a T.38 session's IFP packets.
//
// Each datagram holds a 16-bit sequence number, one IFP packet (the primary) and the means to
// recover packets lost on the way: the packets sent before it (redundancy: the three before, as
// many as fit the far end's largest datagram) or XOR parity over spans of them (FEC). The
// encoder numbers the packets it is given; the decoder gives back the IFP packets of a datagram
// in their order, with those of a gap that the datagram's redundancy or parity recovers first,
// and none of a datagram that came late or twice. A parity entry of an FEC datagram is the XOR
// of `span` packets before it, every `entries`-th one (entry m of datagram s covers s+m-entries,
// s+m-2*entries, ... span of them), the shorter ones padded with zeros: it gives back the one
// packet of them that is missing when the decoder holds the others, as long as the entry (its
// padding included). Datagrams are ASN.1 PER (aligned) as the recommendation gives them. One
// encoder and one decoder per direction of a session; no state is shared between them.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

class CUdptl
{
public:
    // How a datagram helps to recover the ones lost before it (T38FaxUdpEC).
    enum class ErrorCorrection
    {
        None,
        Redundancy,
        Fec,
    };

    struct Packet
    {
        std::uint16_t m_nSequence = 0;
        std::vector<std::uint8_t> m_ifp;
    };

    // Secondary packets a datagram carries, at most.
    static constexpr int kRedundancy = 3;

    // Sends with the error correction given (FEC as redundancy: the far end reads both), in
    // datagrams of at most maxDatagram bytes.
    CUdptl(ErrorCorrection sending, std::size_t maxDatagram);

    // The datagram that carries `ifp` as the next packet; empty when it cannot fit one.
    std::vector<std::uint8_t> encode(std::span<const std::uint8_t> ifp);
    // The packets a datagram brings; nullopt when it is malformed.
    std::optional<std::vector<Packet>> decode(std::span<const std::uint8_t> datagram);

private:
    // Packets received (or recovered) lately, for the parity of later datagrams; slot by
    // sequence number, a power of two so that the slots go round with the numbers.
    static constexpr std::size_t kHeld = 32;
    struct Held
    {
        bool m_bHeld = false;
        std::uint16_t m_nSequence = 0;
        std::vector<std::uint8_t> m_ifp;
    };

    void hold(const Packet& packet);
    const Held* heldPacket(std::uint16_t sequence) const;
    // Packet `sequence` from the parity of datagram `datagram`; nullopt when it cannot be had.
    std::optional<std::vector<std::uint8_t>>
    fromParity(std::uint16_t sequence, std::uint16_t datagram, std::size_t span,
               const std::vector<std::vector<std::uint8_t>>& parity) const;

    ErrorCorrection m_sending;
    std::size_t m_nMaxDatagram;
    std::uint16_t m_nNextSequence = 0;
    std::deque<std::vector<std::uint8_t>> m_sent; // the last packets sent, the newest first
    bool m_bReceived = false;                     // a datagram arrived
    std::uint16_t m_nExpected = 0;                // the sequence number due next
    std::array<Held, kHeld> m_held;
};
