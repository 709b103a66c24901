// The SIP line against a registrar and a far end nobody here wrote: kamailio and baresip on
// 127.0.0.1 (see SipPeers.h), and a raw socket where a test must send what no good client sends.

#include "platform/dsp/DtmfGenerator.h"
#include "platform/dsp/DtmfReceiver.h"
#include "platform/line/CVirtualLine.h"
#include "platform/line/sip/CSipLine.h"
#include "tests/platform/line/sip/SipPeers.h"

#include <QDataStream>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTimer>
#include <QUdpSocket>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using kx::test::CBaresip;
using kx::test::CKamailio;
using kx::test::CLossyRelay;
using kx::test::loudness;
using kx::test::toneSamples;
using kx::test::waitFor;
using kx::test::writeToneWav;
using kx::test::writeWav;
using CallState = CLineDevice::CallState;

constexpr std::chrono::seconds kSipDeadline{15};

// Touch tones in the sound, with a second of silence after them: the keys a caller presses on a
// telephone that sends them in band.
std::vector<short> keySamples(const std::string& keys)
{
    kx::dsp::DtmfGenerator tones(80, 80);
    EXPECT_TRUE(tones.queue(keys).ok());
    std::vector<short> samples;
    LineAudioFrame frame{};
    while (!tones.idle()) {
        tones.generate(frame);
        samples.insert(samples.end(), frame.begin(), frame.end());
    }
    samples.insert(samples.end(), kLineSampleRate, 0);
    return samples;
}

// A registrar on a socket of the test: it takes every REGISTER as it comes (200 OK, without a
// challenge), keeps the first INVITE it gets (and answers it with 200 OK and the media set by
// answerInvitesWith, if any), and notes the ports keep-alives come from.
class CFakeRegistrar
{
public:
    CFakeRegistrar()
    {
        EXPECT_TRUE(m_socket.bind(QHostAddress::LocalHost, 0));
        QObject::connect(&m_socket, &QUdpSocket::readyRead, [this] { read(); });
    }

    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_socket.localPort()); }
    int registers() const { return m_nRegisters; }
    const QList<quint16>& pingPorts() const { return m_pingPorts; }
    const QByteArray& invite() const { return m_invite; }
    void answerInvitesWith(const QByteArray& media) { m_answerMedia = media; }

private:
    void read()
    {
        while (m_socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = m_socket.receiveDatagram();
            const QByteArray data = datagram.data();
            if (data == "\r\n\r\n") {
                m_pingPorts << static_cast<quint16>(datagram.senderPort());
            } else if (data.startsWith("INVITE ") && m_invite.isEmpty()) {
                m_invite = data;
                if (!m_answerMedia.isEmpty())
                    m_socket.writeDatagram(answerFor(data), datagram.senderAddress(),
                                           static_cast<quint16>(datagram.senderPort()));
            } else if (data.startsWith("REGISTER ")) {
                ++m_nRegisters;
                m_socket.writeDatagram(okFor(data), datagram.senderAddress(),
                                       static_cast<quint16>(datagram.senderPort()));
            }
        }
    }

    // A 200 OK to a request: its Via, From, Call-ID and CSeq, its To with a tag; for a REGISTER
    // its Contact, granted for 300 s.
    static QByteArray okHeadersFor(const QByteArray& request)
    {
        return "SIP/2.0 200 OK\r\n" +
               kx::test::answerHeadersFor(request, request.startsWith("REGISTER ") ? ";expires=300"
                                                                                   : nullptr);
    }

    static QByteArray okFor(const QByteArray& request)
    {
        return okHeadersFor(request) + "Content-Length: 0\r\n\r\n";
    }

    QByteArray answerFor(const QByteArray& invite) const
    {
        const QByteArray sdp = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\n"
                               "t=0 0\r\n" +
                               m_answerMedia;
        return okHeadersFor(invite) + "Contact: <sip:caller@" + address().toLatin1() +
               ">\r\nContent-Type: application/sdp\r\nContent-Length: " +
               QByteArray::number(sdp.size()) + "\r\n\r\n" + sdp;
    }

    QUdpSocket m_socket;
    int m_nRegisters = 0;
    QList<quint16> m_pingPorts;
    QByteArray m_invite;
    QByteArray m_answerMedia;
};

class SipLineTest : public ::testing::Test
{
protected:
    SipAccount account(bool acceptDirect = false) const
    {
        SipAccount a;
        a.m_strLineName = QStringLiteral("SIP kexora");
        a.m_strRegistrar = m_registrar.address();
        a.m_strUser = QStringLiteral("kexora");
        a.m_strDisplayName = QStringLiteral("Kexora Test");
        a.m_strLocalAddress = QStringLiteral("127.0.0.1");
        a.m_nLocalPort = m_nLinePort;
        a.m_bAcceptDirectCalls = acceptDirect;
        a.m_transport = m_transport;
        return a;
    }

    std::unique_ptr<CSipLine> openLine(bool acceptDirect = false,
                                       const std::string& password = "kexora-secret",
                                       int localPort = -1)
    {
        SipAccount settings = account(acceptDirect);
        if (localPort >= 0)
            settings.m_nLocalPort = localPort;
        auto line = std::make_unique<CSipLine>(settings, password);
        QObject::connect(line.get(), &CSipLine::statusChanged,
                         [this](const QString& text) { m_status << text; });
        QObject::connect(line.get(), &CLineDevice::ringing, [this](int n) { m_rings << n; });
        QObject::connect(line.get(), &CLineDevice::callerIdReceived,
                         [this](const QString& number, const QString& name) {
                             m_strCallerNumber = number;
                             m_strCallerName = name;
                         });
        QObject::connect(line.get(), &CLineDevice::disconnected,
                         [this](LineDisconnectMode mode) { m_disconnects << mode; });
        QObject::connect(line.get(), &CLineDevice::digitReceived,
                         [this](char digit) { m_strDigits += digit; });
        EXPECT_TRUE(line->open().ok());
        return line;
    }

    // An INVITE straight to the line's own port, as a scanner sends it, and the status codes the
    // line answers with.
    QList<int> inviteDirectly(const QString& callId)
    {
        QUdpSocket socket;
        EXPECT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
        const QString sdp = QStringLiteral("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\n"
                                           "c=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                                           "m=audio 40000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n");
        const QString invite =
            QStringLiteral("INVITE sip:kexora@127.0.0.1:%1 SIP/2.0\r\n"
                           "Via: SIP/2.0/UDP 127.0.0.1:%2;branch=z9hG4bK%3\r\n"
                           "Max-Forwards: 70\r\n"
                           "From: \"Scanner\" <sip:100@127.0.0.1>;tag=%3\r\n"
                           "To: <sip:kexora@127.0.0.1>\r\n"
                           "Call-ID: %3\r\nCSeq: 1 INVITE\r\n"
                           "Contact: <sip:100@127.0.0.1:%2>\r\n"
                           "Content-Type: application/sdp\r\nContent-Length: %4\r\n\r\n%5")
                .arg(m_nLinePort)
                .arg(socket.localPort())
                .arg(callId)
                .arg(sdp.size())
                .arg(sdp);
        socket.writeDatagram(invite.toUtf8(), QHostAddress::LocalHost, m_nLinePort);
        QList<int> codes;
        waitFor(
            [&] {
                while (socket.hasPendingDatagrams()) {
                    const QByteArray reply = socket.receiveDatagram().data();
                    if (reply.startsWith("SIP/2.0 "))
                        codes << reply.mid(8, 3).toInt();
                }
                return !codes.isEmpty() && codes.last() >= 180;
            },
            std::chrono::seconds(5));
        return codes;
    }

    QTemporaryDir m_dir;
    CKamailio m_registrar;
    quint16 m_nLinePort = kx::test::freeLoopbackPort();
    SipTransport m_transport = SipTransport::Udp;
    QStringList m_status;
    QList<int> m_rings;
    QString m_strCallerNumber;
    QString m_strCallerName;
    QList<LineDisconnectMode> m_disconnects;
    std::string m_strDigits;
};

} // namespace

TEST_F(SipLineTest, RegistersWithTheRegistrarAndSaysWhenItIsRefused)
{
    auto line = openLine();
    ASSERT_TRUE(
        waitFor([&] { return line->registration() == SipRegistration::Registered; }, kSipDeadline))
        << m_registrar.log().toStdString();
    EXPECT_TRUE(line->canDial());
    EXPECT_TRUE(m_status.contains("registered"));

    m_status.clear();
    auto wrong = openLine(false, "not-the-password", 0);
    ASSERT_TRUE(
        waitFor([&] { return wrong->registration() == SipRegistration::Refused; }, kSipDeadline));
    EXPECT_TRUE(m_status.join(';').contains("registration refused: 40"))
        << m_status.join(';').toStdString();
    EXPECT_FALSE(wrong->canDial());
}

TEST_F(SipLineTest, KeepAlivesGoToTheRegistrarFromTheRegistrationsOwnPort)
{
    CFakeRegistrar registrar;
    SipAccount settings = account();
    settings.m_strRegistrar = registrar.address();
    settings.m_nKeepAliveSeconds = 1;
    CSipLine line(settings, "kexora-secret");
    ASSERT_TRUE(line.open().ok());
    ASSERT_TRUE(
        waitFor([&] { return line.registration() == SipRegistration::Registered; }, kSipDeadline));
    ASSERT_TRUE(waitFor([&] { return registrar.pingPorts().size() >= 2; }, kSipDeadline));
    EXPECT_EQ(registrar.registers(), 1); // a keep-alive is no new registration
    // From the port the registrar calls the line on, which a NAT router must keep open.
    EXPECT_EQ(registrar.pingPorts().value(0), m_nLinePort);
    EXPECT_EQ(registrar.pingPorts().value(1), m_nLinePort);
}

TEST_F(SipLineTest, WithAStunServerTheCallOffersItsAudioWhereTheServerSeesIt)
{
    // A STUN server that sees every client at 203.0.113.7:45678, as behind a NAT router.
    QUdpSocket stun;
    ASSERT_TRUE(stun.bind(QHostAddress::LocalHost, 0));
    QList<quint16> askedFrom;
    QObject::connect(&stun, &QUdpSocket::readyRead, [&] {
        while (stun.hasPendingDatagrams()) {
            const QNetworkDatagram request = stun.receiveDatagram();
            const QByteArray data = request.data();
            if (data.size() < 20 || data[0] != 0 || data[1] != 1) // a binding request
                continue;
            askedFrom << static_cast<quint16>(request.senderPort());
            QByteArray reply;
            QDataStream out(&reply, QIODevice::WriteOnly); // network byte order
            out << quint16{0x0101} << quint16{12};         // binding success, one attribute
            out.writeRawData(data.constData() + 4, 16);    // the cookie and the transaction id
            // XOR-MAPPED-ADDRESS, IPv4: port and address xor'ed with the magic cookie.
            out << quint16{0x0020} << quint16{8} << quint8{0} << quint8{1}
                << quint16{45678 ^ 0x2112} << quint32{0xCB007107u ^ 0x2112A442u};
            stun.writeDatagram(reply, request.senderAddress(),
                               static_cast<quint16>(request.senderPort()));
        }
    });
    CFakeRegistrar registrar;
    SipAccount settings = account();
    settings.m_strRegistrar = registrar.address();
    settings.m_strStunServer = QStringLiteral("127.0.0.1:%1").arg(stun.localPort());
    CSipLine line(settings, "kexora-secret");
    ASSERT_TRUE(line.open().ok());
    ASSERT_TRUE(waitFor([&] { return line.canDial(); }, kSipDeadline));

    ASSERT_TRUE(line.dial(QStringLiteral("caller")).ok());
    ASSERT_TRUE(waitFor([&] { return !registrar.invite().isEmpty(); }, kSipDeadline));
    const QByteArray invite = registrar.invite();
    EXPECT_TRUE(invite.contains("c=IN IP4 203.0.113.7")) << invite.toStdString();
    EXPECT_TRUE(invite.contains("m=audio 45678 RTP/AVP")) << invite.toStdString();
    // It asked from the audio socket, whose mapping the far end's audio comes through.
    ASSERT_FALSE(askedFrom.isEmpty());
    EXPECT_NE(askedFrom.value(0), m_nLinePort);
    line.hangup();
}

TEST_F(SipLineTest, NoRegistrarIsReportedAsNoAnswer)
{
    m_registrar.stop();
    // Over TCP the refused connection tells at once (over UDP only the transaction's time-out).
    m_transport = SipTransport::Tcp;
    auto line = openLine();
    ASSERT_TRUE(
        waitFor([&] { return line->registration() == SipRegistration::NoAnswer; }, kSipDeadline));
    EXPECT_TRUE(m_status.contains("no answer from the registrar"));
}

TEST_F(SipLineTest, AnIncomingCallRingsWithTheCallerAndCarriesAudioBothWays)
{
    auto line = openLine();
    ASSERT_TRUE(waitFor([&] { return line->canDial(); }, kSipDeadline));
    int heardLoud = 0;
    int frames = 0;
    line->setAudioHandler([&](const LineAudioFrame& in) {
        ++frames;
        int peak = 0;
        for (auto s : in)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        if (peak > 2000)
            ++heardLoud;
        LineAudioFrame out;
        for (int i = 0; i < kLineFrameSamples; ++i)
            out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
                6000 * std::sin(2 * M_PI * 1000 * (frames * kLineFrameSamples + i) / 8000.0));
        return out;
    });
    const QString tone = writeToneWav(m_dir.filePath("tone.wav"), 3, 440);
    CBaresip caller(m_registrar, tone, QStringLiteral("manual"),
                    {QStringLiteral("/dial sip:kexora@%1").arg(m_registrar.address())});
    ASSERT_TRUE(waitFor([&] { return line->callState() == CallState::Offering; }, kSipDeadline))
        << caller.log().toStdString();
    EXPECT_EQ(m_rings.value(0), 1);
    EXPECT_EQ(m_strCallerNumber, "caller");
    EXPECT_EQ(m_strCallerName, "Test Caller");

    ASSERT_TRUE(line->answer().ok());
    EXPECT_EQ(line->callState(), CallState::Connected);
    // baresip hangs up when its sound file ends.
    ASSERT_TRUE(waitFor([&] { return !m_disconnects.isEmpty(); }, kSipDeadline))
        << caller.log().toStdString();
    EXPECT_EQ(m_disconnects.value(0), LineDisconnectMode::Normal);
    EXPECT_EQ(line->callState(), CallState::Idle);
    EXPECT_GT(heardLoud, 50) << "frames: " << frames;
    // What baresip heard of the line: its recording of the decoded stream.
    QString heard;
    for (const QString& name : QDir(caller.recordings()).entryList({"*dec*.wav"}))
        heard = QDir(caller.recordings()).filePath(name);
    EXPECT_GT(loudness(heard), 1000) << heard.toStdString();
}

TEST_F(SipLineTest, ACallWhoseAudioStopsArrivingEndsAsAFarEndLost)
{
    auto line = openLine();
    ASSERT_TRUE(waitFor([&] { return line->canDial(); }, kSipDeadline));
    QList<LineError> failures;
    QObject::connect(line.get(), &CLineDevice::farEndFailed,
                     [&](LineError error) { failures << error; });
    QStringList errors;
    QObject::connect(line.get(), &CSipLine::errorOccurred,
                     [&](const QString& text) { errors << text; });
    int heard = 0;
    line->setAudioHandler([&](const LineAudioFrame& in) {
        heard += *std::max_element(in.begin(), in.end()) > 2000 ? 1 : 0;
        return LineAudioFrame{};
    });
    const QString tone = writeToneWav(m_dir.filePath("tone.wav"), 120, 440);
    CBaresip caller(m_registrar, tone, QStringLiteral("manual"),
                    {QStringLiteral("/dial sip:kexora@%1").arg(m_registrar.address())});
    ASSERT_TRUE(waitFor([&] { return line->callState() == CallState::Offering; }, kSipDeadline))
        << caller.log().toStdString();
    ASSERT_TRUE(line->answer().ok());
    ASSERT_TRUE(waitFor([&] { return heard > 25; }, kSipDeadline)) << "the caller's tone";

    // The far end falls silent without a BYE, as when its process is killed: the line gives the
    // call up as lost (not as a stalled virtual line), says why, and is free for the next one.
    caller.pause();
    ASSERT_TRUE(waitFor([&] { return !m_disconnects.isEmpty(); }, kLineStallDeadline + 15s));
    EXPECT_EQ(failures, QList<LineError>{LineError::ConnectionLost});
    EXPECT_EQ(errors, QStringList{"the far end was lost: no audio from it for 10 s"});
    EXPECT_EQ(line->callState(), CallState::Idle);
    EXPECT_TRUE(line->canDial());
}

TEST_F(SipLineTest, TheCallGoesOnWhileTheRegistrarIsAwayAndTheLineRegistersAgainAfter)
{
    // A registrar of its own, whose short registrations the line renews every few seconds; over
    // TCP a renewal that finds it gone fails at once.
    CKamailio registrar(CKamailio::Expiry::ShortRegistrations);
    SipAccount settings = account();
    settings.m_strRegistrar = registrar.address();
    settings.m_transport = SipTransport::Tcp;
    // What the line reports to, made before it: its destructor reports the end of its
    // registration.
    QStringList status;
    int heard = 0;
    CSipLine line(settings, "kexora-secret");
    QObject::connect(&line, &CSipLine::statusChanged, [&](const QString& text) { status << text; });
    line.setAudioHandler([&](const LineAudioFrame& in) {
        heard += *std::max_element(in.begin(), in.end()) > 2000 ? 1 : 0;
        return LineAudioFrame{};
    });
    ASSERT_TRUE(line.open().ok());
    ASSERT_TRUE(waitFor([&] { return line.canDial(); }, kSipDeadline))
        << status.join(';').toStdString() << "\n"
        << registrar.log().toStdString();

    const QString tone = writeToneWav(m_dir.filePath("tone.wav"), 120, 440);
    CBaresip caller(registrar, tone, QStringLiteral("manual"),
                    {QStringLiteral("/dial sip:kexora@%1").arg(registrar.address())});
    ASSERT_TRUE(waitFor([&] { return line.callState() == CallState::Offering; }, kSipDeadline))
        << caller.log().toStdString();
    ASSERT_TRUE(line.answer().ok());
    ASSERT_TRUE(waitFor([&] { return heard > 25; }, kSipDeadline)) << "the caller's tone";

    registrar.stop();
    ASSERT_TRUE(
        waitFor([&] { return line.registration() == SipRegistration::NoAnswer; }, kSipDeadline));
    EXPECT_TRUE(status.contains("no answer from the registrar")) << status.join(';').toStdString();
    // The call does not need the registrar: its audio goes on, and the line keeps it.
    const int before = heard;
    ASSERT_TRUE(waitFor([&] { return heard > before + 25; }, kSipDeadline));
    EXPECT_EQ(line.callState(), CallState::Connected);

    // Back, it knows nobody; the line's next try registers again. The tries wait as RFC 5626
    // has them: 30 to 60 s after one failure, 60 to 120 s after two (the closed connection and a
    // refresh under way when the registrar went may each count one).
    status.clear();
    registrar.start();
    ASSERT_TRUE(waitFor([&] { return line.registration() == SipRegistration::Registered; },
                        std::chrono::seconds(150)))
        << registrar.log().toStdString();
    EXPECT_EQ(status, QStringList{"registered"});
    EXPECT_EQ(line.callState(), CallState::Connected);
    line.hangup();
}

TEST_F(SipLineTest, AudioAndTouchTonesGetThroughWhenOnePacketInTwentyIsLost)
{
    auto line = openLine();
    ASSERT_TRUE(waitFor([&] { return line->canDial(); }, kSipDeadline));
    CLossyRelay network(m_registrar, 5);
    int frames = 0;
    int loud = 0;
    // The media layer's receiver hears each key once: a lost packet neither splits a tone in two
    // nor drops it.
    kx::dsp::DtmfReceiver receiver;
    std::string heard;
    line->setAudioHandler([&](const LineAudioFrame& in) {
        ++frames;
        loud += *std::max_element(in.begin(), in.end()) > 2000 ? 1 : 0;
        heard += receiver.process(in);
        return LineAudioFrame{};
    });
    // Four seconds of tone (200 frames, of which the network loses about ten), then keys pressed
    // on a telephone that sends them in band.
    const std::string keys = "0123456789*#0123456789*#";
    std::vector<short> sound = toneSamples(4, 440);
    const std::vector<short> pressed = keySamples(keys);
    sound.insert(sound.end(), pressed.begin(), pressed.end());
    CBaresip caller(m_registrar, writeWav(m_dir.filePath("sound.wav"), sound),
                    QStringLiteral("manual"),
                    {QStringLiteral("/dial sip:kexora@%1").arg(network.address())}, {}, &network);
    ASSERT_TRUE(waitFor([&] { return line->callState() == CallState::Offering; }, kSipDeadline))
        << caller.log().toStdString();
    ASSERT_TRUE(line->answer().ok());
    ASSERT_TRUE(waitFor([&] { return !m_disconnects.isEmpty(); }, kSipDeadline))
        << caller.log().toStdString();
    EXPECT_GT(network.lost(), 3) << "the network lost packets of the call";
    // The call is not taken for lost, and what arrives is the caller's sound, not silence.
    EXPECT_EQ(m_disconnects.value(0), LineDisconnectMode::Normal);
    EXPECT_GT(loud, 150) << "frames: " << frames;
    EXPECT_EQ(heard, keys);
}

TEST_F(SipLineTest, AnInviteThatBypassesTheRegistrarIsRefusedUnlessDirectCallsAreAllowed)
{
    {
        auto line = openLine();
        ASSERT_TRUE(waitFor([&] { return line->canDial(); }, kSipDeadline));
        EXPECT_EQ(inviteDirectly("scan-1"), QList<int>{403});
        EXPECT_EQ(line->callState(), CallState::Idle);
        EXPECT_TRUE(m_rings.isEmpty());
    }
    auto line = openLine(true);
    ASSERT_TRUE(waitFor([&] { return line->canDial(); }, kSipDeadline));
    EXPECT_EQ(inviteDirectly("direct-1"), QList<int>{180});
    EXPECT_TRUE(waitFor([&] { return line->callState() == CallState::Offering; }));
    EXPECT_EQ(m_strCallerNumber, "100");
    EXPECT_EQ(m_strCallerName, "Scanner");
    // A second call while one is up hears busy.
    EXPECT_EQ(inviteDirectly("direct-2"), QList<int>{486});
    line->hangup();
    EXPECT_EQ(line->callState(), CallState::Idle);
}

TEST_F(SipLineTest, AnOutgoingCallIsAnsweredOrEndsWithTheFarEndsCause)
{
    auto line = openLine();
    ASSERT_TRUE(waitFor([&] { return line->canDial(); }, kSipDeadline));
    const QString tone = writeToneWav(m_dir.filePath("tone.wav"), 30, 440);
    CBaresip callee(m_registrar, tone, QStringLiteral("auto"));
    ASSERT_TRUE(waitFor([&] { return callee.logShows("200 OK"); }, kSipDeadline))
        << callee.log().toStdString();

    ASSERT_TRUE(line->dial(QStringLiteral("caller")).ok());
    EXPECT_EQ(line->callState(), CallState::Dialling);
    ASSERT_TRUE(waitFor([&] { return line->callState() == CallState::Connected; }, kSipDeadline))
        << callee.log().toStdString();
    // The far end rang before it answered; that is no call coming in.
    EXPECT_GE(line->ringCount(), 1);
    EXPECT_TRUE(m_rings.isEmpty());
    line->hangup();
    EXPECT_TRUE(waitFor([&] { return callee.logShows("session closed"); }, kSipDeadline))
        << callee.log().toStdString();
    EXPECT_TRUE(m_disconnects.isEmpty()); // the system's own hang-up is not reported

    // Nobody of that name is registered: the registrar says 404.
    ASSERT_TRUE(line->dial(QStringLiteral("nobody")).ok());
    ASSERT_TRUE(waitFor([&] { return !m_disconnects.isEmpty(); }, kSipDeadline));
    EXPECT_EQ(m_disconnects.value(0), LineDisconnectMode::Unreachable);
}

TEST_F(SipLineTest, AStreamThatStartsAfreshMidCallIsHeard)
{
    // The far end's audio comes from a socket of the test; its stream starts afresh halfway, with
    // a new source and sequence numbers behind the first stream's, as when a PBX hands the call
    // on to another party.
    QUdpSocket farEnd;
    ASSERT_TRUE(farEnd.bind(QHostAddress::LocalHost, 0));
    CFakeRegistrar registrar;
    registrar.answerInvitesWith(QStringLiteral("m=audio %1 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n")
                                    .arg(farEnd.localPort())
                                    .toLatin1());
    SipAccount settings = account();
    settings.m_strRegistrar = registrar.address();
    CSipLine line(settings, "kexora-secret");
    int loud = 0;
    line.setAudioHandler([&](const LineAudioFrame& in) {
        loud += *std::max_element(in.begin(), in.end()) > 20000 ? 1 : 0;
        return LineAudioFrame{};
    });
    ASSERT_TRUE(line.open().ok());
    ASSERT_TRUE(waitFor([&] { return line.canDial(); }, kSipDeadline));
    ASSERT_TRUE(line.dial(QStringLiteral("caller")).ok());
    ASSERT_TRUE(waitFor([&] { return line.callState() == CallState::Connected; }, kSipDeadline));
    const QRegularExpression audioPort(QStringLiteral("m=audio (\\d+) "));
    const quint16 linePort = static_cast<quint16>(
        audioPort.match(QString::fromLatin1(registrar.invite())).captured(1).toUInt());
    ASSERT_NE(linePort, 0);

    // One packet every frame time: a second of silence from the first source, then the loud
    // second stream.
    struct Stream
    {
        quint32 source;
        quint16 sequence;
        char sample; // mu-law: 0x7F is silence, 0x80 the loudest positive sample
    };
    const Stream first{0x1111, 30000, 0x7F};
    const Stream second{0x2222, 20000, static_cast<char>(0x80)};
    int sent = 0;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        const bool afresh = sent >= 50;
        const Stream& stream = afresh ? second : first;
        const int n = afresh ? sent - 50 : sent;
        QByteArray packet;
        QDataStream out(&packet, QIODevice::WriteOnly);
        out << quint8(0x80) << quint8(0) << quint16(stream.sequence + n)
            << quint32(n * kLineFrameSamples) << stream.source;
        packet.append(QByteArray(kLineFrameSamples, stream.sample));
        farEnd.writeDatagram(packet, QHostAddress::LocalHost, linePort);
        ++sent;
    });
    pace.start(kLineFrameMilliseconds);
    EXPECT_TRUE(waitFor([&] { return loud > 25; }, 10s))
        << "loud frames " << loud << " after " << sent << " packets";
    EXPECT_EQ(line.callState(), CallState::Connected);
    pace.stop();
    line.hangup();
}

TEST_F(SipLineTest, AnAnswerTheLineCannotUseEndsTheCallAsAFailure)
{
    // The far end answers with a codec the line did not offer: the call cannot carry audio.
    CFakeRegistrar registrar;
    registrar.answerInvitesWith("m=audio 40000 RTP/AVP 18\r\na=rtpmap:18 G729/8000\r\n");
    SipAccount settings = account();
    settings.m_strRegistrar = registrar.address();
    CSipLine line(settings, "kexora-secret");
    bool connected = false;
    QList<LineDisconnectMode> ends;
    QObject::connect(&line, &CLineDevice::connected, [&] { connected = true; });
    QObject::connect(&line, &CLineDevice::disconnected,
                     [&](LineDisconnectMode mode) { ends << mode; });
    ASSERT_TRUE(line.open().ok());
    ASSERT_TRUE(waitFor([&] { return line.canDial(); }, kSipDeadline));

    ASSERT_TRUE(line.dial(QStringLiteral("caller")).ok());
    ASSERT_TRUE(waitFor([&] { return !ends.isEmpty(); }, kSipDeadline));
    EXPECT_FALSE(connected);
    // A failed call, as if the far end had refused the offer, not one that ended normally.
    EXPECT_EQ(ends.value(0), LineDisconnectMode::Unreachable);
    EXPECT_EQ(line.callState(), CallState::Idle);
}
