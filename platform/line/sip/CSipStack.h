// CSipStack: one SIP account's signalling and media, on libre (SIP, SDP, RTP, telephone events,
// jitter buffer) with spandsp's G.711.
//
// With its audio path (CSipAudioPath), the only class that speaks to libre (the version Debian
// ships is old; whatever its API lacks is made up for here). libre runs its own event loop, so the
// stack runs it on one thread of its own that every stack of the process shares; everything libre
// owns is made and freed on that thread, and used there only, but for what the audio path takes
// under its lock. The owner's calls (answer, dial, hangup, ...) are posted to it and return at
// once; what happens there comes back as this object's signals, queued to the owner's thread. The
// call's audio alone does not cross between the threads: the audio path's clock ticks on the
// owner's thread, which hears frameHeard from it directly and whose sendFrame goes out at once.
// The destructor waits until the account's libre objects are gone, so no signal arrives after it.
//
// What the stack does on its own:
//   - registers the account with digest authentication and keeps the registration fresh (libre
//     re-registers before it expires, and again after a failure), reporting every change; each
//     challenge gets one answer: a refusal (a wrong password) is tried again only after a minute,
//     then after twice as long each time up to an hour; every 30 s it asks the registrar (an
//     OPTIONS to the account's own address) whether it still has the registration, and
//     registers anew when it has lost it, as a restarted registrar has; the close takes the
//     registration back, waiting a second at most for the registrar's answer;
//   - sends a keep-alive (CRLF CRLF) to the first hop every m_nKeepAliveSeconds over the
//     registration's own socket or connection, so that a NAT router keeps its mapping;
//   - answers an INVITE with 180 Ringing and reports the caller, or refuses it: 486 Busy Here
//     while a call is up, 403 Forbidden when it did not come from the registrar or the outbound
//     proxy (over TCP and TLS, from their address) and the account does not accept direct
//     calls, 488 when it offers neither PCMU nor PCMA;
//   - offers and accepts PCMU and PCMA with telephone-event (RFC 4733);
//   - where the account requires SRTP: offers and accepts only RTP/SAVP with an a=crypto key
//     (SDES; a fresh key of the system's random source for every call, never logged), refuses
//     an offer it cannot agree with (488) and ends a call whose answer does not agree; the TLS
//     transport checks the first hop's certificate against the system's authorities (or the
//     account's own), since the keys travel in the SDP;
//   - where the account carries T.38 (not with SRTP): offers `m=image ... udptl t38` in a
//     re-INVITE when asked (requestT38), and takes the far end's such re-INVITE, or an INVITE
//     that offers T.38 alone; either way the call's UDPTL socket goes to the owner (t38Opened),
//     the audio stream stops and the call's clock ticks on. A refusal (a final error, an answer
//     with audio, no answer in time) keeps the call as it was (t38Refused); a re-INVITE back to
//     audio ends the T.38 session (t38Closed);
//   - where the account does not require SRTP: adds a VP8 video stream (`m=video`, RTP with
//     RTCP, PLI for key frames) to the connected call by a re-INVITE when asked (setVideo) and
//     takes it off again; the far end's answer with video opens it (videoOpened), one without,
//     or a final error, refuses it (videoRefused). The far end's re-INVITE that adds video, or
//     its first INVITE that offers it, is answered without it (videoOffered, once the call is
//     up: the user is asked first); one that takes it off ends it (videoClosed). The audio stream
//     stays as it is;
//   - paces a connected call's audio by a 20 ms clock of its own on the owner's thread: each tick
//     takes the next frame out of the jitter buffer (the last one again for a few ticks when none
//     is due, as after a lost packet, then silence) and reports it (frameHeard); the frame the
//     owner sends back goes out as the tick's RTP packet. Telephone events become digits.
#pragma once

#include "platform/line/CLineVideoPath.h"
#include "platform/line/LineTypes.h"
#include "platform/line/sip/SipT38.h"
#include "platform/line/sip/SipTypes.h"

#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CSipStack : public QObject
{
    Q_OBJECT

public:
    CSipStack(const SipAccount& account, const std::string& password, QObject* parent = nullptr);
    ~CSipStack() override;
    CSipStack(const CSipStack&) = delete;
    CSipStack& operator=(const CSipStack&) = delete;

    // Opens the account's transport and registers; failures come as registrationChanged.
    void start();

    // The ringing call: 200 OK with the SDP answer; audio starts.
    void answer();
    // INVITE to the number through the account.
    void dial(const std::string& number);
    // Ends the call: BYE when connected, CANCEL while dialling, 486 while ringing.
    void hangup();
    // The frame for the tick that reported the last frameHeard; sent before this returns.
    void sendFrame(const LineAudioFrame& frame);
    // Offers T.38 on the connected call; t38Opened or t38Refused follows.
    void requestT38();
    // Adds video to the connected call (videoOpened or videoRefused follows), or takes it off.
    void setVideo(bool bOn);
    // One frame's payloads on the open video stream, all with the timestamp given.
    void sendVideo(std::vector<std::vector<std::uint8_t>> payloads, std::uint32_t nTimestamp);
    // RTCP PLI to the far end of the open video stream.
    void requestVideoKeyFrame();

    // What the line makes of an INVITE as a peer sent it: the caller, and the audio format,
    // telephone-event payload type and (for an account that requires SRTP) SRTP suite it would
    // answer with; nullopt when the message is no INVITE or offers nothing this line takes. The
    // INVITE handling reads every INVITE so; the fuzz target feeds it whatever a peer might send.
    struct Offer
    {
        SipCaller m_caller;
        int m_nAudioPt = -1;
        bool m_bAlaw = false;
        int m_nEventPt = -1;
        bool m_bFarEndSends = true; // false: it holds the call (a=recvonly, a=inactive)
        bool m_bSrtp = false;
        SrtpSuite m_srtpSuite = SrtpSuite::AesCm128HmacSha1_80;
        bool m_bT38 = false; // T.38 alone, taken as a fax call
    };
    static std::optional<Offer> readInvite(const QByteArray& message, SipSrtp srtp = SipSrtp::Off);

signals:
    void registrationChanged(SipRegistration state, int statusCode);
    // Something went wrong that the user should be told of, in words ("the certificate ... was
    // refused: ...").
    void errorOccurred(const QString& text);
    // An INVITE rings (180 sent).
    void incomingCall(const QString& number, const QString& name);
    // An INVITE was refused for a reason the account's owner has to mend (488 sent).
    void callRefused(LineError reason);
    // The far end's SDP says it sends no audio now (it holds the call), or again that it does.
    void farEndHolds(bool holds);
    // 180 or 183 to the system's INVITE.
    void farEndRinging();
    // The call is connected (the system's 200 OK sent, or the far end's received).
    void established();
    // The call is over: the far end's BYE or CANCEL (statusCode 0), or its final answer to the
    // system's INVITE, or the transport failed (statusCode 0, transportFailed).
    void closed(int statusCode, bool transportFailed);
    // One 20 ms tick of a connected call: the frame due now, and whether it came off the network
    // (false: nothing arrived in time, the frame is the last one again or silence).
    void frameHeard(const LineAudioFrame& frame, bool fromNetwork);
    void digitReceived(char digit);
    // The call's fax travels as T.38 now: on `socket` (the owner's to close), towards the far
    // end's media, as both ends agreed it.
    void t38Opened(int socket, const SipT38Media& agreed);
    void t38Refused();
    // The far end moved the call back to audio.
    void t38Closed();
    // The call's video: the far end's answer took it, or did not; the far end offers it of its
    // own; the far end took it off (also when the call ends with video on).
    void videoOpened();
    void videoRefused();
    void videoOffered();
    void videoClosed();
    // One RTP packet of the open video stream.
    void videoPacket(const CLineVideoPath::Packet& packet);
    // The far end asks for a key frame (RTCP PLI or FIR).
    void videoKeyFrameWanted();

public:
    // The account's libre objects (CSipStack.cpp); public only for libre's C callbacks there.
    struct Core;

private:
    // Runs on the stack's thread; libre's objects may be touched only there.
    void post(std::function<void(Core&)> task);

    std::shared_ptr<class CSipThread> m_pThread;
    std::unique_ptr<class CSipAudioPath> m_pAudio; // outlives the core, which points to it
    Core* m_pCore = nullptr;                       // made, used and freed on the stack's thread
};
