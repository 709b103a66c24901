#include "platform/line/sip/CSipStack.h"

#include "platform/line/sip/CSipAudioPath.h"
#include "platform/line/sip/CSipThread.h"
#include "platform/line/sip/SipRtpFrames.h"
#include "platform/line/sip/SipT38.h"
#include "platform/line/sip/SipTransports.h"

extern "C" {
#include <re.h>
}
#include <QMetaObject>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t kRegistrationExpires = 300; // seconds; libre refreshes it before then
constexpr const char* kTelephoneEventPt = "101";    // the payload type offered for RFC 4733 events
constexpr std::uint16_t kRtpPortMin = 16384;
constexpr std::uint16_t kRtpPortMax = 32767;
constexpr std::uint16_t kStunPort = 3478;
// Seconds between the STUN requests that keep the audio socket's NAT mapping and learn it anew.
constexpr std::uint32_t kStunInterval = 15;
// How long a call the system makes waits for the STUN server's answer before it offers the
// local address.
constexpr std::uint64_t kStunWaitMilliseconds = 1000;
// The place of the STUN client among the audio socket's receivers (before RTP).
constexpr int kStunLayer = 10;
// The place of SRTP among them: between the socket and RTP, out of the STUN client's way.
constexpr int kSrtpLayer = 20;
constexpr const char* kAllow = "Allow: INVITE, ACK, BYE, CANCEL, OPTIONS\r\n";
// After a refusal the registration is tried again after a minute, then after twice as long each
// time, up to an hour: a registrar that bans an address for too many failures never sees more.
constexpr std::uint32_t kFirstRetrySeconds = 60;
constexpr std::uint32_t kLastRetrySeconds = 3600;
// Seconds between the questions to the registrar whether it still has the registration (an
// OPTIONS to the account's own address, which a registrar that lost it answers with 404), so that
// a registrar that restarted is registered with again well within a minute.
constexpr std::uint64_t kRegistrarCheckSeconds = 30;
// How long the close waits for the registrar to take the registration back.
constexpr std::uint64_t kUnregisterWaitMilliseconds = 1000;
// How long a registration the registrar lost waits before it is made anew: the old one's
// un-REGISTER, which names the same contact, goes first.
constexpr std::uint64_t kRenewalDelayMilliseconds = 500;
// How long the system's re-INVITE to T.38 waits for the far end's answer before the fax goes on
// as sound; a far end that refuses says so at once.
constexpr std::uint64_t kT38AnswerMilliseconds = 8000;
// The video stream's format: VP8 on a dynamic payload type, its 90 kHz clock.
constexpr const char* kVp8Pt = "96";
constexpr std::uint32_t kVideoClockRate = 90000;

std::string str(const pl& text)
{
    return text.p ? std::string(text.p, text.l) : std::string();
}

// A message body as text, whatever part of it was read already.
std::string bodyOf(const mbuf* body)
{
    if (!body)
        return {};
    return std::string(reinterpret_cast<const char*>(body->buf), body->end);
}

// Whether an SDP has a video stream, taken or not.
bool mentionsVideo(std::string_view sdp)
{
    return sdp.starts_with("m=video ") || sdp.find("\nm=video ") != std::string_view::npos;
}

// A UDP socket on the address (any port), for a call's T.38; -1 when there is none to be had.
int udptlSocket(const sa& local)
{
    const int fd = ::socket(sa_af(&local), SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sa address = local;
    sa_set_port(&address, 0);
    if (::bind(fd, &address.u.sa, address.len) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The addresses (with their port) a "host[:port]" stands for; empty when it does not resolve.
std::vector<sa> resolve(const std::string& hostPort, std::uint16_t defaultPort)
{
    std::vector<sa> found;
    std::string host = hostPort;
    std::uint16_t port = defaultPort;
    const auto close = host.find(']');
    const auto colon = host.rfind(':');
    if (colon != std::string::npos &&
        (close == std::string::npos ? host.find(':') == colon : colon > close)) {
        port = static_cast<std::uint16_t>(std::atoi(host.c_str() + colon + 1));
        host.resize(colon);
    }
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0)
        return found;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        sa address;
        sa_init(&address, AF_UNSPEC);
        if (sa_set_sa(&address, ai->ai_addr) == 0) {
            sa_set_port(&address, port);
            found.push_back(address);
        }
    }
    freeaddrinfo(list);
    return found;
}

// The address this machine sends from toward a peer: the one the peer can answer to, also on a
// machine with several (a registrar on loopback is reached from 127.0.0.1, one on the LAN from
// the LAN's address). Connecting a datagram socket sends nothing; it only picks the route.
bool sourceAddressToward(const sa& peer, sa& local)
{
    const int fd = ::socket(sa_af(&peer), SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    sockaddr_storage own{};
    socklen_t length = sizeof(own);
    const bool found = ::connect(fd, &peer.u.sa, peer.len) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) == 0;
    ::close(fd);
    if (!found || sa_set_sa(&local, reinterpret_cast<sockaddr*>(&own)) != 0)
        return false;
    sa_set_port(&local, 0);
    return true;
}

// An RTP packet (version 2) as its first byte tells, not a STUN message beside it on the socket.
bool isRtp(const mbuf* packet)
{
    return mbuf_get_left(packet) >= RTP_HEADER_SIZE && (mbuf_buf(packet)[0] & 0xC0) == 0x80;
}

srtp_suite libreSuite(SrtpSuite suite)
{
    return suite == SrtpSuite::AesCm128HmacSha1_32 ? SRTP_AES_CM_128_HMAC_SHA1_32
                                                   : SRTP_AES_CM_128_HMAC_SHA1_80;
}

// A fresh master key from the system's random source; false when it has none to give.
bool makeKey(SdesCrypto& crypto)
{
    std::size_t filled = 0;
    while (filled < crypto.m_key.size()) {
        const ssize_t got =
            ::getrandom(crypto.m_key.data() + filled, crypto.m_key.size() - filled, 0);
        if (got < 0 && errno != EINTR)
            return false;
        if (got > 0)
            filled += static_cast<std::size_t>(got);
    }
    return true;
}

// The credentials a registration answers the registrar's challenges with. libre holds it with
// the registration, which outlives the core's pointer to it while it takes itself back; its end
// tells the closing core that the registrar has answered (or that the wait is over).
struct RegisterAuth
{
    std::string user;
    std::string password;
    // The challenge in hand has had its answer: one that refuses it is not answered again.
    bool answered = false;
    CSipStack::Core* leaving = nullptr; // the core that waits for this registration's end
};

} // namespace

// Everything of one account that libre owns. Lives on the stack's thread.
struct CSipStack::Core
{
    CSipStack* owner = nullptr; // only to queue signals to; never touched on this thread
    SipAccount account;
    std::string password;
    std::string domain; // the registrar's host[:port]
    std::string aor;    // sip:user@domain
    sa localIp{};
    std::vector<sa> trusted;    // the registrar's and the outbound proxy's addresses
    std::optional<sa> firstHop; // where every request goes first, and the keep-alives
    std::optional<sa> stunServer;
    bool stopping = false;
    tmr keepAlive{};
    // The registration: the credentials its challenges are answered with (one answer for each
    // challenge), the wait before the next attempt after a refusal, the registrar's check.
    RegisterAuth* registerAuth = nullptr; // shared with the registration's libre object
    bool registered = false;
    std::uint32_t retrySeconds = 0;
    std::uint64_t nextAttemptMilliseconds = 0;
    tmr registrationTimer{};
    sip_dialog* checkDialog = nullptr;
    bool checking = false;
    tmr checkTimer{};
    sip_lsnr* optionsListener = nullptr;
    RegisterAuth* leavingAuth = nullptr; // the registration that takes itself back at the close
    // The close: the un-REGISTER's wait, and what runs once everything is gone.
    std::function<void()> closed;
    tmr closeTimer{};
    // Why the TLS connection to the first hop failed: the certificate's subject and OpenSSL's
    // reason; empty when it did not.
    std::string certificateRefusal;

    dnsc* dns = nullptr;
    tls* tlsContext = nullptr;
    sip* stack = nullptr;
    sipsess_sock* sessionSocket = nullptr;
    sipreg* registration = nullptr;

    // The call.
    sipsess* session = nullptr;
    bool outgoing = false;
    bool established = false;
    bool answerUnusable = false; // the far end's answer offers nothing this side takes
    sdp_session* sdp = nullptr;
    sdp_media* media = nullptr;
    struct rtp_sock* rtp = nullptr;
    stun_keepalive* mediaStun = nullptr;    // learns the audio socket's address outside the NAT
    std::optional<std::string> pendingDial; // a dial that waits for the STUN answer
    tmr stunWait{};
    CSipAudioPath* audioPath = nullptr; // the owner's; null for an INVITE only read
    telev* events = nullptr;
    int audioPt = -1;
    int eventPt = -1;
    bool alaw = false;
    bool farEndSends = true; // its SDP does not say it holds the call (sendonly to it, inactive)
    // SRTP, when the account requires it: the key this side sends with (offered, or answered
    // with the suite and tag the far end chose), the suite of the sending context that the audio
    // path holds, and the receiving context, which the audio socket's helper applies to every RTP
    // packet that arrives.
    SdesCrypto localCrypto;
    std::optional<SrtpSuite> sendSuite;
    srtp* srtpIn = nullptr;
    udp_helper* srtpHelper = nullptr;
    // T.38, where the account carries it: the call's UDPTL socket (its port in the m=image this
    // side sends), whether the call's fax is offered or runs as T.38, and the session an INVITE
    // that offers T.38 alone is answered with.
    enum class T38
    {
        Audio,
        Offered,
        Open,
    };
    T38 t38 = T38::Audio;
    int t38Socket = -1;
    std::uint16_t t38Port = 0;
    std::optional<SipT38Media> t38Offered;
    tmr t38Wait{};
    // Video, where the account does not require SRTP: the stream's SDP media (made when video
    // is first asked for or offered; disabled, so port 0, while it is off), its RTP socket with
    // RTCP, the system's re-INVITE waiting for its answer, the far end's payload type, address
    // and source while it is on; a call whose first INVITE offers video has it offered to the
    // owner once the call is answered.
    sdp_media* video = nullptr;
    struct rtp_sock* videoRtp = nullptr;
    bool videoOfferedFirst = false;
    bool videoAsking = false;
    bool videoOn = false;
    bool videoRtcp = false;
    int videoPt = -1;
    sa videoPeer{};
    std::uint32_t videoSsrc = 0;

    template <typename F> void emitToOwner(F&& f)
    {
        QMetaObject::invokeMethod(owner, std::forward<F>(f), Qt::QueuedConnection);
    }

    ~Core() { shut(); }

    void report(SipRegistration state, int code)
    {
        CSipStack* stackOwner = owner;
        emitToOwner(
            [stackOwner, state, code] { emit stackOwner->registrationChanged(state, code); });
    }
    void reportError(const QString& text)
    {
        CSipStack* stackOwner = owner;
        emitToOwner([stackOwner, text] { emit stackOwner->errorOccurred(text); });
    }

    bool startTransport();
    bool startRegistration();
    // Drops the registration now and makes a new one after that many milliseconds.
    void registerAgain(std::uint64_t milliseconds);
    void onRegistrationAnswer(int err, const sip_msg* msg);
    void checkRegistrar();
    // Takes the registration back (waiting a second at most for the registrar), then frees
    // everything and runs done.
    void close(std::function<void()> done);
    void finishClose();
    bool secure() const { return account.m_srtp == SipSrtp::Required; }
    // The far end's a=crypto that matches this side's, read into the SRTP contexts.
    bool agreeOnSrtp(bool offer);
    void shut();
    void endCall();
    bool prepareMedia();
    bool prepareSdp(std::uint16_t rtpPort);
    // The offer of an INVITE this line would take, read into the call's SDP session.
    std::optional<Offer> takeOffer(const sip_msg* msg);
    bool readRemoteSdp(mbuf* body, bool offer);
    // This side's SDP with its media as T.38 (`media`) at the call's UDPTL port.
    mbuf* t38Description(const SipT38Media& t38Media);
    void offerT38();
    // The far end's answer or offer moved the fax to T.38: the owner gets the socket.
    void openT38(const SipT38Media& agreed);
    // The system's offer came to nothing: the fax stays on the audio.
    void refuseT38();
    void onResponse(const sip_msg* msg);
    // The call is connected: the audio path starts a new stream and the owner its clock.
    void startAudio();
    void sendKeepAlive();
    void onMediaMapped(int err, const sa* mapped);
    void sendInvite(const std::string& number);
    void onRtp(const rtp_header* header, mbuf* packet);
    // The call's video media and socket, disabled; false where the call cannot carry video.
    bool prepareVideo();
    // The far end's SDP, as last read, sends VP8 to a port of its own.
    bool farEndOffersVideo() const;
    // The far end's address and payload type taken for the open stream, its RTCP started.
    void applyVideo();
    // The system's re-INVITE that adds (on) or drops the video.
    void changeVideo(bool on);
    void refuseVideo();
    // The far end's answer or offer, read already, as it concerns the video.
    void onVideoAnswer();
    void onVideoOffer();
    void onVideoRtp(const rtp_header* header, mbuf* packet);
    void onVideoRtcp(const rtcp_msg* msg);
    bool isTrusted(const sa& source) const;
};

namespace {

using Core = CSipStack::Core;

void onCloseTimer(void* arg);

int onAuth(char** user, char** password, const char* /*realm*/, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    const std::string authUser = core->account.authUser().toStdString();
    int err = str_dup(user, authUser.c_str());
    err |= str_dup(password, core->password.c_str());
    return err;
}

void destroyRegisterAuth(void* arg)
{
    auto* auth = static_cast<RegisterAuth*>(arg);
    if (auth->leaving) {
        Core* core = auth->leaving;
        core->leavingAuth = nullptr;
        tmr_start(&core->closeTimer, 0, onCloseTimer, core); // out of libre's own freeing
    }
    auth->~RegisterAuth();
}

RegisterAuth* makeRegisterAuth(const std::string& user, const std::string& password)
{
    void* memory = mem_zalloc(sizeof(RegisterAuth), destroyRegisterAuth);
    return memory ? new (memory) RegisterAuth{user, password} : nullptr;
}

// libre asks for the credentials anew for every challenge of a registration, also for the one
// that refuses the answer just given; a registrar that counts failures sees one answer only.
int onRegisterAuth(char** user, char** password, const char* /*realm*/, void* arg)
{
    auto* auth = static_cast<RegisterAuth*>(arg);
    if (auth->answered)
        return EAUTH;
    auth->answered = true;
    int err = str_dup(user, auth->user.c_str());
    err |= str_dup(password, auth->password.c_str());
    return err;
}

void onRegistration(int err, const sip_msg* msg, void* arg)
{
    static_cast<Core*>(arg)->onRegistrationAnswer(err, msg);
}

void onRegistrationTimer(void* arg)
{
    auto* core = static_cast<Core*>(arg);
    if (core->registration) {
        // The old registration goes first, the new one follows after the wait.
        core->registration = static_cast<sipreg*>(mem_deref(core->registration));
        core->registerAuth = static_cast<RegisterAuth*>(mem_deref(core->registerAuth));
        tmr_start(&core->registrationTimer, core->nextAttemptMilliseconds, onRegistrationTimer,
                  core);
        return;
    }
    if (!core->startRegistration()) {
        core->report(SipRegistration::NoAnswer, 0);
        core->registerAgain(static_cast<std::uint64_t>(kFirstRetrySeconds) * 1000);
    }
}

void onCheckTimer(void* arg)
{
    static_cast<Core*>(arg)->checkRegistrar();
}

// The registrar's answer to the OPTIONS for the account's own address: one that no longer
// knows it (404, 410, 480) lost the registration, as a registrar does when it restarts.
void onCheckAnswer(int err, const sip_msg* msg, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    core->checking = false;
    if (err || !msg || msg->scode < 200 || core->stopping || !core->registered)
        return;
    if (msg->scode == 404 || msg->scode == 410 || msg->scode == 480) {
        core->registered = false;
        core->report(SipRegistration::Registering, 0);
        core->registerAgain(kRenewalDelayMilliseconds);
    }
}

// The account's own address reached through the registrar: the line is there.
bool onOptions(const sip_msg* msg, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    if (pl_strcmp(&msg->met, "OPTIONS") != 0)
        return false;
    (void)sip_treplyf(nullptr, nullptr, core->stack, msg, false, 200, "OK",
                      "%sContent-Length: 0\r\n\r\n", kAllow);
    return true;
}

void onClosed(int err, const sip_msg* msg, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    // An answer this side could not use (no common codec, no SRTP it agrees with) ends the call
    // it accepted as if the far end had refused the offer.
    const int code = core->answerUnusable ? 488 : msg && !msg->req ? msg->scode : 0;
    const bool failed = err != 0 && err != ECONNRESET && !msg;
    core->endCall();
    CSipStack* owner = core->owner;
    core->emitToOwner([owner, code, failed] { emit owner->closed(code, failed); });
}

void onEstablished(const sip_msg* /*msg*/, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    if (!core->outgoing || core->established)
        return;
    core->established = true;
    core->startAudio();
}

void onProgress(const sip_msg* msg, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    if (msg->scode != 180 && msg->scode != 183)
        return;
    CSipStack* owner = core->owner;
    core->emitToOwner([owner] { emit owner->farEndRinging(); });
}

// The far end's answer to the system's offer (in its 200 OK), or to its re-INVITE to T.38.
int onAnswer(const sip_msg* msg, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    if (core->established && core->t38 != Core::T38::Open) {
        // Also an answer that came after the wait was given up: the far end runs T.38 now.
        if (const auto media = readT38Media(bodyOf(msg->mb))) {
            core->openT38(agreedT38Media(*media));
            return 0;
        }
        if (core->t38 == Core::T38::Offered) {
            (void)core->readRemoteSdp(msg->mb, false);
            core->refuseT38();
            return 0;
        }
    }
    core->answerUnusable = !core->readRemoteSdp(msg->mb, false);
    if (core->answerUnusable)
        return EPROTO;
    if (core->established)
        core->onVideoAnswer();
    return 0;
}

// A re-INVITE's offer: T.38, taken where the account carries it (else refused with 488, and the
// call stays as it was); or audio, answered with the same media, updated to the far end's new
// address, which also ends a T.38 session.
int onOffer(mbuf** description, const sip_msg* msg, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    if (const auto media = readT38Media(bodyOf(msg->mb))) {
        if (core->t38Socket < 0)
            return EPROTO;
        *description = core->t38Description(answeredT38Media(*media));
        if (!*description)
            return ENOMEM;
        core->openT38(agreedT38Media(*media));
        return 0;
    }
    // Its video stream meets the call's own, which libre matches it with, when there is one;
    // libre reads the far end's formats only for a stream that is not disabled.
    if (mentionsVideo(bodyOf(msg->mb)) && core->prepareVideo())
        sdp_media_set_disabled(core->video, false);
    const bool read = core->readRemoteSdp(msg->mb, true);
    if (core->video && !core->videoOn && !core->videoAsking)
        sdp_media_set_disabled(core->video, true);
    if (!read)
        return EPROTO;
    core->onVideoOffer();
    if (core->t38 == Core::T38::Open) {
        core->t38 = Core::T38::Audio;
        CSipStack* owner = core->owner;
        core->emitToOwner([owner] { emit owner->t38Closed(); });
    }
    return sdp_encode(description, core->sdp, false);
}

// Every SIP message the stack receives, to see the final answer to the system's re-INVITE to
// T.38, which libre handles without reporting a refusal; the message is libre's to handle still.
void onSipTrace(bool tx, sip_transp /*transport*/, const sa* /*source*/, const sa* /*destination*/,
                const std::uint8_t* packet, std::size_t length, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    if (tx || !core || (core->t38 != Core::T38::Offered && !core->videoAsking) || length < 12 ||
        std::memcmp(packet, "SIP/2.0 ", 8) != 0)
        return;
    mbuf* buffer = mbuf_alloc(length);
    if (!buffer)
        return;
    (void)mbuf_write_mem(buffer, packet, length);
    buffer->pos = 0;
    sip_msg* msg = nullptr;
    if (sip_msg_decode(&msg, buffer) == 0)
        core->onResponse(msg);
    mem_deref(msg);
    mem_deref(buffer);
}

void onT38WaitOver(void* arg)
{
    static_cast<Core*>(arg)->refuseT38();
}

void onIncoming(const sip_msg* msg, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    if (!core->account.m_bAcceptDirectCalls && !core->isTrusted(msg->src)) {
        (void)sip_treply(nullptr, core->stack, msg, 403, "Forbidden");
        return;
    }
    if (core->session) {
        (void)sip_treply(nullptr, core->stack, msg, 486, "Busy Here");
        return;
    }
    if (!canCarrySecureCalls(core->account)) {
        (void)sip_treply(nullptr, core->stack, msg, 488, "Not Acceptable Here");
        CSipStack* owner = core->owner;
        core->emitToOwner([owner] { emit owner->callRefused(LineError::Insecure); });
        return;
    }
    std::optional<CSipStack::Offer> offer;
    if (core->prepareMedia())
        offer = core->takeOffer(msg);
    if (!offer) {
        core->endCall();
        (void)sip_treply(nullptr, core->stack, msg, 488, "Not Acceptable Here");
        return;
    }
    core->outgoing = false;
    const std::string user = core->account.m_strUser.toStdString();
    const int err =
        sipsess_accept(&core->session, core->sessionSocket, msg, 180, "Ringing", user.c_str(),
                       "application/sdp", nullptr, onAuth, core, false, onOffer, onAnswer,
                       onEstablished, nullptr, nullptr, onClosed, core, "%s", kAllow);
    if (err) {
        core->endCall();
        (void)sip_treply(nullptr, core->stack, msg, 500, "Server Internal Error");
        return;
    }
    const SipCaller caller = offer->m_caller;
    CSipStack* owner = core->owner;
    core->emitToOwner(
        [owner, caller] { emit owner->incomingCall(caller.m_strNumber, caller.m_strName); });
}

// The call's RTP leaves through the audio path, encrypted there; through libre only STUN does,
// and nothing that looks like RTP goes out this way in the clear.
bool onSrtpSend(int* err, sa* /*destination*/, mbuf* packet, void* /*arg*/)
{
    if (!isRtp(packet))
        return false;
    *err = EPROTO;
    return true;
}

// Every RTP packet that arrives is decrypted and authenticated, or dropped.
bool onSrtpReceive(sa* /*source*/, mbuf* packet, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    if (!isRtp(packet))
        return false;
    return !core->srtpIn || srtp_decrypt(core->srtpIn, packet) != 0;
}

void onRtpPacket(const sa* /*source*/, const rtp_header* header, mbuf* packet, void* arg)
{
    static_cast<Core*>(arg)->onRtp(header, packet);
}

void onVideoRtpPacket(const sa* /*source*/, const rtp_header* header, mbuf* packet, void* arg)
{
    static_cast<Core*>(arg)->onVideoRtp(header, packet);
}

void onVideoRtcpPacket(const sa* /*source*/, rtcp_msg* msg, void* arg)
{
    static_cast<Core*>(arg)->onVideoRtcp(msg);
}

void onKeepAlive(void* arg)
{
    static_cast<Core*>(arg)->sendKeepAlive();
}

void onStunMapped(int err, const sa* mapped, void* arg)
{
    static_cast<Core*>(arg)->onMediaMapped(err, mapped);
}

void onStunWaitOver(void* arg)
{
    static_cast<Core*>(arg)->onMediaMapped(ETIMEDOUT, nullptr);
}

void onCloseTimer(void* arg)
{
    static_cast<Core*>(arg)->finishClose();
}

} // namespace

bool CSipStack::Core::startTransport()
{
    domain = account.m_strRegistrar.toStdString();
    aor = "sip:" + account.m_strUser.toStdString() + "@" + domain;
    const std::uint16_t port = account.m_transport == SipTransport::Tls ? 5061 : 5060;
    trusted = resolve(domain, port);
    // The first hop of every request: the outbound proxy when there is one, else the registrar.
    std::vector<sa> hops = trusted;
    if (!account.m_strOutboundProxy.isEmpty()) {
        hops = resolve(account.m_strOutboundProxy.toStdString(), port);
        trusted.insert(trusted.end(), hops.begin(), hops.end());
    }
    // Its IPv4 address, as the listening address is.
    const auto hop = std::find_if(hops.begin(), hops.end(),
                                  [](const sa& address) { return sa_af(&address) == AF_INET; });
    if (hop != hops.end())
        firstHop = *hop;
    if (!account.m_strStunServer.isEmpty()) {
        const auto servers = resolve(account.m_strStunServer.toStdString(), kStunPort);
        const auto server = std::find_if(servers.begin(), servers.end(), [](const sa& address) {
            return sa_af(&address) == AF_INET;
        });
        if (server != servers.end())
            stunServer = *server;
    }
    if (account.m_strLocalAddress.isEmpty()) {
        // Without a first hop, the default route's.
        if ((!firstHop || !sourceAddressToward(*firstHop, localIp)) &&
            net_default_source_addr_get(AF_INET, &localIp) != 0)
            return false;
    } else if (sa_set_str(&localIp, account.m_strLocalAddress.toStdString().c_str(), 0) != 0) {
        return false;
    }
    sa servers[4];
    std::uint32_t serverCount = 4;
    char searchDomain[64] = "";
    if (dns_srv_get(searchDomain, sizeof(searchDomain), servers, &serverCount) != 0)
        serverCount = 0;
    if (dnsc_alloc(&dns, nullptr, servers, serverCount) != 0)
        return false;
    // The stack's argument is the trace handler's.
    if (sip_alloc(&stack, dns, 32, 32, 32, "Kexora", nullptr, this) != 0)
        return false;
    sa listen = localIp;
    sa_set_port(&listen, static_cast<std::uint16_t>(account.m_nLocalPort));
    const sip_transp transport = libreTransport(account.m_transport);
    int err = 0;
    if (transport == SIP_TRANSP_TLS) {
        err = tls_alloc(&tlsContext, TLS_METHOD_SSLV23, nullptr, nullptr);
        // The first hop must show a certificate for its own name: the outbound proxy's, or else
        // the registrar's.
        const std::string firstHopName = account.m_strOutboundProxy.isEmpty()
                                             ? domain
                                             : account.m_strOutboundProxy.toStdString();
        if (!err && !checkFirstHop(tlsContext, firstHopName, account.m_strTlsCaFile.toStdString(),
                                   &certificateRefusal))
            err = EINVAL;
        if (!err)
            err = sip_transp_add(stack, transport, &listen, tlsContext);
    } else {
        err = sip_transp_add(stack, transport, &listen);
    }
    if (err || sipsess_listen(&sessionSocket, stack, 32, onIncoming, this) != 0)
        return false;
    sip_set_trace_handler(stack, onSipTrace);
    if (account.m_nKeepAliveSeconds > 0 && firstHop)
        tmr_start(&keepAlive, static_cast<std::uint64_t>(account.m_nKeepAliveSeconds) * 1000,
                  onKeepAlive, this);
    if (sip_listen(&optionsListener, stack, true, onOptions, this) != 0)
        return false;
    return startRegistration();
}

bool CSipStack::Core::startRegistration()
{
    const std::string registrar = "sip:" + domain + ";transport=" + toString(account.m_transport);
    const std::string proxy = account.m_strOutboundProxy.isEmpty()
                                  ? std::string()
                                  : "sip:" + account.m_strOutboundProxy.toStdString() +
                                        ";lr;transport=" + toString(account.m_transport);
    const char* routes[] = {proxy.c_str()};
    const std::string display = account.m_strDisplayName.toStdString();
    const std::string user = account.m_strUser.toStdString();
    registerAuth = makeRegisterAuth(account.authUser().toStdString(), password);
    if (!registerAuth)
        return false;
    registered = false;
    certificateRefusal.clear();
    // The registration holds the credentials too (a reference of its own), since it outlives
    // this pointer while it takes itself back.
    return sipreg_register(&registration, stack, registrar.c_str(), aor.c_str(),
                           display.empty() ? nullptr : display.c_str(), aor.c_str(),
                           kRegistrationExpires, user.c_str(), proxy.empty() ? nullptr : routes,
                           proxy.empty() ? 0 : 1, 0, onRegisterAuth, registerAuth, true,
                           onRegistration, this, nullptr, nullptr) == 0;
}

void CSipStack::Core::registerAgain(std::uint64_t milliseconds)
{
    // Never from inside the registration's own answer: libre goes on with it after that returns.
    nextAttemptMilliseconds = milliseconds;
    tmr_start(&registrationTimer, 0, onRegistrationTimer, this);
}

void CSipStack::Core::onRegistrationAnswer(int err, const sip_msg* msg)
{
    if (stopping || (!err && msg && msg->scode < 200))
        return;
    if (!err && msg && msg->scode < 300) {
        registerAuth->answered = false; // the next refresh may be challenged again
        retrySeconds = 0;
        if (!registered && !tmr_isrunning(&checkTimer))
            tmr_start(&checkTimer, kRegistrarCheckSeconds * 1000, onCheckTimer, this);
        registered = true;
        report(SipRegistration::Registered, msg->scode);
        return;
    }
    registered = false;
    if (err || !msg) {
        // libre tries again by itself, sooner at first, later after each failure.
        if (!certificateRefusal.empty())
            reportError(QString::fromStdString(certificateRefusal));
        certificateRefusal.clear();
        report(SipRegistration::NoAnswer, 0);
        return;
    }
    // A refusal (a wrong password, an unknown user) is not tried again at once: after a minute,
    // then twice as long each time, or as soon as the account is changed (a new line).
    retrySeconds =
        retrySeconds == 0 ? kFirstRetrySeconds : std::min(retrySeconds * 2, kLastRetrySeconds);
    report(SipRegistration::Refused, msg->scode);
    registerAgain(static_cast<std::uint64_t>(retrySeconds) * 1000);
}

void CSipStack::Core::checkRegistrar()
{
    tmr_start(&checkTimer, kRegistrarCheckSeconds * 1000, onCheckTimer, this);
    if (!registered || checking || stopping)
        return;
    if (!checkDialog) {
        const std::string proxy = account.m_strOutboundProxy.isEmpty()
                                      ? std::string()
                                      : "sip:" + account.m_strOutboundProxy.toStdString() +
                                            ";lr;transport=" + toString(account.m_transport);
        const char* routes[] = {proxy.c_str()};
        const std::string target = aor + ";transport=" + toString(account.m_transport);
        if (sip_dialog_alloc(&checkDialog, target.c_str(), aor.c_str(), nullptr, aor.c_str(),
                             proxy.empty() ? nullptr : routes, proxy.empty() ? 0 : 1) != 0)
            return;
    }
    checking = sip_drequestf(nullptr, stack, true, "OPTIONS", checkDialog, 0, nullptr, nullptr,
                             onCheckAnswer, this, "Content-Length: 0\r\n\r\n") == 0;
}

void CSipStack::Core::close(std::function<void()> done)
{
    closed = std::move(done);
    stopping = true;
    tmr_cancel(&keepAlive);
    tmr_cancel(&registrationTimer);
    tmr_cancel(&checkTimer);
    endCall();
    const bool leaving = registration && stack && sipreg_registered(registration);
    if (leaving) {
        leavingAuth = registerAuth;
        leavingAuth->leaving = this;
        leavingAuth->answered = false; // the un-REGISTER's challenge has its answer
    }
    // The registration sends its un-REGISTER as it goes and lives on until the registrar has
    // answered it; its credentials go with it, and their end ends the wait.
    registration = static_cast<sipreg*>(mem_deref(registration));
    registerAuth = static_cast<RegisterAuth*>(mem_deref(registerAuth));
    if (!leaving || !leavingAuth)
        return finishClose();
    tmr_start(&closeTimer, kUnregisterWaitMilliseconds, onCloseTimer, this);
}

void CSipStack::Core::finishClose()
{
    tmr_cancel(&closeTimer);
    if (leavingAuth) {
        leavingAuth->leaving = nullptr; // freed by the forced close below, which tells nobody
        leavingAuth = nullptr;
    }
    shut();
    if (closed) {
        const auto done = std::move(closed);
        closed = nullptr;
        done(); // frees this core
    }
}

void CSipStack::Core::shut()
{
    stopping = true;
    tmr_cancel(&keepAlive);
    tmr_cancel(&registrationTimer);
    tmr_cancel(&checkTimer);
    tmr_cancel(&closeTimer);
    endCall();
    registration = static_cast<sipreg*>(mem_deref(registration)); // unregisters
    registerAuth = static_cast<RegisterAuth*>(mem_deref(registerAuth));
    checkDialog = static_cast<sip_dialog*>(mem_deref(checkDialog));
    optionsListener = static_cast<sip_lsnr*>(mem_deref(optionsListener));
    if (sessionSocket)
        sipsess_close_all(sessionSocket);
    sessionSocket = static_cast<sipsess_sock*>(mem_deref(sessionSocket));
    if (stack)
        sip_close(stack, true);
    stack = static_cast<sip*>(mem_deref(stack));
    tlsContext = static_cast<tls*>(mem_deref(tlsContext));
    dns = static_cast<dnsc*>(mem_deref(dns));
}

void CSipStack::Core::endCall()
{
    if (audioPath)
        audioPath->close();
    tmr_cancel(&stunWait);
    pendingDial.reset();
    mediaStun = static_cast<stun_keepalive*>(mem_deref(mediaStun)); // before its socket
    srtpHelper = static_cast<udp_helper*>(mem_deref(srtpHelper));
    tmr_cancel(&t38Wait);
    t38 = T38::Audio;
    t38Offered.reset();
    if (t38Socket >= 0)
        ::close(t38Socket);
    t38Socket = -1;
    sendSuite.reset();
    srtpIn = static_cast<srtp*>(mem_deref(srtpIn));
    localCrypto.m_key.fill(0);
    session = static_cast<sipsess*>(mem_deref(session));
    rtp = static_cast<struct rtp_sock*>(mem_deref(rtp));
    videoRtp = static_cast<struct rtp_sock*>(mem_deref(videoRtp));
    video = nullptr; // the session's
    videoOfferedFirst = videoAsking = videoOn = videoRtcp = false;
    videoPt = -1;
    videoSsrc = 0;
    events = static_cast<telev*>(mem_deref(events));
    media = nullptr; // the session's
    sdp = static_cast<sdp_session*>(mem_deref(sdp));
    established = false;
    outgoing = false;
    answerUnusable = false;
    audioPt = -1;
    eventPt = -1;
    farEndSends = true;
}

bool CSipStack::Core::prepareMedia()
{
    if (rtp_listen(&rtp, IPPROTO_UDP, &localIp, kRtpPortMin, kRtpPortMax, false, onRtpPacket,
                   nullptr, this) != 0 ||
        telev_alloc(&events, 20) != 0)
        return false;
    if (audioPath &&
        !audioPath->open(udp_sock_fd(static_cast<udp_sock*>(rtp_sock(rtp)), sa_af(&localIp)),
                         secure()))
        return false;
    if (secure() && (!makeKey(localCrypto) ||
                     udp_register_helper(&srtpHelper, static_cast<udp_sock*>(rtp_sock(rtp)),
                                         kSrtpLayer, onSrtpSend, onSrtpReceive, this) != 0))
        return false;
    if (!prepareSdp(sa_port(rtp_local(rtp))))
        return false;
    if (carriesT38(account)) {
        t38Socket = udptlSocket(localIp);
        sockaddr_storage own{};
        socklen_t length = sizeof(own);
        sa bound;
        if (t38Socket < 0 ||
            ::getsockname(t38Socket, reinterpret_cast<sockaddr*>(&own), &length) != 0 ||
            sa_set_sa(&bound, reinterpret_cast<sockaddr*>(&own)) != 0)
            return false;
        t38Port = sa_port(&bound);
    }
    // Without an answer the call goes on at the local address.
    if (stunServer && stun_keepalive_alloc(&mediaStun, IPPROTO_UDP, rtp_sock(rtp), kStunLayer,
                                           &*stunServer, nullptr, onStunMapped, this) == 0)
        stun_keepalive_enable(mediaStun, kStunInterval);
    return true;
}

void CSipStack::Core::onMediaMapped(int err, const sa* mapped)
{
    if (!err && mapped && media) {
        // The SDP offers (and answers with) the audio where the far end can reach it.
        sdp_session_set_laddr(sdp, mapped);
        sdp_media_set_laddr(media, mapped);
    }
    if (pendingDial) {
        tmr_cancel(&stunWait);
        const std::string number = *pendingDial;
        pendingDial.reset();
        sendInvite(number);
    }
}

bool CSipStack::Core::prepareSdp(std::uint16_t rtpPort)
{
    if (sdp_session_alloc(&sdp, &localIp) != 0 ||
        sdp_media_add(&media, sdp, "audio", rtpPort,
                      secure() ? sdp_proto_rtpsavp : sdp_proto_rtpavp) != 0)
        return false;
    if (secure() &&
        sdp_media_set_lattr(media, true, "crypto", "%s", cryptoAttribute(localCrypto).c_str()) != 0)
        return false;
    return sdp_format_add(nullptr, media, false, "0", "PCMU", 8000, 1, nullptr, nullptr, nullptr,
                          false, nullptr) == 0 &&
           sdp_format_add(nullptr, media, false, "8", "PCMA", 8000, 1, nullptr, nullptr, nullptr,
                          false, nullptr) == 0 &&
           sdp_format_add(nullptr, media, false, kTelephoneEventPt, "telephone-event", 8000, 1,
                          nullptr, nullptr, nullptr, false, "0-15") == 0;
}

std::optional<CSipStack::Offer> CSipStack::Core::takeOffer(const sip_msg* msg)
{
    // A call that offers T.38 alone (a gateway that turned a fax's audio into T.38 for this
    // line) is a fax from its start.
    const std::string body = bodyOf(msg->mb);
    if (carriesT38(account) && !hasAudioMedia(body))
        t38Offered = readT38Media(body);
    // A call that offers video is answered as a voice call; its video stream is the call's
    // own, declined, which the system's re-INVITE takes when the user wants it. libre reads
    // the far end's formats only for a stream that is not disabled.
    if (audioPath && mentionsVideo(body) && prepareVideo())
        sdp_media_set_disabled(video, false);
    const bool read = t38Offered.has_value() || readRemoteSdp(msg->mb, true);
    videoOfferedFirst = read && !t38Offered && farEndOffersVideo();
    if (video)
        sdp_media_set_disabled(video, true);
    if (!read)
        return std::nullopt;
    Offer offer;
    offer.m_bT38 = t38Offered.has_value();
    offer.m_caller = callerFromHeader(str(msg->from.dname), str(msg->from.uri.user));
    offer.m_nAudioPt = audioPt;
    offer.m_bAlaw = alaw;
    offer.m_nEventPt = eventPt;
    offer.m_bFarEndSends = farEndSends;
    offer.m_bSrtp = secure();
    offer.m_srtpSuite = localCrypto.m_suite;
    return offer;
}

bool CSipStack::Core::readRemoteSdp(mbuf* body, bool offer)
{
    if (!sdp || !body)
        return false;
    // libre names a format only by its a=rtpmap line, which a static payload type may go without.
    const std::string text = withStaticRtpmaps(
        std::string_view(reinterpret_cast<const char*>(mbuf_buf(body)), mbuf_get_left(body)));
    mbuf* mapped = mbuf_alloc(text.size() + 1);
    if (!mapped)
        return false;
    (void)mbuf_write_mem(mapped, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    mapped->pos = 0;
    const int decoded = sdp_decode(sdp, mapped, offer);
    mem_deref(mapped);
    if (decoded != 0)
        return false;
    // The far end's first format that this side offers too.
    const sdp_format* audio = nullptr;
    for (const char* name : {"PCMU", "PCMA"}) {
        const sdp_format* format = sdp_media_rformat(media, name);
        if (format && (!audio || format->pt < audio->pt))
            audio = format;
    }
    if (!audio || !sa_isset(sdp_media_raddr(media), SA_ALL) || (secure() && !agreeOnSrtp(offer)))
        return false;
    audioPt = audio->pt;
    alaw = std::string(audio->name) == "PCMA";
    const sdp_format* event = sdp_media_rformat(media, "telephone-event");
    eventPt = event ? event->pt : -1;
    // libre keeps the far end's direction as this side's: it receives when the far end sends.
    const bool sends = (sdp_media_rdir(media) & SDP_RECVONLY) != 0;
    if (sends != farEndSends) {
        farEndSends = sends;
        CSipStack* stackOwner = owner;
        emitToOwner([stackOwner, sends] { emit stackOwner->farEndHolds(!sends); });
    }
    if (audioPath)
        audioPath->setPeer(*sdp_media_raddr(media), audioPt, alaw);
    return true;
}

namespace {

struct CryptoChoice
{
    const SdesCrypto* mine = nullptr; // the system's offer, when this reads the answer to it
    std::optional<SdesCrypto> theirs;
};

// An answer names the tag and suite of the system's offer; an offer's first line that this side
// takes is its choice.
bool onCryptoAttribute(const char* /*name*/, const char* value, void* arg)
{
    auto* choice = static_cast<CryptoChoice*>(arg);
    const auto crypto = readCryptoAttribute(value ? value : "");
    if (!crypto || (choice->mine && (crypto->m_nTag != choice->mine->m_nTag ||
                                     crypto->m_suite != choice->mine->m_suite)))
        return false;
    choice->theirs = crypto;
    return true;
}

} // namespace

bool CSipStack::Core::agreeOnSrtp(bool offer)
{
    CryptoChoice choice;
    choice.mine = offer ? nullptr : &localCrypto;
    (void)sdp_media_rattr_apply(media, "crypto", onCryptoAttribute, &choice);
    if (!choice.theirs)
        return false;
    const SdesCrypto& theirs = *choice.theirs;
    if (offer) {
        // The answer takes the suite and tag the far end offered, with this side's own key.
        if (sendSuite && *sendSuite != theirs.m_suite)
            sendSuite.reset(); // a new sending context below
        localCrypto.m_nTag = theirs.m_nTag;
        localCrypto.m_suite = theirs.m_suite;
        if (sdp_media_set_lattr(media, true, "crypto", "%s",
                                cryptoAttribute(localCrypto).c_str()) != 0)
            return false;
    }
    const srtp_suite suite = libreSuite(theirs.m_suite);
    if (!sendSuite) {
        srtp* out = nullptr;
        if (srtp_alloc(&out, suite, localCrypto.m_key.data(), localCrypto.m_key.size(), 0) != 0)
            return false;
        if (audioPath)
            audioPath->setSrtp(out);
        else
            mem_deref(out);
        sendSuite = theirs.m_suite;
    }
    // A re-INVITE may bring a new key for the far end's stream.
    srtpIn = static_cast<srtp*>(mem_deref(srtpIn));
    return srtp_alloc(&srtpIn, suite, theirs.m_key.data(), theirs.m_key.size(), 0) == 0;
}

void CSipStack::Core::startAudio()
{
    if (audioPath)
        audioPath->begin();
    CSipStack* stackOwner = owner;
    emitToOwner([stackOwner] { emit stackOwner->established(); });
}

void CSipStack::Core::onRtp(const rtp_header* header, mbuf* packet)
{
    if (!session || !audioPath)
        return;
    if (header->pt == eventPt && events) {
        int event = 0;
        bool end = false;
        if (telev_recv(events, packet, &event, &end) == 0 && !end) {
            const int digit = telev_code2digit(event);
            if (digit > 0) {
                CSipStack* stackOwner = owner;
                const char c = static_cast<char>(digit);
                emitToOwner([stackOwner, c] { emit stackOwner->digitReceived(c); });
            }
        }
        return;
    }
    if (header->pt == audioPt)
        audioPath->receive(*header, *packet);
}

bool CSipStack::Core::prepareVideo()
{
    if (video)
        return true;
    // SRTP keys only the audio; a fax call's T.38 stands in for the audio.
    if (!sdp || !audioPath || secure())
        return false;
    if (rtp_listen(&videoRtp, IPPROTO_UDP, &localIp, kRtpPortMin, kRtpPortMax, true,
                   onVideoRtpPacket, onVideoRtcpPacket, this) != 0)
        return false;
    if (sdp_media_add(&video, sdp, "video", sa_port(rtp_local(videoRtp)), sdp_proto_rtpavp) != 0) {
        videoRtp = static_cast<struct rtp_sock*>(mem_deref(videoRtp));
        return false;
    }
    sdp_media_set_disabled(video, true);
    return sdp_format_add(nullptr, video, false, kVp8Pt, "VP8", kVideoClockRate, 1, nullptr,
                          nullptr, nullptr, false, nullptr) == 0 &&
           sdp_media_set_lattr(video, true, "rtcp-fb", "* nack pli") == 0;
}

bool CSipStack::Core::farEndOffersVideo() const
{
    return video && sdp_media_rformat(video, "VP8") && sdp_media_rport(video) != 0 &&
           sa_isset(sdp_media_raddr(video), SA_ALL) && sdp_media_rdir(video) != SDP_INACTIVE;
}

void CSipStack::Core::applyVideo()
{
    const sdp_format* format = sdp_media_rformat(video, "VP8");
    videoPt = format ? format->pt : -1;
    videoPeer = *sdp_media_raddr(video);
    if (!videoRtcp) {
        sa rtcpPeer{};
        sdp_media_raddr_rtcp(video, &rtcpPeer);
        const std::string cname =
            account.m_strUser.isEmpty() ? std::string("kexora") : account.m_strUser.toStdString();
        rtcp_start(videoRtp, cname.c_str(), &rtcpPeer);
        videoRtcp = true;
    }
}

void CSipStack::Core::changeVideo(bool on)
{
    CSipStack* stackOwner = owner;
    if (!on) {
        videoAsking = false;
        if (!video || sdp_media_disabled(video))
            return;
        sdp_media_set_disabled(video, true);
        videoOn = false;
        videoPt = -1;
    } else if (videoOn) {
        emitToOwner([stackOwner] { emit stackOwner->videoOpened(); });
        return;
    } else if (!session || !established || t38 != T38::Audio || videoAsking || !prepareVideo()) {
        emitToOwner([stackOwner] { emit stackOwner->videoRefused(); });
        return;
    } else {
        sdp_media_set_disabled(video, false);
        videoAsking = true;
    }
    mbuf* offer = nullptr;
    const int err = sdp_encode(&offer, sdp, true) == 0 ? sipsess_modify(session, offer) : ENOMEM;
    mem_deref(offer);
    if (err && on)
        refuseVideo();
}

void CSipStack::Core::refuseVideo()
{
    if (!videoAsking)
        return;
    videoAsking = false;
    sdp_media_set_disabled(video, true);
    CSipStack* stackOwner = owner;
    emitToOwner([stackOwner] { emit stackOwner->videoRefused(); });
}

void CSipStack::Core::onVideoAnswer()
{
    CSipStack* stackOwner = owner;
    if (videoAsking) {
        if (!farEndOffersVideo())
            return refuseVideo();
        videoAsking = false;
        videoOn = true;
        applyVideo();
        emitToOwner([stackOwner] { emit stackOwner->videoOpened(); });
    } else if (videoOn && !farEndOffersVideo()) {
        sdp_media_set_disabled(video, true);
        videoOn = false;
        videoPt = -1;
        emitToOwner([stackOwner] { emit stackOwner->videoClosed(); });
    }
}

void CSipStack::Core::onVideoOffer()
{
    CSipStack* stackOwner = owner;
    const bool offered = farEndOffersVideo();
    if (videoOn && offered) {
        applyVideo(); // the far end may have moved its stream
    } else if (videoOn) {
        sdp_media_set_disabled(video, true);
        videoOn = false;
        videoPt = -1;
        emitToOwner([stackOwner] { emit stackOwner->videoClosed(); });
    } else if (offered && !videoAsking) {
        // Answered without video until the user has taken it.
        sdp_media_set_disabled(video, true);
        emitToOwner([stackOwner] { emit stackOwner->videoOffered(); });
    }
}

void CSipStack::Core::onVideoRtp(const rtp_header* header, mbuf* packet)
{
    if (!videoOn || header->pt != videoPt)
        return;
    videoSsrc = header->ssrc;
    CLineVideoPath::Packet received;
    received.m_nSequence = header->seq;
    received.m_nTimestamp = header->ts;
    received.m_bMarker = header->m;
    received.m_payload.assign(mbuf_buf(packet), mbuf_buf(packet) + mbuf_get_left(packet));
    CSipStack* stackOwner = owner;
    emitToOwner(
        [stackOwner, received = std::move(received)] { emit stackOwner->videoPacket(received); });
}

void CSipStack::Core::onVideoRtcp(const rtcp_msg* msg)
{
    const bool pli = msg->hdr.pt == RTCP_PSFB && msg->hdr.count == RTCP_PSFB_PLI;
    if (!videoOn || !(pli || msg->hdr.pt == RTCP_FIR))
        return;
    CSipStack* stackOwner = owner;
    emitToOwner([stackOwner] { emit stackOwner->videoKeyFrameWanted(); });
}

mbuf* CSipStack::Core::t38Description(const SipT38Media& t38Media)
{
    mbuf* audio = nullptr;
    if (sdp_encode(&audio, sdp, true) != 0)
        return nullptr;
    const std::string text = withT38Media(bodyOf(audio), t38Media, t38Port);
    mem_deref(audio);
    mbuf* description = mbuf_alloc(text.size());
    if (description && mbuf_write_str(description, text.c_str()) == 0) {
        description->pos = 0;
        return description;
    }
    mem_deref(description);
    return nullptr;
}

void CSipStack::Core::offerT38()
{
    if (t38 == T38::Open) {
        // The far end's own move came first; the owner has the path already.
        return;
    }
    if (t38 == T38::Offered)
        return;
    mbuf* offer =
        session && established && t38Socket >= 0 ? t38Description(offeredT38Media()) : nullptr;
    const int err = offer ? sipsess_modify(session, offer) : EINVAL;
    mem_deref(offer);
    if (err) {
        CSipStack* stackOwner = owner;
        emitToOwner([stackOwner] { emit stackOwner->t38Refused(); });
        return;
    }
    t38 = T38::Offered;
    tmr_start(&t38Wait, kT38AnswerMilliseconds, onT38WaitOver, this);
}

void CSipStack::Core::openT38(const SipT38Media& agreed)
{
    tmr_cancel(&t38Wait);
    const int socket = t38Socket >= 0 ? ::fcntl(t38Socket, F_DUPFD_CLOEXEC, 0) : -1;
    if (socket < 0) {
        refuseT38();
        return;
    }
    t38 = T38::Open;
    // The audio stream stops; the call's clock goes on for the fax's timers.
    if (audioPath)
        audioPath->pause();
    CSipStack* stackOwner = owner;
    emitToOwner([stackOwner, socket, agreed] { emit stackOwner->t38Opened(socket, agreed); });
}

void CSipStack::Core::refuseT38()
{
    tmr_cancel(&t38Wait);
    if (t38 != T38::Offered)
        return;
    t38 = T38::Audio;
    CSipStack* stackOwner = owner;
    emitToOwner([stackOwner] { emit stackOwner->t38Refused(); });
}

void CSipStack::Core::onResponse(const sip_msg* msg)
{
    // A final refusal of the system's re-INVITE to T.38 or to video, in this call's dialog.
    if (!session || msg->scode < 300 || msg->scode == 401 || msg->scode == 407 ||
        pl_strcmp(&msg->cseq.met, "INVITE") != 0 ||
        pl_strcmp(&msg->callid, sip_dialog_callid(sipsess_dialog(session))) != 0)
        return;
    if (t38 == T38::Offered)
        refuseT38();
    if (videoAsking)
        refuseVideo();
}

void CSipStack::Core::sendKeepAlive()
{
    // The registration's own way out: the transport's socket (UDP) or its connection (TCP, TLS)
    // to the first hop, which is the mapping a NAT router on the way has to keep.
    mbuf* ping = mbuf_alloc(4);
    if (ping) {
        (void)mbuf_write_str(ping, "\r\n\r\n");
        ping->pos = 0;
        (void)sip_send(stack, nullptr, libreTransport(account.m_transport), &*firstHop, ping);
        mem_deref(ping);
    }
    tmr_start(&keepAlive, static_cast<std::uint64_t>(account.m_nKeepAliveSeconds) * 1000,
              onKeepAlive, this);
}

void CSipStack::Core::sendInvite(const std::string& number)
{
    mbuf* offer = nullptr;
    int err = sdp_encode(&offer, sdp, true);
    if (!err) {
        const std::string to = dialUri(number, domain);
        const std::string display = account.m_strDisplayName.toStdString();
        const std::string user = account.m_strUser.toStdString();
        const std::string proxy = account.m_strOutboundProxy.isEmpty()
                                      ? std::string()
                                      : "sip:" + account.m_strOutboundProxy.toStdString() + ";lr";
        const char* routes[] = {proxy.c_str()};
        outgoing = true;
        err = sipsess_connect(
            &session, sessionSocket, to.c_str(), display.empty() ? nullptr : display.c_str(),
            aor.c_str(), user.c_str(), proxy.empty() ? nullptr : routes, proxy.empty() ? 0 : 1,
            "application/sdp", offer, onAuth, this, false, onOffer, onAnswer, onProgress,
            onEstablished, nullptr, nullptr, onClosed, this, "%s", kAllow);
    }
    mem_deref(offer);
    if (err) {
        endCall();
        CSipStack* stackOwner = owner;
        emitToOwner([stackOwner] { emit stackOwner->closed(0, true); });
    }
}

bool CSipStack::Core::isTrusted(const sa& source) const
{
    // Over UDP the registrar sends from the port it listens on; over TCP and TLS it may open a
    // connection of its own to the line, from whatever port its system gives it.
    const int flags = account.m_transport == SipTransport::Udp ? SA_ALL : SA_ADDR;
    return std::any_of(trusted.begin(), trusted.end(),
                       [&](const sa& address) { return sa_cmp(&address, &source, flags); });
}

CSipStack::CSipStack(const SipAccount& account, const std::string& password, QObject* parent)
    : QObject(parent), m_pThread(CSipThread::shared()),
      m_pAudio(
          std::make_unique<CSipAudioPath>([this](const LineAudioFrame& frame, bool fromNetwork) {
              emit frameHeard(frame, fromNetwork);
          }))
{
    // The clock runs while a call is connected; connected first, so it runs before the owner
    // hears of the call.
    connect(this, &CSipStack::established, this, [this] { m_pAudio->startClock(); });
    connect(this, &CSipStack::closed, this, [this] { m_pAudio->stopClock(); });
    auto core = std::make_unique<Core>();
    core->owner = this;
    core->audioPath = m_pAudio.get();
    core->account = account;
    core->password = password;
    m_pCore = core.release();
}

CSipStack::~CSipStack()
{
    // The account's libre objects go on their own thread; nothing is queued to this object after.
    Core* core = std::exchange(m_pCore, nullptr);
    std::promise<void> gone;
    if (!m_pThread->run([core, &gone] {
            core->close([core, &gone] {
                delete core;
                gone.set_value();
            });
        })) {
        delete core; // no loop ever ran: it holds no libre object
        return;
    }
    gone.get_future().wait();
}

std::optional<CSipStack::Offer> CSipStack::readInvite(const QByteArray& message, SipSrtp srtp)
{
    mbuf* buffer = mbuf_alloc(static_cast<std::size_t>(message.size()) + 1);
    if (!buffer)
        return std::nullopt;
    (void)mbuf_write_mem(buffer, reinterpret_cast<const std::uint8_t*>(message.constData()),
                         static_cast<std::size_t>(message.size()));
    buffer->pos = 0;
    sip_msg* msg = nullptr;
    const int err = sip_msg_decode(&msg, buffer);
    mem_deref(buffer);
    std::optional<Offer> offer;
    if (!err && msg->req && pl_strcmp(&msg->met, "INVITE") == 0) {
        Core core;
        core.account.m_srtp = srtp;
        sa_set_in(&core.localIp, 0x7F000001, 0);
        if (core.prepareSdp(kRtpPortMin))
            offer = core.takeOffer(msg);
    }
    mem_deref(msg);
    return offer;
}

void CSipStack::post(std::function<void(Core&)> task)
{
    Core* core = m_pCore;
    if (!m_pThread->run([core, task = std::move(task)] { task(*core); }))
        emit registrationChanged(SipRegistration::NoAnswer, 0); // libre could not start
}

void CSipStack::start()
{
    post([](Core& core) {
        if (core.stack)
            return;
        if (!core.startTransport()) {
            core.shut();
            core.stopping = false;
            CSipStack* owner = core.owner;
            core.emitToOwner(
                [owner] { emit owner->registrationChanged(SipRegistration::NoAnswer, 0); });
        }
    });
}

void CSipStack::answer()
{
    post([](Core& core) {
        if (!core.session || core.outgoing || core.established)
            return;
        mbuf* description = nullptr;
        const bool described =
            core.t38Offered
                ? (description = core.t38Description(answeredT38Media(*core.t38Offered))) != nullptr
                : sdp_encode(&description, core.sdp, false) == 0;
        if (!described || sipsess_answer(core.session, 200, "OK", description, "%s", kAllow) != 0) {
            mem_deref(description);
            core.endCall();
            CSipStack* owner = core.owner;
            core.emitToOwner([owner] { emit owner->closed(0, true); });
            return;
        }
        mem_deref(description);
        core.established = true;
        core.startAudio();
        if (core.t38Offered)
            core.openT38(agreedT38Media(*std::exchange(core.t38Offered, std::nullopt)));
        if (std::exchange(core.videoOfferedFirst, false)) {
            CSipStack* owner = core.owner;
            core.emitToOwner([owner] { emit owner->videoOffered(); });
        }
    });
}

void CSipStack::requestT38()
{
    post([](Core& core) { core.offerT38(); });
}

void CSipStack::setVideo(bool bOn)
{
    post([bOn](Core& core) { core.changeVideo(bOn); });
}

void CSipStack::sendVideo(std::vector<std::vector<std::uint8_t>> payloads, std::uint32_t nTimestamp)
{
    post([payloads = std::move(payloads), nTimestamp](Core& core) {
        if (core.videoOn && core.videoPt >= 0)
            sendRtpFrame(core.videoRtp, core.videoPeer, core.videoPt, nTimestamp, payloads);
    });
}

void CSipStack::requestVideoKeyFrame()
{
    post([](Core& core) {
        if (core.videoOn && core.videoRtcp)
            (void)rtcp_send_pli(core.videoRtp, core.videoSsrc);
    });
}

void CSipStack::dial(const std::string& number)
{
    post([number](Core& core) {
        if (core.session || core.pendingDial || !core.stack || !core.prepareMedia()) {
            core.endCall();
            CSipStack* owner = core.owner;
            core.emitToOwner([owner] { emit owner->closed(0, true); });
            return;
        }
        if (!core.mediaStun)
            return core.sendInvite(number);
        // The offer names the address the STUN server sees, once it has said.
        core.pendingDial = number;
        tmr_start(&core.stunWait, kStunWaitMilliseconds, onStunWaitOver, &core);
    });
}

void CSipStack::hangup()
{
    m_pAudio->stopClock();
    post([](Core& core) { core.endCall(); });
}

void CSipStack::sendFrame(const LineAudioFrame& frame)
{
    m_pAudio->send(frame);
}
