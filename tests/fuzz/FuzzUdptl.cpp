// What a T.38 peer sends the SIP line: UDPTL datagrams, read as the line's fax path reads every
// one, in a row as they come, and the m=image media of an SDP body. A datagram gives at most its
// primary and the secondaries it carries, each numbered before the next; taken media has a port
// and an address, and what this side answers with, in its own SDP, reads back as the same
// session.
#include "platform/line/sip/CUdptl.h"
#include "platform/line/sip/SipT38.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CUdptl receiver(CUdptl::ErrorCorrection::Redundancy, 512);
    // The input as a run of datagrams, each after a length byte.
    for (std::size_t at = 0; at < size;) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const auto packets = receiver.decode({data + at + 1, length});
        if (packets) {
            kx::fuzz::Expect(packets->size() <= 1 + static_cast<std::size_t>(length),
                             "a datagram gives no more packets than it can hold");
            for (std::size_t n = 1; n < packets->size(); ++n)
                kx::fuzz::Expect(static_cast<std::uint16_t>((*packets)[n - 1].m_nSequence + 1) ==
                                     (*packets)[n].m_nSequence,
                                 "a datagram's packets come in their order");
        }
        at += 1 + length;
    }
    const std::string_view sdp(reinterpret_cast<const char*>(data), size);
    if (const auto media = readT38Media(sdp)) {
        kx::fuzz::Expect(media->m_nPort != 0 && !media->m_strAddress.empty(),
                         "taken T.38 media has a port and an address");
        // Answered in this side's SDP, as the SIP library writes it.
        const SipT38Media answer = answeredT38Media(*media);
        const auto back = readT38Media(
            withT38Media("v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                         "m=audio 16400 RTP/AVP 0 8 101\r\na=rtpmap:101 telephone-event/8000\r\n",
                         answer, 30000));
        kx::fuzz::Expect(back && back->m_nPort == 30000 && back->m_options == answer.m_options &&
                             back->m_errorCorrection == answer.m_errorCorrection,
                         "the answer reads back as the same session");
    }
    return 0;
}
