/*
 * The agent runs one SIP call at a time with G.711 sound and VP8 video on libre. Its public
 * methods hand tasks to the shared SIP thread, where Core holds the state of the stack and the
 * call; libre's callbacks enter Core as well, and what they find goes back to the owner as queued
 * events. A call opens its RTP ports and session description in prepareMedia, settles the formats
 * in readSdp, and sends and receives media once established. Start has to succeed before a call
 * can be made or received, and endCall returns Core to its idle state.
 */
#include "platform/video/CVideoSipAgent.h"

#include "platform/line/sip/CSipThread.h"
#include "platform/line/sip/SipRtpFrames.h"
#include "platform/line/sip/SipTransports.h"
#include "platform/video/CVp8Decoder.h"
#include "platform/video/CVp8Depacketiser.h"

extern "C" {
#include <re.h>
}
#include <atomic>
#include <optional>
#include <spandsp.h>

namespace {

// RTP sits on an even port with RTCP on the odd one above it, so the highest pair is 29998 and
// 29999.
constexpr std::uint16_t kRtpPortMin = 20000;
constexpr std::uint16_t kRtpPortMax = 29998;
constexpr const char* kVp8Pt = "96";
constexpr const char* kAllow = "Allow: INVITE,ACK,BYE,CANCEL,OPTIONS\r\n";

std::string text(const pl& value)
{
    // A pl is a pointer and a length without a closing zero, so the length has to be given.
    return std::string(value.p ? value.p : "", value.l);
}

} // namespace

struct CVideoSipAgent::Core
{
    QObject* context = nullptr;
    Events events;
    // Atomic because Call takes a number on the caller's thread while onIncoming takes one on the
    // SIP thread. Numbering starts at 1, as 0 in the call field means no call.
    std::atomic<std::uint32_t> nextCall{1};
    bool acceptCalls = false;
    Identity identity;
    std::string fromUri;

    sa localIp{};
    sa udpAddress{}; // where the UDP transport listens
    dnsc* dns = nullptr;
    sip* stack = nullptr;
    sipsess_sock* sessionSocket = nullptr;
    // The TCP or TLS transport of the last call through an account that has one: its kind, first
    // hop and authorities; empty: none open.
    std::string accountTransport;
    tls* tlsContext = nullptr;

    // The call.
    std::uint32_t call = 0;
    // Stays empty for a direct call, and for an incoming one.
    std::optional<Account> account; // the account the call goes through
    sipsess* session = nullptr;
    bool outgoing = false;
    bool answered = false; // the system's 200 OK sent, its ACK not yet come
    bool established = false;
    bool videoOfferPending = false; // the far end's wish for video, waiting for the user
    sdp_session* sdp = nullptr;
    sdp_media* audio = nullptr;
    sdp_media* video = nullptr;
    struct rtp_sock* audioRtp = nullptr;
    struct rtp_sock* videoRtp = nullptr;
    int audioPt = -1;
    bool alaw = false;
    std::uint32_t audioTimestamp = 0;
    bool videoOn = false;
    bool rtcpStarted = false;
    int videoPt = -1;
    sa videoPeer{};
    std::uint32_t remoteSsrc = 0;
    std::uint64_t lastKeyFrameRequest = 0;
    CVp8Depacketiser depacketiser;
    std::unique_ptr<CVp8Decoder> decoder;

    ~Core() { shut(); }

    template <typename F> void toOwner(F f)
    {
        // Queued, so the handler runs in the context object's thread and never inside a libre
        // callback. Callers copy the handler and the values into f first, since Core may have
        // moved on to another call, or be gone, by the time it runs.
        QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
    }
    // The media numbers used throughout: 2 is sound with video, 1 is sound alone.
    int mediaType() const { return videoOn ? 2 : 1; }

    bool start(const std::string& address, std::uint16_t port);
    bool openTransport(const Account& through);
    void shut();
    bool prepareMedia(bool wantVideo);
    bool readSdp(mbuf* body, bool offer);
    bool remoteOffersVideo() const;
    void applyVideo();
    void endCall();
    void reportEnded(EndReason reason);
    void sendModify();
    void onAudioRtp(const rtp_header* header, mbuf* packet);
    void onVideoRtp(const rtp_header* header, mbuf* packet);
    void onVideoRtcp(const rtcp_msg* msg);
};

namespace {

using Core = CVideoSipAgent::Core;

void onAudioRtp(const sa*, const rtp_header* header, mbuf* packet, void* arg)
{
    static_cast<Core*>(arg)->onAudioRtp(header, packet);
}

void onVideoRtp(const sa*, const rtp_header* header, mbuf* packet, void* arg)
{
    static_cast<Core*>(arg)->onVideoRtp(header, packet);
}

void onVideoRtcp(const sa*, rtcp_msg* msg, void* arg)
{
    static_cast<Core*>(arg)->onVideoRtcp(msg);
}

CVideoSipAgent::EndReason reasonOf(int err, const sip_msg* msg)
{
    using R = CVideoSipAgent::EndReason;
    // Without a message no SIP reply ended the call, and only the error code tells a timeout from
    // other failures.
    if (!msg)
        return err == ETIMEDOUT ? R::NoAnswer : R::Unreachable;
    switch (msg->scode) {
    case 486:
    case 600:
        return R::Busy;
    case 403:
    case 488:
    case 603:
        return R::Refused;
    case 408:
    case 480:
    case 487:
        return R::NoAnswer;
    default:
        return R::Unreachable;
    }
}

int onAuth(char** user, char** password, const char* /*realm*/, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    if (!core->account)
        return EAUTH; // a direct call has no credentials to give
    // libre takes over both copies and releases them. The results are joined with |, so one failed
    // copy is enough to give an error.
    int err = str_dup(user, core->account->m_strAuthUser.c_str());
    err |= str_dup(password, core->account->m_strPassword.c_str());
    return err;
}

int onAnswer(const sip_msg* msg, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    if (!core->readSdp(msg->mb, false))
        return EPROTO;
    // For the first answer to an outgoing call established is still false, so no event goes out
    // here; onEstablished reports the connection.
    core->applyVideo();
    if (core->established) {
        // The answer to a re-INVITE of the system's: the call's media have changed.
        auto f = core->events.connected;
        const std::uint32_t call = core->call;
        const int media = core->mediaType();
        core->toOwner([f, call, media] { f(call, media); });
    }
    return 0;
}

int onOffer(mbuf** description, const sip_msg* msg, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    // Kept from before readSdp, which may itself turn videoOn off when the new offer has no video.
    const bool wasVideo = core->videoOn;
    if (!core->readSdp(msg->mb, true))
        return EPROTO;
    const bool wantsVideo = core->remoteOffersVideo();
    std::optional<int> asked;
    if (wantsVideo && !wasVideo) {
        // Answered without video until the user agrees.
        sdp_media_set_disabled(core->video, true);
        core->videoOn = false;
        core->videoOfferPending = true;
        asked = 2;
    } else if (!wantsVideo && wasVideo) {
        // The far end dropping video needs no consent: it is turned off at once and the owner is
        // told with media 1.
        sdp_media_set_disabled(core->video, true);
        core->videoOn = false;
        asked = 1;
    }
    core->applyVideo();
    if (asked) {
        auto f = core->events.mediaOffered;
        const std::uint32_t call = core->call;
        const int media = *asked;
        core->toOwner([f, call, media] { f(call, media); });
    }
    // The false makes this an answer, written after the video line was enabled or disabled above.
    return sdp_encode(description, core->sdp, false);
}

void onEstablished(const sip_msg*, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    core->established = true;
    // Runs again here because applyVideo starts RTCP only on an established call.
    core->applyVideo();
    auto f = core->events.connected;
    const std::uint32_t call = core->call;
    const int media = core->mediaType();
    core->toOwner([f, call, media] { f(call, media); });
}

void onClosed(int err, const sip_msg* msg, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    // The report has to come before endCall, which clears the call number and the flags it is made
    // from.
    core->reportEnded(reasonOf(err, msg));
    core->endCall();
}

void onIncoming(const sip_msg* msg, void* arg)
{
    auto* core = static_cast<Core*>(arg);
    if (!core->acceptCalls) {
        (void)sip_treply(nullptr, core->stack, msg, 403, "Forbidden");
        return;
    }
    // One call at a time: a second caller hears busy, also while the first call is still ringing
    // or being set up.
    if (core->session || core->call != 0) {
        (void)sip_treply(nullptr, core->stack, msg, 486, "Busy Here");
        return;
    }
    // Video is prepared for every incoming call, so that the far end's offer can be matched
    // against it; if it has none, the line is disabled below.
    if (!core->prepareMedia(true) || !core->readSdp(msg->mb, true)) {
        core->endCall();
        (void)sip_treply(nullptr, core->stack, msg, 488, "Not Acceptable Here");
        return;
    }
    const bool video = core->remoteOffersVideo();
    if (!video)
        sdp_media_set_disabled(core->video, true);
    core->videoOn = video;
    core->outgoing = false;
    if (sipsess_accept(&core->session, core->sessionSocket, msg, 180, "Ringing",
                       core->identity.m_strUser.c_str(), "application/sdp", nullptr, nullptr,
                       nullptr, false, onOffer, onAnswer, onEstablished, nullptr, nullptr, onClosed,
                       core, "%s", kAllow) != 0) {
        core->endCall();
        (void)sip_treply(nullptr, core->stack, msg, 500, "Server Internal Error");
        return;
    }
    // The call gets its number only once the session exists, so a call refused above never reaches
    // the owner.
    core->call = core->nextCall++;
    // The caller as the far end names itself: "name <sip:user@host>", or the address alone.
    const std::string name = text(msg->from.dname);
    const std::string address = text(msg->from.auri);
    const std::string caller = name.empty() ? address : name + " <" + address + ">";
    auto f = core->events.callOffered;
    const std::uint32_t call = core->call;
    const int media = video ? 2 : 1;
    core->toOwner([f, call, media, caller] { f(call, true, media, caller); });
}

} // namespace

bool Core::start(const std::string& address, std::uint16_t port)
{
    // IPv4 only. A failure anywhere in this method leaves what was already allocated in place, and
    // the agent's Start clears it with shut.
    sa listen{};
    if (sa_set_str(&listen, address.c_str(), port) != 0 || sa_af(&listen) != AF_INET)
        return false;
    localIp = listen;
    // A wildcard address is good for listening but cannot be given to the far end, so the address
    // of the default route is used in the session description and the From address.
    if (sa_is_any(&listen) && net_default_source_addr_get(AF_INET, &localIp) != 0)
        return false;
    sa_set_port(&localIp, 0);
    if (dnsc_alloc(&dns, nullptr, nullptr, 0) != 0 ||
        sip_alloc(&stack, dns, 32, 32, 32, "Kexora", nullptr, nullptr) != 0 ||
        sip_transp_add(stack, SIP_TRANSP_UDP, &listen) != 0 ||
        sipsess_listen(&sessionSocket, stack, 32, onIncoming, this) != 0)
        return false;
    sa bound{};
    if (sip_transp_laddr(stack, &bound, SIP_TRANSP_UDP, nullptr) != 0)
        bound = listen;
    // Keeps the port actually bound. With port 0 the system picks one, and openTransport must
    // reopen UDP on that same port, because fromUri below already names it.
    udpAddress = listen;
    sa_set_port(&udpAddress, sa_port(&bound));
    char host[64] = "";
    (void)sa_ntop(&localIp, host, sizeof(host));
    // The user name is fixed here, so the identity has to be set before Start for direct calls to
    // carry it.
    fromUri = "sip:" + (identity.m_strUser.empty() ? std::string("kexora") : identity.m_strUser) +
              "@" + host + ":" + std::to_string(sa_port(&bound));
    return true;
}

bool Core::openTransport(const Account& through)
{
    // The UDP transport is open since start, so such an account needs nothing more.
    if (through.m_transport == SipTransport::Udp)
        return true;
    const std::string& hop =
        through.m_strOutboundProxy.empty() ? through.m_strRegistrar : through.m_strOutboundProxy;
    // The text names everything that makes one transport differ from another. An equal text means
    // the open one is used again; a changed proxy or authority file opens a new one.
    const std::string wanted =
        std::string(toString(through.m_transport)) + " " + hop + " " + through.m_strTlsCaFile;
    if (wanted == accountTransport)
        return true;
    // A TLS context without a transport text is left by an attempt that failed halfway, and is
    // cleared the same way. Call comes here only when there is no session, so the flush cuts off
    // no call.
    if (!accountTransport.empty() || tlsContext) {
        // Another account's, or the same account's before a change: libre closes its transports
        // all together only, so the UDP one opens again where it listened.
        sip_transp_flush(stack);
        tlsContext = static_cast<tls*>(mem_deref(tlsContext));
        accountTransport.clear();
        if (sip_transp_add(stack, SIP_TRANSP_UDP, &udpAddress) != 0)
            return false;
    }
    int err = 0;
    if (through.m_transport == SipTransport::Tls) {
        err = tls_alloc(&tlsContext, TLS_METHOD_SSLV23, nullptr, nullptr);
        // The first hop's check is set on the context before the transport is added, so no
        // connection is made without it.
        if (!err && !checkFirstHop(tlsContext, hop, through.m_strTlsCaFile, nullptr))
            err = EINVAL;
        if (!err)
            err = sip_transp_add(stack, SIP_TRANSP_TLS, &localIp, tlsContext);
    } else {
        err = sip_transp_add(stack, SIP_TRANSP_TCP, &localIp);
    }
    if (err)
        return false;
    // Set only on success, so that a failed attempt is tried afresh by the next call.
    accountTransport = wanted;
    return true;
}

void Core::shut()
{
    // The parts go in order of dependence: the call, the session socket, the SIP stack, then the
    // TLS context and the DNS client it used. Each pointer becomes null, which mem_deref accepts,
    // so shut can run on a Core that never started or was already shut.
    endCall();
    if (sessionSocket)
        sipsess_close_all(sessionSocket);
    sessionSocket = static_cast<sipsess_sock*>(mem_deref(sessionSocket));
    if (stack)
        sip_close(stack, true);
    stack = static_cast<sip*>(mem_deref(stack));
    tlsContext = static_cast<tls*>(mem_deref(tlsContext));
    accountTransport.clear();
    dns = static_cast<dnsc*>(mem_deref(dns));
}

bool Core::prepareMedia(bool wantVideo)
{
    // Sound runs without RTCP; video needs it for key frame requests. On failure the sockets
    // opened so far stay, and the callers release them through endCall.
    if (rtp_listen(&audioRtp, IPPROTO_UDP, &localIp, kRtpPortMin, kRtpPortMax, false, ::onAudioRtp,
                   nullptr, this) != 0 ||
        rtp_listen(&videoRtp, IPPROTO_UDP, &localIp, kRtpPortMin, kRtpPortMax, true, ::onVideoRtp,
                   ::onVideoRtcp, this) != 0)
        return false;
    // Payload types 0 and 8 are the fixed numbers of PCMU and PCMA, while VP8 has none and takes
    // 96 from the dynamic range. The rtcp-fb attribute tells the far end that it may ask for a key
    // frame with a PLI.
    if (sdp_session_alloc(&sdp, &localIp) != 0 ||
        sdp_media_add(&audio, sdp, "audio", sa_port(rtp_local(audioRtp)), sdp_proto_rtpavp) != 0 ||
        sdp_format_add(nullptr, audio, false, "0", "PCMU", 8000, 1, nullptr, nullptr, nullptr,
                       false, nullptr) != 0 ||
        sdp_format_add(nullptr, audio, false, "8", "PCMA", 8000, 1, nullptr, nullptr, nullptr,
                       false, nullptr) != 0 ||
        sdp_media_add(&video, sdp, "video", sa_port(rtp_local(videoRtp)), sdp_proto_rtpavp) != 0 ||
        sdp_format_add(nullptr, video, false, kVp8Pt, "VP8", kVideoClockRate, 1, nullptr, nullptr,
                       nullptr, false, nullptr) != 0 ||
        sdp_media_set_lattr(video, true, "rtcp-fb", "* nack pli") != 0)
        return false;
    // A disabled line stays in the description with port 0, so video can be turned on later in the
    // call.
    sdp_media_set_disabled(video, !wantVideo);
    // Made for a voice call too, because video may join it later; without a decoder the call is
    // not set up.
    decoder = CVp8Decoder::Create();
    return decoder != nullptr;
}

bool Core::readSdp(mbuf* body, bool offer)
{
    if (!sdp || !body || sdp_decode(sdp, body, offer) != 0)
        return false;
    // The far end's first format of those this side offers.
    const sdp_format* law = nullptr;
    // The format with the lower payload type is taken: with 0 and 8 both present, that is PCMU.
    for (const char* name : {"PCMU", "PCMA"}) {
        const sdp_format* format = sdp_media_rformat(audio, name);
        if (format && (!law || format->pt < law->pt))
            law = format;
    }
    // Without a common sound format the description is refused, whatever video it carries.
    if (!law)
        return false;
    audioPt = law->pt;
    alaw = std::string(law->name) == "PCMA";
    // An answer settles video: it is on when this side had it enabled and the far end accepted. An
    // offer can only turn it off here, since turning it on is for onOffer or onIncoming to decide.
    if (!offer)
        videoOn = !sdp_media_disabled(video) && remoteOffersVideo();
    else if (videoOn && !remoteOffersVideo())
        videoOn = false;
    return true;
}

bool Core::remoteOffersVideo() const
{
    // A far end declines video by giving port 0, so a known format alone is not enough.
    return sdp_media_rformat(video, "VP8") && sdp_media_rport(video) != 0 &&
           sa_isset(sdp_media_raddr(video), SA_ALL);
}

void Core::applyVideo()
{
    if (!videoOn) {
        // With -1 no payload type matches, and SendVideo and onVideoRtp stop.
        videoPt = -1;
        return;
    }
    const sdp_format* format = sdp_media_rformat(video, "VP8");
    if (!format) {
        videoOn = false;
        return;
    }
    videoPt = format->pt;
    videoPeer = *sdp_media_raddr(video);
    // RTCP starts once in a call and not before it is established. On an outgoing call onAnswer
    // comes here too early for that, and onEstablished comes a second time.
    if (!rtcpStarted && established) {
        sa rtcpPeer{};
        sdp_media_raddr_rtcp(video, &rtcpPeer);
        rtcp_start(videoRtp, identity.m_strUser.empty() ? "kexora" : identity.m_strUser.c_str(),
                   &rtcpPeer);
        rtcpStarted = true;
    }
}

void Core::endCall()
{
    // Releasing the session also ends it towards the far end. The sockets and the description
    // follow, and the flags return to their idle values. Nothing is reported here: where the owner
    // should hear of the end, reportEnded has to run first.
    session = static_cast<sipsess*>(mem_deref(session));
    audioRtp = static_cast<struct rtp_sock*>(mem_deref(audioRtp));
    videoRtp = static_cast<struct rtp_sock*>(mem_deref(videoRtp));
    // These two belong to the session description, so they are only forgotten, not released.
    audio = video = nullptr; // the session description's
    sdp = static_cast<sdp_session*>(mem_deref(sdp));
    decoder.reset();
    depacketiser = CVp8Depacketiser();
    call = 0;
    account.reset();
    outgoing = answered = established = videoOfferPending = videoOn = rtcpStarted = false;
    videoPt = -1;
    audioPt = -1;
    remoteSsrc = 0;
}

void Core::reportEnded(EndReason reason)
{
    // No number means the owner never learned of a call, or it has already been cleared.
    if (call == 0)
        return;
    const std::uint32_t handle = call;
    const int media = mediaType();
    // An incoming call that nobody answered ends as an offer withdrawn, with false in callOffered,
    // not as an ended call.
    if (!outgoing && !answered && !established) {
        auto f = events.callOffered; // withdrawn before it was answered
        toOwner([f, handle, media] { f(handle, false, media, std::string()); });
        return;
    }
    auto f = events.ended;
    toOwner([f, handle, media, reason] { f(handle, media, reason); });
}

void Core::sendModify()
{
    mbuf* description = nullptr;
    // Encoded as an offer, which goes out as a re-INVITE; the far end's reply arrives in onAnswer.
    // If encoding fails nothing is sent.
    if (sdp_encode(&description, sdp, true) == 0)
        (void)sipsess_modify(session, description);
    mem_deref(description);
}

void Core::onAudioRtp(const rtp_header* header, mbuf* packet)
{
    // Packets that come before the call is established, or with another payload type, are dropped.
    if (!established || header->pt != audioPt)
        return;
    const std::uint8_t* bytes = mbuf_buf(packet);
    // G.711 carries one sample in each byte, so a 160-byte packet gives 160 samples, or 20 ms at 8
    // kHz.
    std::vector<std::int16_t> samples(mbuf_get_left(packet));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = alaw ? alaw_to_linear(bytes[i]) : ulaw_to_linear(bytes[i]);
    auto f = events.soundHeard;
    toOwner([f, samples = std::move(samples)]() mutable { f(std::move(samples)); });
}

void Core::onVideoRtp(const rtp_header* header, mbuf* packet)
{
    if (!videoOn || !decoder || header->pt != videoPt)
        return;
    // A key frame request has to name the stream it is meant for, so the sender's latest number is
    // kept.
    remoteSsrc = header->ssrc;
    const auto frame =
        depacketiser.Push(header->seq, header->ts, header->m,
                          std::span<const std::uint8_t>(mbuf_buf(packet), mbuf_get_left(packet)));
    // Most pushes may complete no frame; only a whole one is decoded, and only a decoded picture
    // is sent to the owner.
    if (frame) {
        if (auto picture = decoder->Decode(frame->m_data)) {
            auto f = events.pictureReceived;
            toOwner([f, image = std::move(*picture)] { f(image); });
        }
    }
    const std::uint64_t now = tmr_jiffies();
    // Requests are spaced at least kKeyFrameRequestMs apart, so a run of lost packets does not
    // bring a PLI for each.
    if (depacketiser.TakeLoss() && now - lastKeyFrameRequest >= kKeyFrameRequestMs) {
        lastKeyFrameRequest = now;
        (void)rtcp_send_pli(videoRtp, remoteSsrc);
    }
}

void Core::onVideoRtcp(const rtcp_msg* msg)
{
    // In a payload-specific feedback packet the count bits hold the kind of feedback, so a PLI
    // shows only in type and count together. The older FIR asks for the same thing.
    const bool pli = msg->hdr.pt == RTCP_PSFB && msg->hdr.count == RTCP_PSFB_PLI;
    if (pli || msg->hdr.pt == RTCP_FIR) {
        auto f = events.keyFrameWanted;
        toOwner([f] { f(); });
    }
}

CVideoSipAgent::CVideoSipAgent(QObject* context, Events events) : m_pThread(CSipThread::shared())
{
    m_pCore = new Core;
    // The events are delivered to this object, so it has to live as long as the agent does.
    m_pCore->context = context;
    m_pCore->events = std::move(events);
}

CVideoSipAgent::~CVideoSipAgent()
{
    // The call's and the transport's libre objects go on their own thread.
    Core* core = std::exchange(m_pCore, nullptr);
    // Waits for the deletion, because posted tasks and libre's callbacks use the bare Core pointer
    // on that thread.
    m_pThread->runAndWait([core] { delete core; });
}

void CVideoSipAgent::Post(std::function<void(Core&)> task)
{
    // The task gets the pointer by value, since it may run after this method has returned.
    // Whatever it captures must be its own copy.
    Core* core = m_pCore;
    (void)m_pThread->run([core, task = std::move(task)] { task(*core); });
}

void CVideoSipAgent::Wait(std::function<void(Core&)> task)
{
    Core* core = m_pCore;
    // The task is captured by reference, which holds only because this call blocks until it has
    // run. Start depends on that too: it reads a local variable the task fills in.
    m_pThread->runAndWait([core, &task] { task(*core); });
}

bool CVideoSipAgent::Start(const std::string& address, std::uint16_t port, bool bAcceptCalls)
{
    bool started = false;
    Wait([&](Core& core) {
        // Starting again begins from nothing: a call still in progress is ended, without an event,
        // and the old sockets are given back before the port is bound.
        core.shut();
        core.acceptCalls = bAcceptCalls;
        started = core.start(address, port);
        if (!started)
            core.shut();
    });
    return started;
}

void CVideoSipAgent::Stop()
{
    Wait([](Core& core) { core.shut(); });
}

void CVideoSipAgent::SetIdentity(Identity identity)
{
    Post([identity = std::move(identity)](Core& core) { core.identity = identity; });
}

std::uint32_t CVideoSipAgent::Call(const std::string& uri, int mediaType,
                                   std::optional<Account> account)
{
    // The number is returned before anything has been tried. Failures arrive later as an ended
    // event carrying the same number, so the caller need not look for an error here.
    const std::uint32_t handle = m_pCore->nextCall++;
    Post([handle, uri, mediaType, account = std::move(account)](Core& core) mutable {
        const auto fail = [&core, handle](EndReason reason) {
            core.endCall();
            auto f = core.events.ended;
            // The handle is passed by itself, because endCall has just cleared the one in Core.
            // The media is given as 1, as no video ever ran.
            core.toOwner([f, handle, reason] { f(handle, 1, reason); });
        };
        if (!core.stack || core.session) {
            fail(core.session ? EndReason::Busy : EndReason::Unreachable);
            return;
        }
        if ((account && !core.openTransport(*account)) || !core.prepareMedia(mediaType == 2)) {
            fail(EndReason::Unreachable);
            return;
        }
        // Number, direction and account are set before the connect, since onAuth, onClosed and the
        // other callbacks read them.
        core.call = handle;
        core.outgoing = true;
        core.account = std::move(account);
        mbuf* offer = nullptr;
        const std::string& name = core.identity.m_strDisplayName;
        // Through an account the call is the account's; else the identity's, from this computer.
        const std::string user = core.account                      ? core.account->m_strUser
                                 : core.identity.m_strUser.empty() ? std::string("kexora")
                                                                   : core.identity.m_strUser;
        const std::string from = core.account ? core.account->m_strAor : core.fromUri;
        // The first hop's transport, as the route or the request's address names it.
        const std::string transport =
            core.account && core.account->m_transport != SipTransport::Udp
                ? std::string(";transport=") + toString(core.account->m_transport)
                : std::string();
        // The transport is named once, at the first hop. With an outbound proxy it goes on the
        // route and the target stays the plain uri; without one it is added to the target itself.
        const std::string proxy =
            core.account && !core.account->m_strOutboundProxy.empty()
                ? "sip:" + core.account->m_strOutboundProxy + ";lr" + transport
                : std::string();
        const std::string target = proxy.empty() ? uri + transport : uri;
        const char* routes[] = {proxy.c_str()};
        int err = sdp_encode(&offer, core.sdp, true);
        if (!err)
            err = sipsess_connect(&core.session, core.sessionSocket, target.c_str(),
                                  name.empty() ? nullptr : name.c_str(), from.c_str(), user.c_str(),
                                  proxy.empty() ? nullptr : routes, proxy.empty() ? 0 : 1,
                                  "application/sdp", offer, onAuth, &core, false, onOffer, onAnswer,
                                  nullptr, onEstablished, nullptr, nullptr, onClosed, &core, "%s",
                                  kAllow);
        // Drops this side's reference whether or not the connect succeeded; it is null if encoding
        // failed.
        mem_deref(offer);
        if (err)
            fail(EndReason::Unreachable);
    });
    return handle;
}

void CVideoSipAgent::Answer(std::uint32_t call, bool bAccept)
{
    Post([call, bAccept](Core& core) {
        // An answer for a call that has ended meanwhile is ignored.
        if (call != core.call || !core.session)
            return;
        if (core.established) {
            // The user's answer to the far end's change of media.
            if (core.videoOfferPending && bAccept) {
                // Consent enables the video line and sends an offer of this side's own. Video
                // starts when onAnswer finds it accepted. A refusal sends nothing, since onOffer
                // had already answered without video.
                sdp_media_set_disabled(core.video, false);
                core.sendModify();
            } else if (bAccept) {
                auto f = core.events.connected;
                const int media = core.mediaType();
                core.toOwner([f, call, media] { f(call, media); });
            }
            core.videoOfferPending = false;
            return;
        }
        // An outgoing call that is still ringing is the far end's to answer.
        if (core.outgoing)
            return;
        if (!bAccept) {
            (void)sipsess_reject(core.session, 603, "Decline", "%s", kAllow);
            core.endCall();
            return;
        }
        mbuf* description = nullptr;
        // Set before the attempt, so that a failure is reported as an ended call and not as an
        // offer withdrawn.
        core.answered = true;
        if (sdp_encode(&description, core.sdp, false) != 0 ||
            sipsess_answer(core.session, 200, "OK", description, "%s", kAllow) != 0) {
            core.reportEnded(EndReason::Unreachable);
            core.endCall();
        }
        mem_deref(description);
    });
}

void CVideoSipAgent::ChangeMedia(std::uint32_t call, int mediaType)
{
    Post([call, mediaType](Core& core) {
        if (call != core.call || !core.session || !core.established)
            return;
        // Turning video off takes effect at once, while turning it on waits for the far end:
        // videoOn changes only when onAnswer reads its acceptance.
        sdp_media_set_disabled(core.video, mediaType != 2);
        if (mediaType != 2)
            core.videoOn = false;
        core.sendModify();
    });
}

void CVideoSipAgent::End(std::uint32_t call)
{
    Post([call](Core& core) {
        // The comparison keeps a late request for an old call from ending the one that followed
        // it.
        if (call == core.call)
            core.endCall(); // BYE, CANCEL or 486 as the session stands
    });
}

void CVideoSipAgent::SendSound(std::vector<std::int16_t> frame)
{
    Post([frame = std::move(frame)](Core& core) {
        if (!core.established || core.audioPt < 0)
            return;
        mbuf* packet = mbuf_alloc(RTP_HEADER_SIZE + frame.size());
        if (!packet)
            return;
        // Room is left in front for the RTP header, which rtp_send writes there. Writing the
        // samples moves the position to the end, so it is set back to the start of the payload
        // afterwards.
        packet->pos = RTP_HEADER_SIZE;
        for (const std::int16_t sample : frame)
            (void)mbuf_write_u8(packet,
                                core.alaw ? linear_to_alaw(sample) : linear_to_ulaw(sample));
        packet->pos = RTP_HEADER_SIZE;
        (void)rtp_send(core.audioRtp, sdp_media_raddr(core.audio), false, false,
                       static_cast<std::uint8_t>(core.audioPt), core.audioTimestamp, packet);
        // The RTP clock of G.711 counts samples: a 20 ms frame of 160 moves it on by 160.
        core.audioTimestamp += static_cast<std::uint32_t>(frame.size());
        mem_deref(packet);
    });
}

void CVideoSipAgent::SendVideo(std::vector<std::vector<std::uint8_t>> payloads,
                               std::uint32_t nTimestamp)
{
    Post([payloads = std::move(payloads), nTimestamp](Core& core) {
        // Frames are dropped, not kept, while video is off or not yet agreed, so the sender may go
        // on handing them in during a change of media.
        if (core.videoOn && core.established && core.videoPt >= 0)
            sendRtpFrame(core.videoRtp, core.videoPeer, core.videoPt, nTimestamp, payloads);
    });
}
