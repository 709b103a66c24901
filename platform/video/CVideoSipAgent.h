// CVideoSipAgent: the video stack's SIP user agent on libre: calls to and from SIP addresses with
// G.711 audio and VP8 video (RTP with RTCP).
//
// The agent runs libre's objects on the SIP thread (CSipThread) and owns them there; the owner's
// calls are posted to it and return at once, and what happens comes back through the Events,
// queued to the owner's thread (the context object's). One call at a time: an INVITE while a call
// is up is refused (486). Incoming calls are taken only when the owner said so at start (the
// user's identity is reachable); otherwise every INVITE out of a dialog is refused (403). A call
// goes straight to the address called, from this computer's address, or through a SIP account
// (the account's address of record, its outbound proxy, its credentials for the challenge) over
// the account's transport: UDP, or TCP or TLS beside the UDP the agent listens on, opened for the
// first call through the account. Over TLS the first hop (the outbound proxy, else the registrar)
// must show a certificate for its own name from an authority the account trusts, or the call
// ends unreached.
//
// Video: what the far end sends is put together (CVp8Depacketiser), decoded (CVp8Decoder) and
// handed over as pictures; a lost frame asks the far end for a key frame by RTCP PLI (at most
// every kKeyFrameRequestMs); the far end's PLI or FIR comes as keyFrameWanted. The owner encodes
// its own picture and gives the agent the payloads (SendVideo). Audio is G.711 (PCMU or
// PCMA, the far end's choice): what arrives is decoded and handed over (soundHeard), and the
// owner's frames go out (SendSound).
//
// Media changes: ChangeMedia sends a re-INVITE that adds or drops the video. The far end's
// re-INVITE that adds video is answered without it and reported as mediaOffered, since the user
// is asked first; accepting it sends a re-INVITE of the agent's own that adds the video. One that
// drops video is answered at once and reported as mediaOffered with audio only.
#pragma once

#include "platform/line/sip/SipTypes.h"

#include <QImage>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CSipThread;

class CVideoSipAgent
{
public:
    // Why an outgoing call ended before it connected.
    enum class EndReason
    {
        NoAnswer = 1,
        Unreachable = 2,
        Busy = 4,
        Refused = 5,
    };
    struct Events
    {
        // A new call offered (mediaType 1 or 2), or its offer withdrawn (offered false).
        std::function<void(std::uint32_t call, bool offered, int mediaType, std::string caller)>
            callOffered;
        // The far end asks to change the running call's media.
        std::function<void(std::uint32_t call, int mediaType)> mediaOffered;
        std::function<void(std::uint32_t call, int mediaType)> connected;
        std::function<void(std::uint32_t call, int mediaType, EndReason reason)> ended;
        std::function<void(const QImage& picture)> pictureReceived;
        // The far end's sound, decoded: one packet's samples.
        std::function<void(std::vector<std::int16_t> samples)> soundHeard;
        std::function<void()> keyFrameWanted;
    };
    struct Identity
    {
        std::string m_strDisplayName;
        std::string m_strUser;
    };
    // The SIP account a call goes through: its address of record (the call's From), the user and
    // password its provider's challenge is answered with, its registrar and outbound proxy
    // (host[:port]; the proxy empty: none), and its transport, with the authorities a TLS
    // transport trusts (a PEM file; empty: the system's). The password is kept only while the
    // call lasts.
    struct Account
    {
        std::string m_strAor;
        std::string m_strUser;
        std::string m_strAuthUser;
        std::string m_strPassword;
        std::string m_strRegistrar;
        std::string m_strOutboundProxy;
        SipTransport m_transport = SipTransport::Udp;
        std::string m_strTlsCaFile;
    };
    static constexpr int kKeyFrameRequestMs = 500;
    static constexpr std::uint32_t kVideoClockRate = 90000;

    CVideoSipAgent(QObject* context, Events events);
    ~CVideoSipAgent();
    CVideoSipAgent(const CVideoSipAgent&) = delete;
    CVideoSipAgent& operator=(const CVideoSipAgent&) = delete;

    // Opens the SIP transport (UDP) at the address and port; waits for the SIP thread. False when
    // the address cannot be taken.
    [[nodiscard]] bool Start(const std::string& address, std::uint16_t port, bool bAcceptCalls);
    // Ends the call and closes the transport; waits for the SIP thread.
    void Stop();
    void SetIdentity(Identity identity);

    // A new call to the SIP URI, straight or through the account; its handle.
    std::uint32_t Call(const std::string& uri, int mediaType,
                       std::optional<Account> account = std::nullopt);
    void Answer(std::uint32_t call, bool bAccept);
    void ChangeMedia(std::uint32_t call, int mediaType);
    void End(std::uint32_t call);
    // One frame of the call's sound (8 kHz samples), sent in the G.711 law agreed.
    void SendSound(std::vector<std::int16_t> frame);
    // One encoded frame's payloads, all with the RTP timestamp given.
    void SendVideo(std::vector<std::vector<std::uint8_t>> payloads, std::uint32_t nTimestamp);

    struct Core; // libre's objects (CVideoSipAgent.cpp); public only for libre's C callbacks

private:
    void Post(std::function<void(Core&)> task);
    void Wait(std::function<void(Core&)> task);

    std::shared_ptr<CSipThread> m_pThread;
    Core* m_pCore = nullptr; // made and used on the SIP thread, but for its call counter
};
