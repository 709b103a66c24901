// What a SIP peer sends the line: an INVITE with its SDP offer, read as the line reads every
// INVITE (libre's message and SDP parsers, then the caller and the codec the line would take).
// A taken offer names PCMU or PCMA; the number dialled back never carries more than a user part.
#include "platform/line/sip/CSipStack.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray message = kx::fuzz::Bytes(data, size);
    const auto offer = CSipStack::readInvite(message);
    if (offer) {
        kx::fuzz::Expect(offer->m_nAudioPt >= 0 && offer->m_nAudioPt < 128,
                         "a taken offer has an audio payload type");
        const std::string uri = dialUri(offer->m_caller.m_strNumber.toStdString(), "registrar");
        kx::fuzz::Expect(uri.find_first_of(";?<>\r\n", 4) == std::string::npos,
                         "a caller's number dials back as a plain user part");
    }
    return 0;
}
