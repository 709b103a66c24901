// kexora-bench-sipsetup: how long the SIP line takes from an INVITE to its 200 OK when it answers
// at the first ring, against baresip answering the same INVITE itself (answermode=auto), in
// alternated rounds. A small sender of the bench's own puts the same INVITE straight to each
// (no proxy between), times the 200 OK as it arrives, then acknowledges the call and ends it
// with a BYE. kamailio is there only as the registrar both register with, as a user's would be.
#include "platform/line/sip/CSipLine.h"
#include "platform/win/Wait.h"
#include "tests/platform/line/sip/SipPeers.h"
#include "tools/bench/BenchCommandLine.h"
#include "tools/bench/ProcessorTime.h"
#include "tools/bench/RoundFigures.h"
#include "tools/bench/ToneFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QUdpSocket>
#include <cstdio>
#include <optional>

namespace {

using namespace std::chrono_literals;

const char* const kDescription =
    R"(The SIP line's call set-up: INVITE to 200 OK, answered at the first ring, against
baresip answering the same INVITE itself, over 127.0.0.1 in alternated rounds (min / median).)";

// The header line of a SIP message that starts with name ("To:", "Contact:").
QString headerOf(const QString& message, const QString& name)
{
    for (const QString& line : message.split(QStringLiteral("\r\n")))
        if (line.startsWith(name, Qt::CaseInsensitive))
            return line;
    return {};
}

// One call from the bench's own socket: INVITE, ACK of its 200 OK, BYE.
class CSender
{
public:
    CSender() { m_socket.bind(QHostAddress::LocalHost, 0); }

    // The time from the INVITE sent to its 200 OK received, in ms; nullopt when none came.
    std::optional<double> call(const QString& user, quint16 port, int round)
    {
        const QString callId = QStringLiteral("bench-%1-%2").arg(user).arg(round);
        const QString sdp = QStringLiteral("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\n"
                                           "c=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                                           "m=audio %1 RTP/AVP 0 8 101\r\na=rtpmap:0 PCMU/8000\r\n"
                                           "a=rtpmap:8 PCMA/8000\r\n"
                                           "a=rtpmap:101 telephone-event/8000\r\n")
                                .arg(30000 + 2 * (round % 1000));
        const QString target = QStringLiteral("sip:%1@127.0.0.1:%2").arg(user).arg(port);
        const QString from =
            QStringLiteral("From: \"Bench\" <sip:bench@127.0.0.1>;tag=%1").arg(callId);
        const QString invite = request(QStringLiteral("INVITE"), target, callId, from,
                                       QStringLiteral("To: <%1>").arg(target), 1, sdp);
        QElapsedTimer timer;
        timer.start();
        m_socket.writeDatagram(invite.toUtf8(), QHostAddress::LocalHost, port);
        const QString ok = awaitFinal(QStringLiteral("INVITE"));
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!ok.startsWith(QStringLiteral("SIP/2.0 200")))
            return std::nullopt;
        const QString contact = headerOf(ok, QStringLiteral("Contact:"));
        const QRegularExpressionMatch uri =
            QRegularExpression(QStringLiteral("<([^>]+)>")).match(contact);
        const QString remote = uri.hasMatch() ? uri.captured(1) : target;
        const QString to = headerOf(ok, QStringLiteral("To:"));
        m_socket.writeDatagram(
            request(QStringLiteral("ACK"), remote, callId, from, to, 1, {}).toUtf8(),
            QHostAddress::LocalHost, port);
        m_socket.writeDatagram(
            request(QStringLiteral("BYE"), remote, callId, from, to, 2, {}).toUtf8(),
            QHostAddress::LocalHost, port);
        if (!awaitFinal(QStringLiteral("BYE")).startsWith(QStringLiteral("SIP/2.0 200")))
            return std::nullopt;
        return ms;
    }

private:
    QString request(const QString& method, const QString& uri, const QString& callId,
                    const QString& from, const QString& to, int cseq, const QString& body)
    {
        ++m_nBranch;
        return QStringLiteral("%1 %2 SIP/2.0\r\n"
                              "Via: SIP/2.0/UDP 127.0.0.1:%3;rport;branch=z9hG4bK%4x%5\r\n"
                              "Max-Forwards: 70\r\n%6\r\n%7\r\n"
                              "Call-ID: %4\r\nCSeq: %8 %1\r\n"
                              "Contact: <sip:bench@127.0.0.1:%3>\r\n"
                              "%9Content-Length: %10\r\n\r\n%11")
            .arg(method, uri)
            .arg(m_socket.localPort())
            .arg(callId)
            .arg(m_nBranch)
            .arg(from, to)
            .arg(cseq)
            .arg(body.isEmpty() ? QString() : QStringLiteral("Content-Type: application/sdp\r\n"))
            .arg(body.size())
            .arg(body);
    }

    // The first final answer (200 and up) to the method; empty when none came in time.
    QString awaitFinal(const QString& method)
    {
        QString final;
        (void)kx::WaitUntil(
            [&] {
                while (m_socket.hasPendingDatagrams()) {
                    const QString reply = QString::fromUtf8(m_socket.receiveDatagram().data());
                    if (reply.startsWith(QStringLiteral("SIP/2.0 ")) &&
                        reply.mid(8, 3).toInt() >= 200 &&
                        headerOf(reply, QStringLiteral("CSeq:")).endsWith(method))
                        final = reply;
                }
                return !final.isEmpty();
            },
            10s);
        return final;
    }

    QUdpSocket m_socket;
    int m_nBranch = 0;
};

int Fail(const char* what)
{
    std::fprintf(stderr, "kexora-bench-sipsetup: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = ParseBenchCommandLine(application, kDescription,
                                             {{"rounds", "Rounds (default 30).", 30}})[0];
    QTemporaryDir dir;
    const QString source = dir.filePath("source.wav");
    // baresip hangs up when its sound file ends: longer than any round.
    if (!WriteToneFile(source, 440, 60'000))
        return Fail("cannot write the sound file");
    const double loadBefore = LoadAverage();

    kx::test::CKamailio registrar;
    kx::test::CBaresip baresip(registrar, source, QStringLiteral("auto"));
    SipAccount account;
    account.m_strLineName = QStringLiteral("SIP bench");
    account.m_strRegistrar = registrar.address();
    account.m_strUser = QStringLiteral("kexora");
    account.m_strLocalAddress = QStringLiteral("127.0.0.1");
    account.m_nLocalPort = kx::test::freeLoopbackPort();
    account.m_bAcceptDirectCalls = true;
    CSipLine line(account, "kexora-secret");
    line.setAudioHandler([](const LineAudioFrame&) { return LineAudioFrame{}; });
    // Answered at the first ring, as the answering rules do with one ring.
    QObject::connect(&line, &CLineDevice::ringing, [&line](int ring) {
        if (ring == 1)
            (void)line.answer();
    });
    if (!line.open().ok())
        return Fail("the SIP line does not open");
    if (kx::WaitUntil([&] { return line.canDial() && baresip.logShows("200 OK"); }, 15s) !=
        kx::WaitResult::Satisfied)
        return Fail("the line or baresip did not register");

    CSender sender;
    std::vector<double> ours, theirs, ratios;
    for (int round = 0; round < rounds; ++round) {
        std::optional<double> lineMs, baresipMs;
        const auto callLine = [&] {
            lineMs = sender.call(QStringLiteral("kexora"), account.m_nLocalPort, round);
            (void)kx::WaitUntil([&] { return line.callState() == CLineDevice::CallState::Idle; },
                                10s);
        };
        const auto callBaresip = [&] {
            baresipMs = sender.call(QStringLiteral("caller"), baresip.port(), round);
        };
        // Alternated: the line first in one round, baresip first in the next.
        if (round % 2 == 0) {
            callLine();
            callBaresip();
        } else {
            callBaresip();
            callLine();
        }
        if (!lineMs || !baresipMs) {
            std::fprintf(stderr, "%s\n", baresip.log().toUtf8().constData());
            return Fail(!lineMs ? "the line did not answer" : "baresip did not answer");
        }
        ours.push_back(*lineMs);
        theirs.push_back(*baresipMs);
        ratios.push_back(*lineMs / *baresipMs);
    }
    const RoundFigures line_ = FiguresOf(ours);
    const RoundFigures bare = FiguresOf(theirs);
    const RoundFigures ratio = FiguresOf(ratios);
    std::printf("INVITE to 200 OK over 127.0.0.1, %d alternated rounds, min / median\n", rounds);
    std::printf("  SIP line, answered at the first ring: %.3f / %.3f ms\n", line_.min,
                line_.median);
    std::printf("  baresip, answermode=auto:             %.3f / %.3f ms\n", bare.min, bare.median);
    std::printf("  line / baresip:                       %.2f / %.2f times\n", ratio.min,
                ratio.median);
    std::printf("  load average (1 min): %.2f before, %.2f after\n", loadBefore, LoadAverage());
    return 0;
}
