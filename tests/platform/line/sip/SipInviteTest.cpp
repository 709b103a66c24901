// How the SIP line reads an INVITE as a peer sent it: the caller, and the codec and telephone
// events it would answer with, or nothing for what it cannot take.

#include "platform/line/sip/CSipStack.h"

#include <gtest/gtest.h>

namespace {

// Builds the message that most cases feed to CSipStack::readInvite. Only the From value and the
// SDP media lines vary, so a differing result comes from one of those two. The from text goes in
// as it stands, before ";tag=1", so a case must bring its own angle brackets and any quoted name.
QByteArray invite(const QByteArray& from, const QByteArray& media)
{
    // The c= line stands ahead of the media lines and so covers every m= section a case adds. Each
    // media line must bring its own CRLF.
    const QByteArray sdp = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\n"
                           "t=0 0\r\n" +
                           media;
    QByteArray message = "INVITE sip:kexora@127.0.0.1 SIP/2.0\r\n"
                         "Via: SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bK1\r\n"
                         "From: " +
                         from +
                         ";tag=1\r\nTo: <sip:kexora@127.0.0.1>\r\nCall-ID: a\r\n"
                         "CSeq: 1 INVITE\r\nContent-Type: application/sdp\r\n";
    // Empty media drops the whole SDP, session lines included, which makes an INVITE without an
    // offer; its Content-Type header stays. Otherwise the length is counted from the finished
    // body, so cases can change their media freely.
    if (!media.isEmpty())
        message += "Content-Length: " + QByteArray::number(sdp.size()) + "\r\n\r\n" + sdp;
    else
        message += "Content-Length: 0\r\n\r\n";
    return message;
}

} // namespace

TEST(SipInvite, TheLineTakesG711WithTelephoneEventsAndNothingElse)
{
    const struct
    {
        const char* what;
        QByteArray message;
        bool taken;
        // -1 stands for no payload type, since 0 is a real one (PCMU). In a refused case this and
        // the fields below are placeholders that the loop never compares.
        int audioPt;
        bool alaw;
        int eventPt;
        // Defaults to true, so only the cases about hold need to state it.
        bool farEndSends = true;
    } cases[] = {
        {"PCMU and events",
         invite("\"Ann\" <sip:5550100@pbx>",
                "m=audio 4000 RTP/AVP 0 101\r\na=rtpmap:0 PCMU/8000\r\n"
                "a=rtpmap:101 telephone-event/8000\r\n"),
         true, 0, false, 101},
        {"PCMA only, events on 96",
         invite("<sip:bob@pbx>", "m=audio 4000 RTP/AVP 8 96\r\na=rtpmap:8 PCMA/8000\r\n"
                                 "a=rtpmap:96 telephone-event/8000\r\n"),
         true, 8, true, 96},
        // Static payload types need no a=rtpmap (RFC 3551), and some gateways send none.
        {"static PCMU without rtpmap", invite("<sip:gw@pbx>", "m=audio 4000 RTP/AVP 0\r\n"), true,
         0, false, -1},
        {"static PCMA without rtpmap, events on 100",
         invite("<sip:gw@pbx>", "m=audio 4000 RTP/AVP 8 100\r\na=ptime:30\r\n"
                                "a=rtpmap:100 telephone-event/8000\r\n"),
         true, 8, true, 100},
        // A far end that holds the call sends nothing.
        {"held: inactive",
         invite("<sip:h@pbx>", "m=audio 4000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=inactive\r\n"),
         true, 0, false, -1, false},
        {"held: recvonly",
         invite("<sip:h@pbx>", "m=audio 4000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=recvonly\r\n"),
         true, 0, false, -1, false},
        {"sendonly: music on hold comes",
         invite("<sip:h@pbx>", "m=audio 4000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=sendonly\r\n"),
         true, 0, false, -1, true},
        {"video offered beside the audio",
         invite("<sip:v@pbx>", "m=audio 4000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n"
                               "m=video 4002 RTP/AVP 96\r\na=rtpmap:96 VP8/90000\r\n"),
         true, 0, false, -1},
        {"no common codec",
         invite("<sip:c@pbx>", "m=audio 4000 RTP/AVP 18\r\na=rtpmap:18 G729/8000\r\n"), false, -1,
         false, -1},
        {"no offer", invite("<sip:d@pbx>", {}), false, -1, false, -1},
        {"not an INVITE", "OPTIONS sip:k@h SIP/2.0\r\nContent-Length: 0\r\n\r\n", false, -1, false,
         -1},
        {"garbage", "\x01\x02 not sip at all", false, -1, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto offer = CSipStack::readInvite(c.message);
        // An assertion, because the checks below dereference the offer. A mismatch ends the whole
        // test, so later cases do not run; the trace names the case that failed.
        ASSERT_EQ(offer.has_value(), c.taken);
        if (!offer)
            continue;
        EXPECT_EQ(offer->m_nAudioPt, c.audioPt);
        EXPECT_EQ(offer->m_bAlaw, c.alaw);
        EXPECT_EQ(offer->m_nEventPt, c.eventPt);
        EXPECT_EQ(offer->m_bFarEndSends, c.farEndSends);
    }
    // Relies on the first case staying first: its From value, "Ann" <sip:5550100@pbx>, must split
    // into the name and the user part without the host.
    const auto ann = CSipStack::readInvite(cases[0].message);
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->m_caller.m_strNumber, "5550100");
    EXPECT_EQ(ann->m_caller.m_strName, "Ann");
}

TEST(SipInvite, AnAccountThatRequiresSrtpTakesOnlyAnSdesOffer)
{
    // Every a=crypto line carries this same key, so the cases differ only in suite, RTP profile,
    // trailing key parameters and account setting.
    const QByteArray key = "inline:AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwd";
    // PCMU is taken in the test above, so a refusal here comes from the encryption rules and not
    // from the codec.
    const QByteArray formats = "a=rtpmap:0 PCMU/8000\r\n";
    const struct
    {
        const char* what;
        QByteArray media;
        SipSrtp srtp;
        bool taken;
        // The offer's order decides: with AES-256-GCM, SHA1_32 and SHA1_80 listed in turn, the
        // first is passed over and SHA1_32 is expected, although SHA1_80 follows. Refused cases
        // leave this empty, as it is not compared.
        SrtpSuite suite;
    } cases[] = {
        {"SDES, the first line the line takes",
         "m=audio 4000 RTP/SAVP 0\r\n" + formats + "a=crypto:1 AEAD_AES_256_GCM " + key +
             "\r\na=crypto:2 AES_CM_128_HMAC_SHA1_32 " + key +
             "\r\na=crypto:3 AES_CM_128_HMAC_SHA1_80 " + key + "\r\n",
         SipSrtp::Required, true, SrtpSuite::AesCm128HmacSha1_32},
        {"SAVP without a key",
         "m=audio 4000 RTP/SAVP 0\r\n" + formats,
         SipSrtp::Required,
         false,
         {}},
        {"SAVP with no key the line takes",
         "m=audio 4000 RTP/SAVP 0\r\n" + formats + "a=crypto:1 AES_CM_128_HMAC_SHA1_80 " + key +
             "|2^20|1:4\r\n",
         SipSrtp::Required,
         false,
         {}},
        {"plain RTP", "m=audio 4000 RTP/AVP 0\r\n" + formats, SipSrtp::Required, false, {}},
        {"a key beside plain RTP",
         "m=audio 4000 RTP/AVP 0\r\n" + formats + "a=crypto:1 AES_CM_128_HMAC_SHA1_80 " + key +
             "\r\n",
         SipSrtp::Required,
         false,
         {}},
        {"SDES to an account without SRTP",
         "m=audio 4000 RTP/SAVP 0\r\n" + formats + "a=crypto:1 AES_CM_128_HMAC_SHA1_80 " + key +
             "\r\n",
         SipSrtp::Off,
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The account's setting is the second argument. The same SAVP offer can be taken or
        // refused by it, while a key under plain RTP/AVP does not satisfy Required.
        const auto offer = CSipStack::readInvite(invite("<sip:e@pbx>", c.media), c.srtp);
        ASSERT_EQ(offer.has_value(), c.taken);
        if (!offer)
            continue;
        EXPECT_TRUE(offer->m_bSrtp);
        EXPECT_EQ(offer->m_srtpSuite, c.suite);
    }
}

TEST(SipInvite, AnInviteThatOffersT38AloneIsAFaxCallUnlessTheAccountEncrypts)
{
    const QByteArray t38 = invite("<sip:gateway@pbx>", "m=image 4000 udptl t38\r\n"
                                                       "a=T38FaxVersion:0\r\n"
                                                       "a=T38FaxUdpEC:t38UDPRedundancy\r\n");
    const auto offer = CSipStack::readInvite(t38);
    ASSERT_TRUE(offer);
    EXPECT_TRUE(offer->m_bT38);
    // Here -1 comes with an offer that was taken, so code using an offer must look at m_bT38
    // before it relies on the audio payload type.
    EXPECT_EQ(offer->m_nAudioPt, -1);
    // The same bytes were accepted above, so the account setting alone causes this refusal.
    EXPECT_FALSE(CSipStack::readInvite(t38, SipSrtp::Required));
    // Beside audio, the audio is taken.
    const auto both = CSipStack::readInvite(
        invite("<sip:b@pbx>", "m=audio 4000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n"
                              "m=image 4002 udptl t38\r\n"));
    ASSERT_TRUE(both);
    EXPECT_FALSE(both->m_bT38);
    // Payload type 0 is PCMU from the m=audio line; the image section beside it neither spoils the
    // offer nor sets the fax flag.
    EXPECT_EQ(both->m_nAudioPt, 0);
}
