// A SIP account that requires SRTP, against kamailio over TLS (a certificate of the test's own
// authority) and baresip with its srtp module: the audio crosses both ways encrypted, a call that
// cannot agree on SRTP is refused, an answer without a key ends the call, and SRTP without TLS or
// a registrar whose certificate the account does not trust gets no call.

#include "platform/line/sip/CSipLine.h"
#include "tests/platform/line/sip/SipPeers.h"

#include <QNetworkDatagram>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using kx::test::BaresipMedia;
using kx::test::CBaresip;
using kx::test::CKamailio;
using kx::test::loudness;
using kx::test::waitFor;
using kx::test::writeToneWav;
using CallState = CLineDevice::CallState;

constexpr std::chrono::seconds kSipDeadline{15};
constexpr BaresipMedia kSecure{true, true};
constexpr BaresipMedia kPlainOverTls{true, false};

class SipSrtpTest : public ::testing::Test
{
protected:
    SipAccount account(SipSrtp srtp, SipTransport transport = SipTransport::Tls) const
    {
        SipAccount a;
        a.m_strLineName = QStringLiteral("SIP kexora");
        a.m_strRegistrar =
            transport == SipTransport::Tls ? m_registrar.tlsAddress() : m_registrar.address();
        a.m_strUser = QStringLiteral("kexora");
        a.m_strLocalAddress = QStringLiteral("127.0.0.1");
        a.m_nLocalPort = kx::test::freeLoopbackPort();
        a.m_transport = transport;
        a.m_srtp = srtp;
        a.m_strTlsCaFile = m_registrar.caFile();
        return a;
    }

    std::unique_ptr<CSipLine> openLine(const SipAccount& settings)
    {
        auto line = std::make_unique<CSipLine>(settings, "kexora-secret");
        QObject::connect(line.get(), &CSipLine::statusChanged,
                         [this](const QString& text) { m_status << text; });
        QObject::connect(line.get(), &CSipLine::errorOccurred,
                         [this](const QString& text) { m_status << text; });
        QObject::connect(line.get(), &CLineDevice::ringing, [this](int n) { m_rings << n; });
        QObject::connect(line.get(), &CLineDevice::disconnected,
                         [this](LineDisconnectMode mode) { m_disconnects << mode; });
        EXPECT_TRUE(line->open().ok());
        EXPECT_TRUE(waitFor([&] { return line->canDial(); }, kSipDeadline))
            << m_status.join(';').toStdString() << "\n"
            << m_registrar.log().toStdString();
        return line;
    }

    // baresip's command that calls the line's account through the registrar, the way it came.
    QString dialTheLine(const BaresipMedia& media) const
    {
        return QStringLiteral("/dial sip:kexora@%1")
            .arg(media.m_bTls ? m_registrar.tlsAddress() + ";transport=tls"
                              : m_registrar.address());
    }

    QString recordingOf(const CBaresip& peer) const
    {
        QString heard;
        for (const QString& name : QDir(peer.recordings()).entryList({"*dec*.wav"}))
            heard = QDir(peer.recordings()).filePath(name);
        return heard;
    }

    QTemporaryDir m_dir;
    CKamailio m_registrar{CKamailio::Expiry::Normal, CKamailio::Listen::AlsoTls};
    QStringList m_status;
    QList<int> m_rings;
    QList<LineDisconnectMode> m_disconnects;
};

// Most of the frame's power is at the frequency (Goertzel): a tone, not silence or noise.
bool isTone(const LineAudioFrame& frame, double frequency)
{
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / 8000.0);
    double previous = 0;
    double beforePrevious = 0;
    double energy = 0;
    for (const std::int16_t sample : frame) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
        energy += double(sample) * sample;
    }
    const double atFrequency = previous * previous + beforePrevious * beforePrevious -
                               coefficient * previous * beforePrevious;
    return energy > 0 && 2 * atFrequency / (double(frame.size()) * energy) > 0.5;
}

} // namespace

TEST_F(SipSrtpTest, ASecureCallCarriesItsAudioAsSrtpBothWays)
{
    for (const bool systemDials : {false, true}) {
        SCOPED_TRACE(systemDials ? "the system calls baresip" : "baresip calls the system");
        m_disconnects.clear();
        auto line = openLine(account(SipSrtp::Required));
        int frames = 0;
        int heardTone = 0;
        line->setAudioHandler([&](const LineAudioFrame& in) {
            ++frames;
            heardTone += isTone(in, 440) ? 1 : 0;
            LineAudioFrame out;
            for (int i = 0; i < kLineFrameSamples; ++i)
                out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
                    6000 * std::sin(2 * M_PI * 1000 * (frames * kLineFrameSamples + i) / 8000.0));
            return out;
        });

        // baresip hangs up when its sound file ends.
        const QString tone = writeToneWav(m_dir.filePath("tone.wav"), 3, 440);
        CBaresip peer(m_registrar, tone, systemDials ? "auto" : "manual",
                      systemDials ? QStringList{} : QStringList{dialTheLine(kSecure)}, kSecure);
        if (systemDials) {
            ASSERT_TRUE(waitFor([&] { return peer.logShows("200 OK"); }, kSipDeadline))
                << peer.log().toStdString();
            ASSERT_TRUE(line->dial(QStringLiteral("caller")).ok());
        } else {
            ASSERT_TRUE(
                waitFor([&] { return line->callState() == CallState::Offering; }, kSipDeadline))
                << peer.log().toStdString();
            ASSERT_TRUE(line->answer().ok());
        }
        ASSERT_TRUE(waitFor([&] { return !m_disconnects.isEmpty(); }, kSipDeadline))
            << peer.log().toStdString();
        EXPECT_EQ(m_disconnects.value(0), LineDisconnectMode::Normal);

        // baresip takes and sends SRTP only: the line's tone reached it, which a plain packet
        // would not have (it would not authenticate there), and the caller's tone reached the
        // line as the tone, which a packet passed on undecrypted would not (its payload reads as
        // noise).
        EXPECT_GT(heardTone, 50) << "frames: " << frames;
        EXPECT_GT(loudness(recordingOf(peer)), 1000) << peer.log().toStdString();
    }
}

TEST_F(SipSrtpTest, ACallThatCannotAgreeOnSrtpIsRefused)
{
    const QString tone = writeToneWav(m_dir.filePath("tone.wav"), 30, 440);
    const struct
    {
        const char* what;
        SipSrtp line;
        BaresipMedia peer;
    } incoming[] = {
        {"the line requires SRTP, the caller offers plain RTP", SipSrtp::Required, kPlainOverTls},
        {"the line takes plain RTP, the caller offers SRTP only", SipSrtp::Off, kSecure},
    };
    for (const auto& c : incoming) {
        SCOPED_TRACE(c.what);
        m_rings.clear();
        auto line = openLine(account(c.line));
        CBaresip caller(m_registrar, tone, "manual", {dialTheLine(c.peer)}, c.peer);
        EXPECT_TRUE(waitFor([&] { return caller.logShows("488"); }, kSipDeadline))
            << caller.log().toStdString();
        EXPECT_TRUE(m_rings.isEmpty());
        EXPECT_EQ(line->callState(), CallState::Idle);
    }

    // The system requires SRTP and calls a far end that answers plain RTP only: no call.
    m_disconnects.clear();
    auto line = openLine(account(SipSrtp::Required));
    bool connected = false;
    QObject::connect(line.get(), &CLineDevice::connected, [&] { connected = true; });
    CBaresip callee(m_registrar, tone, "auto", {}, kPlainOverTls);
    ASSERT_TRUE(waitFor([&] { return callee.logShows("200 OK"); }, kSipDeadline))
        << callee.log().toStdString();
    ASSERT_TRUE(line->dial(QStringLiteral("caller")).ok());
    ASSERT_TRUE(waitFor([&] { return !m_disconnects.isEmpty(); }, kSipDeadline))
        << callee.log().toStdString();
    EXPECT_FALSE(connected);
    EXPECT_EQ(line->callState(), CallState::Idle);
    EXPECT_TRUE(line->canDial());
}

TEST_F(SipSrtpTest, AnAnswerWithoutAKeyEndsTheCallUnreachableAndCarriesNoAudio)
{
    // The registrar's far end "nocryptoPORT" answers the system's SRTP offer with 200 OK whose
    // SDP names the encrypted profile but no key, its audio at a port the test listens on.
    QUdpSocket farAudio;
    ASSERT_TRUE(farAudio.bind(QHostAddress::LocalHost, 0));
    int audioSent = 0;
    QObject::connect(&farAudio, &QUdpSocket::readyRead, [&] {
        while (farAudio.hasPendingDatagrams()) {
            (void)farAudio.receiveDatagram();
            ++audioSent;
        }
    });
    auto line = openLine(account(SipSrtp::Required));
    bool connected = false;
    QList<LineError> failures;
    int frames = 0;
    QObject::connect(line.get(), &CLineDevice::connected, [&] { connected = true; });
    QObject::connect(line.get(), &CLineDevice::farEndFailed,
                     [&](LineError reason) { failures << reason; });
    line->setAudioHandler([&](const LineAudioFrame&) {
        ++frames;
        LineAudioFrame loud;
        loud.fill(8000);
        return loud;
    });
    ASSERT_TRUE(line->dial(QStringLiteral("nocrypto%1").arg(farAudio.localPort())).ok());
    ASSERT_TRUE(waitFor([&] { return !m_disconnects.isEmpty(); }, kSipDeadline))
        << m_registrar.log().toStdString();
    // The far end's 200 OK was taken as an answer (its ACK) and the call it set up ended (its
    // BYE): the answer is unusable, so the call is given up as if the offer had been refused.
    for (const char* request : {"nocrypto far end: ACK", "nocrypto far end: BYE"})
        EXPECT_TRUE(waitFor([&] { return m_registrar.log().contains(request); }, kSipDeadline))
            << request << "\n"
            << m_registrar.log().toStdString();
    EXPECT_EQ(m_disconnects, QList{LineDisconnectMode::Unreachable});
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_FALSE(connected);
    EXPECT_EQ(line->callState(), CallState::Idle);
    EXPECT_TRUE(line->canDial());
    // No audio crossed: the audio handler never ran, and nothing went to the far end's port (a
    // packet sent on loopback is there at once).
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(audioSent, 0);
    EXPECT_FALSE(farAudio.hasPendingDatagrams());
}

TEST_F(SipSrtpTest, SrtpWithoutTlsIsRefusedWithAClearError)
{
    auto line = openLine(account(SipSrtp::Required, SipTransport::Udp));
    const QString refused =
        QStringLiteral("call refused: the account requires SRTP, which needs the TLS transport");
    const auto dialled = line->dial(QStringLiteral("caller"));
    ASSERT_FALSE(dialled.ok());
    EXPECT_EQ(dialled.error(), LineError::Insecure);
    EXPECT_EQ(line->callState(), CallState::Idle);
    EXPECT_TRUE(m_status.contains(refused)) << m_status.join(';').toStdString();

    m_status.clear();
    const QString tone = writeToneWav(m_dir.filePath("tone.wav"), 30, 440);
    const BaresipMedia overUdp{false, true};
    CBaresip caller(m_registrar, tone, "manual", {dialTheLine(overUdp)}, overUdp);
    EXPECT_TRUE(waitFor([&] { return caller.logShows("488"); }, kSipDeadline))
        << caller.log().toStdString();
    EXPECT_TRUE(waitFor([&] { return m_status.contains(refused); }))
        << m_status.join(';').toStdString();
    EXPECT_TRUE(m_rings.isEmpty());
}

TEST_F(SipSrtpTest, TheRegistrarMustShowACertificateTheAccountTrusts)
{
    // An authority that did not sign the registrar's certificate, and a registrar whose
    // certificate the trusted authority signed for a name other than the one the account uses.
    const kx::test::CTestCertificates other;
    CKamailio misnamed(CKamailio::Expiry::Normal, CKamailio::Listen::AlsoTls,
                       QStringLiteral("wrong.example"));
    // The error names the certificate and OpenSSL's reason.
    const struct
    {
        const char* what;
        const CKamailio& registrar;
        QString caFile;
        const char* reason;
    } untrusted[] = {
        {"signed by another authority", m_registrar, other.caFile(),
         "was refused: unable to get local issuer certificate"},
        {"for another name", misnamed, misnamed.caFile(), "was refused: IP address mismatch"},
    };
    for (const auto& c : untrusted) {
        SCOPED_TRACE(c.what);
        m_status.clear();
        SipAccount settings = account(SipSrtp::Required);
        settings.m_strRegistrar = c.registrar.tlsAddress();
        settings.m_strTlsCaFile = c.caFile;
        CSipLine line(settings, "kexora-secret");
        QObject::connect(&line, &CSipLine::statusChanged,
                         [this](const QString& text) { m_status << text; });
        QStringList errors;
        QObject::connect(&line, &CSipLine::errorOccurred,
                         [&](const QString& text) { errors << text; });
        ASSERT_TRUE(line.open().ok());
        ASSERT_TRUE(
            waitFor([&] { return line.registration() == SipRegistration::NoAnswer; }, kSipDeadline))
            << m_status.join(';').toStdString();
        EXPECT_TRUE(m_status.contains(QStringLiteral("no answer from the registrar")))
            << m_status.join(';').toStdString();
        EXPECT_FALSE(m_status.contains(QStringLiteral("registered")));
        EXPECT_FALSE(line.canDial());
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_TRUE(errors.first().startsWith(QStringLiteral("the certificate /")))
            << errors.first().toStdString();
        EXPECT_TRUE(errors.first().endsWith(QLatin1String(c.reason)))
            << errors.first().toStdString();
    }
}
