// The T.38 media of a call's SDP (`m=image PORT udptl t38` with its T38 attributes): read from
// the far end's offer or answer, agreed, and written into this side's, with no SIP library.
//
// This side offers T.38 version 0 at 14400 bit/s, the training check transferred, redundancy,
// and the largest buffer and datagram it takes. An answer takes the lower version and bit rate
// of the two, the far end's rate management (both ways work here), and redundancy unless the
// far end asked for no error correction; the far end's buffer and datagram sizes bound what
// this side sends.
#pragma once

#include "platform/dsp/T38FaxFrontEnd.h"
#include "platform/line/sip/CUdptl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct SipT38Media
{
    std::string m_strAddress; // the media's c= address, else the session's
    std::uint16_t m_nPort = 0;
    kx::dsp::T38Options m_options;
    CUdptl::ErrorCorrection m_errorCorrection = CUdptl::ErrorCorrection::Redundancy;
};

// What this side offers, and the largest datagram it takes.
SipT38Media offeredT38Media();
inline constexpr int kT38MaxDatagram = 1400;

// The first `m=image` media of an SDP body that carries UDPTL T.38 on a port (not 0); nullopt
// when it has none. Missing attributes take T.38's defaults.
std::optional<SipT38Media> readT38Media(std::string_view sdp);
// Whether an SDP body holds a media line for audio with a port (not 0).
bool hasAudioMedia(std::string_view sdp);

// The session both ends run, from the far end's offer or answer and this side's own offer.
SipT38Media agreedT38Media(const SipT38Media& theirs);
// This side's answer to the far end's offer: the agreed session, with this side's sizes.
SipT38Media answeredT38Media(const SipT38Media& theirs);

// `sdp` (this side's, as the SIP library wrote it) with its media sections replaced by one
// `m=image` section for `media` at `port`.
std::string withT38Media(std::string_view sdp, const SipT38Media& media, std::uint16_t port);
