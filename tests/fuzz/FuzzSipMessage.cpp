// What a SIP peer sends the line: an INVITE with its SDP offer, read as the line reads every
// INVITE (libre's message and SDP parsers, then the caller and the codec the line would take),
// for an account with plain RTP and for one that requires SRTP; and every a=crypto line in it,
// read as the SRTP key it offers. A taken offer names PCMU or PCMA, or is T.38 alone on a plain
// account; the number dialled back never
// carries more than a user part; a key that is taken reads back the same once written.
#include "platform/line/sip/CSipStack.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void checkOffer(const std::optional<CSipStack::Offer>& offer, SipSrtp srtp)
{
    if (!offer)
        return;
    kx::fuzz::Expect(offer->m_bT38 || (offer->m_nAudioPt >= 0 && offer->m_nAudioPt < 128),
                     "a taken offer has an audio payload type, or is T.38 alone");
    kx::fuzz::Expect(!(offer->m_bT38 && offer->m_bSrtp),
                     "an account that requires SRTP takes no T.38");
    kx::fuzz::Expect(offer->m_bSrtp == (srtp == SipSrtp::Required),
                     "a taken offer is secure exactly when the account requires it");
    const std::string uri = dialUri(offer->m_caller.m_strNumber.toStdString(), "registrar");
    kx::fuzz::Expect(uri.find_first_of(";?<>\r\n", 4) == std::string::npos,
                     "a caller's number dials back as a plain user part");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray message = kx::fuzz::Bytes(data, size);
    for (const SipSrtp srtp : {SipSrtp::Off, SipSrtp::Required})
        checkOffer(CSipStack::readInvite(message, srtp), srtp);
    for (const QByteArray& line : message.split('\n')) {
        if (!line.startsWith("a=crypto:"))
            continue;
        const QByteArray value = line.mid(9).chopped(line.endsWith('\r') ? 1 : 0);
        const auto crypto = readCryptoAttribute(value.toStdString());
        if (!crypto)
            continue;
        const auto again = readCryptoAttribute(cryptoAttribute(*crypto));
        kx::fuzz::Expect(again && again->m_nTag == crypto->m_nTag &&
                             again->m_suite == crypto->m_suite && again->m_key == crypto->m_key,
                         "a key that is taken reads back the same once written");
    }
    return 0;
}
