#include "platform/line/sip/CSipAudioPath.h"

extern "C" {
#include <re.h>
}
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
// G.711 from spandsp, which the rest of the line's audio uses: librem's copy is not linked, since
// its goertzel_* functions would take the place of spandsp's in the touch-tone detector.
#include <spandsp.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

constexpr long kFrameNanoseconds = kLineFrameMilliseconds * 1'000'000L;

} // namespace

CSipAudioPath::CSipAudioPath(FrameHandler onFrame)
    : m_onFrame(std::move(onFrame)),
      m_nClock(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (m_nClock < 0)
        return;
    m_pClockNotifier = std::make_unique<QSocketNotifier>(m_nClock, QSocketNotifier::Read);
    m_pClockNotifier->setEnabled(false);
    QObject::connect(m_pClockNotifier.get(), &QSocketNotifier::activated, [this] { onClock(); });
}

CSipAudioPath::~CSipAudioPath()
{
    m_pClockNotifier.reset();
    if (m_nClock >= 0)
        ::close(m_nClock);
    close();
}

bool CSipAudioPath::open(int socket, bool srtpRequired)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    release();
    m_bSrtpRequired = srtpRequired;
    m_nSocket = socket >= 0 ? ::fcntl(socket, F_DUPFD_CLOEXEC, 0) : -1;
    m_pPacket = mbuf_alloc(RTP_HEADER_SIZE + kLineFrameSamples + 64);
    m_bOpen = m_nSocket >= 0 && m_pPacket;
    return m_bOpen;
}

void CSipAudioPath::setPeer(const sa& remote, int payloadType, bool alaw)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_nRemoteLength = std::min<socklen_t>(remote.len, sizeof(m_remote));
    std::memcpy(&m_remote, &remote.u, m_nRemoteLength);
    m_nPayloadType = payloadType;
    m_bAlaw = alaw;
}

void CSipAudioPath::setSrtp(srtp* send)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    mem_deref(m_pSrtp);
    m_pSrtp = send;
}

void CSipAudioPath::begin()
{
    std::random_device random;
    const std::lock_guard<std::mutex> lock(m_lock);
    m_nSource = static_cast<std::uint32_t>(random());
    m_nSequence = static_cast<std::uint16_t>(random());
    m_nTimestamp = static_cast<std::uint32_t>(random());
    m_bFirstPacket = true;
}

void CSipAudioPath::receive(const rtp_header& header, const mbuf& packet)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_bOpen) {
        // A new source is a stream started afresh (a PBX handing the call on, a far end that
        // restarts its audio): its sequence numbers continue nothing the buffer holds, and one
        // that lies behind the old stream's would count as late until it passed them.
        if (m_bHeardSource && header.ssrc != m_nHeardSource)
            m_jitter.flush();
        m_nHeardSource = header.ssrc;
        m_bHeardSource = true;
        m_jitter.put(header.seq, {mbuf_buf(&packet), mbuf_get_left(&packet)});
    }
}

void CSipAudioPath::pause()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_nPayloadType = -1;
}

void CSipAudioPath::close()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    release();
}

void CSipAudioPath::release()
{
    m_bOpen = false;
    m_jitter.flush();
    m_pSrtp = static_cast<srtp*>(mem_deref(m_pSrtp));
    m_pPacket = static_cast<mbuf*>(mem_deref(m_pPacket));
    m_bSrtpRequired = false;
    m_bHeardSource = false;
    m_nPayloadType = -1;
    m_nRemoteLength = 0;
    if (m_nSocket >= 0)
        ::close(m_nSocket);
    m_nSocket = -1;
}

void CSipAudioPath::startClock()
{
    if (m_nClock < 0)
        return; // no timer to be had: the call hears nothing and ends as a stalled one
    // Nothing of an earlier call is continued.
    m_concealer.reset();
    // Absolute deadlines a frame apart from now: the kernel counts every one that passes.
    itimerspec period{};
    (void)::clock_gettime(CLOCK_MONOTONIC, &period.it_value);
    period.it_value.tv_nsec += kFrameNanoseconds;
    if (period.it_value.tv_nsec >= 1'000'000'000L) {
        period.it_value.tv_nsec -= 1'000'000'000L;
        ++period.it_value.tv_sec;
    }
    period.it_interval.tv_nsec = kFrameNanoseconds;
    m_bTicking = ::timerfd_settime(m_nClock, TFD_TIMER_ABSTIME, &period, nullptr) == 0;
    m_pClockNotifier->setEnabled(m_bTicking);
}

void CSipAudioPath::stopClock()
{
    // The notifier stays: the tick that ends the call stops the clock from inside its signal.
    m_bTicking = false;
    if (m_nClock < 0)
        return;
    const itimerspec stopped{};
    (void)::timerfd_settime(m_nClock, 0, &stopped, nullptr);
    m_pClockNotifier->setEnabled(false);
}

void CSipAudioPath::send(const LineAudioFrame& frame)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (!m_bOpen || m_nPayloadType < 0 || m_nRemoteLength == 0 || (m_bSrtpRequired && !m_pSrtp))
        return; // nothing goes out before the far end's address is known, nor in the clear
    rtp_header header{};
    header.ver = RTP_VERSION;
    header.m = m_bFirstPacket;
    header.pt = static_cast<std::uint8_t>(m_nPayloadType);
    header.seq = m_nSequence;
    header.ts = m_nTimestamp;
    header.ssrc = m_nSource;
    mbuf_rewind(m_pPacket);
    if (rtp_hdr_encode(m_pPacket, &header) != 0)
        return;
    std::array<std::uint8_t, kLineFrameSamples> coded;
    std::transform(frame.begin(), frame.end(), coded.begin(), [this](std::int16_t sample) {
        return m_bAlaw ? linear_to_alaw(sample) : linear_to_ulaw(sample);
    });
    if (mbuf_write_mem(m_pPacket, coded.data(), coded.size()) != 0)
        return;
    m_pPacket->pos = 0;
    if (m_pSrtp && srtp_encrypt(m_pSrtp, m_pPacket) != 0)
        return;
    m_bFirstPacket = false;
    ++m_nSequence;
    m_nTimestamp += static_cast<std::uint32_t>(frame.size());
    // A datagram that the socket's buffer or the route refuses is lost as on the network.
    (void)::sendto(m_nSocket, mbuf_buf(m_pPacket), mbuf_get_left(m_pPacket), MSG_DONTWAIT,
                   reinterpret_cast<const sockaddr*>(&m_remote), m_nRemoteLength);
}

void CSipAudioPath::onClock()
{
    std::uint64_t passed = 0;
    if (::read(m_nClock, &passed, sizeof(passed)) != sizeof(passed))
        return; // EAGAIN: woken for nothing
    // Ticks the thread was too busy to take come at once, each with its frame.
    for (std::uint64_t n = 0; n < passed && m_bTicking; ++n)
        tick();
}

void CSipAudioPath::tick()
{
    LineAudioFrame frame{};
    bool fromNetwork = false;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (!m_bOpen)
            return; // the call ended on the network; its end is on the way to the owner
        CSipJitterBuffer::Frame due;
        if (m_jitter.take(due)) {
            for (std::size_t i = 0; i < due.size; ++i)
                frame[i] = m_bAlaw ? alaw_to_linear(due.bytes[i]) : ulaw_to_linear(due.bytes[i]);
            fromNetwork = true;
        }
    }
    if (fromNetwork)
        m_concealer.heard(frame);
    else
        frame = m_concealer.conceal();
    m_onFrame(frame, fromNetwork);
}
