// kexora-bench-sipsetup: how long a call's set-up takes, from the INVITE to its 200 OK, when the
// kexora program answers it on its SIP line at the first ring, against baresip answering the same
// INVITE itself (answermode=auto), in alternated rounds. Both are registered with the tests'
// kamailio, as a user's telephones are with their provider's registrar; a small sender of the
// bench's own puts the same INVITE to the registrar for the one or the other, times the 200 OK as
// it comes back through it, then acknowledges the call and ends it with a BYE along the route the
// registrar recorded. The program runs as a user starts it (KexoraProgram), its line the SIP
// account set up as its Options store one, its answering machine answering at the first ring.
#include "platform/win/Wait.h"
#include "tests/platform/line/sip/SipPeers.h"
#include "tools/bench/BenchCommandLine.h"
#include "tools/bench/KexoraProgram.h"
#include "tools/bench/ProcessorTime.h"
#include "tools/bench/ProgramSipAccount.h"
#include "tools/bench/RoundFigures.h"
#include "tools/bench/ToneFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <cstdio>
#include <optional>

namespace {

using namespace std::chrono_literals;

const char* const kDescription =
    R"(A SIP call's set-up through the registrar (kamailio): INVITE to 200 OK, the kexora
program answering at the first ring against baresip answering the same INVITE itself, over
127.0.0.1 in alternated rounds (min / median).)";

// The program's account, as its Options store it, and its user at the registrar.
const char* const kAccount = "SIP bench";

// The header line of a SIP message that starts with name ("To:", "Contact:").
QString headerOf(const QString& message, const QString& name)
{
    for (const QString& line : message.split(QStringLiteral("\r\n")))
        if (line.startsWith(name, Qt::CaseInsensitive))
            return line;
    return {};
}

// The Route headers of an in-dialog request from the Record-Route of the answer, last first.
QString routeOf(const QString& answer)
{
    QStringList routes;
    for (const QString& line : answer.split(QStringLiteral("\r\n")))
        if (line.startsWith(QStringLiteral("Record-Route:"), Qt::CaseInsensitive))
            routes.prepend(QStringLiteral("Route:") + line.mid(13) + QStringLiteral("\r\n"));
    return routes.join(QString());
}

// One call from the bench's own socket through the registrar: INVITE, ACK of its 200 OK, BYE.
class CSender
{
public:
    explicit CSender(quint16 registrarPort) : m_nRegistrar(registrarPort)
    {
        m_socket.bind(QHostAddress::LocalHost, 0);
    }

    // The time from the INVITE sent to its 200 OK received, in ms; nullopt when none came.
    std::optional<double> call(const QString& user, int round)
    {
        const QString callId = QStringLiteral("bench-%1-%2").arg(user).arg(++m_nCalls);
        const QString sdp = QStringLiteral("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\n"
                                           "c=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                                           "m=audio %1 RTP/AVP 0 8 101\r\na=rtpmap:0 PCMU/8000\r\n"
                                           "a=rtpmap:8 PCMA/8000\r\n"
                                           "a=rtpmap:101 telephone-event/8000\r\n")
                                .arg(30000 + 2 * (round % 1000));
        const QString target = QStringLiteral("sip:%1@127.0.0.1:%2").arg(user).arg(m_nRegistrar);
        const QString from =
            QStringLiteral("From: \"Bench\" <sip:bench@127.0.0.1>;tag=%1").arg(callId);
        const QString invite = request(QStringLiteral("INVITE"), target, callId, from,
                                       QStringLiteral("To: <%1>").arg(target), 1, {}, sdp);
        QElapsedTimer timer;
        timer.start();
        send(invite);
        const QString ok = awaitFinal(QStringLiteral("INVITE"), callId);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!ok.startsWith(QStringLiteral("SIP/2.0 200"))) {
            m_strLastAnswer = ok;
            return std::nullopt;
        }
        const QString contact = headerOf(ok, QStringLiteral("Contact:"));
        const QRegularExpressionMatch uri =
            QRegularExpression(QStringLiteral("<([^>]+)>")).match(contact);
        const QString remote = uri.hasMatch() ? uri.captured(1) : target;
        const QString to = headerOf(ok, QStringLiteral("To:"));
        const QString route = routeOf(ok);
        send(request(QStringLiteral("ACK"), remote, callId, from, to, 1, route, {}));
        send(request(QStringLiteral("BYE"), remote, callId, from, to, 2, route, {}));
        if (!awaitFinal(QStringLiteral("BYE"), callId).startsWith(QStringLiteral("SIP/2.0 200")))
            return std::nullopt;
        return ms;
    }

    // The final answer of the last INVITE that was not taken.
    QString lastAnswer() const { return m_strLastAnswer; }

private:
    // Every request goes to the registrar: the first as it routes it, the others by their Route.
    void send(const QString& message)
    {
        m_socket.writeDatagram(message.toUtf8(), QHostAddress::LocalHost, m_nRegistrar);
    }

    QString request(const QString& method, const QString& uri, const QString& callId,
                    const QString& from, const QString& to, int cseq, const QString& route,
                    const QString& body)
    {
        ++m_nBranch;
        return QStringLiteral("%1 %2 SIP/2.0\r\n"
                              "Via: SIP/2.0/UDP 127.0.0.1:%3;rport;branch=z9hG4bK%4x%5\r\n"
                              "Max-Forwards: 70\r\n%6\r\n%7\r\n%8"
                              "Call-ID: %4\r\nCSeq: %9 %1\r\n"
                              "Contact: <sip:bench@127.0.0.1:%3>\r\n"
                              "%10Content-Length: %11\r\n\r\n%12")
            .arg(method, uri)
            .arg(m_socket.localPort())
            .arg(callId)
            .arg(m_nBranch)
            .arg(from, to, route)
            .arg(cseq)
            .arg(body.isEmpty() ? QString() : QStringLiteral("Content-Type: application/sdp\r\n"))
            .arg(body.size())
            .arg(body);
    }

    // The first final answer (200 and up) to the method in the call; empty when none came in
    // time. The registrar repeats a refusal the sender does not acknowledge: one of an earlier
    // call that comes again is not this call's answer.
    QString awaitFinal(const QString& method, const QString& callId)
    {
        QString final;
        (void)kx::WaitUntil(
            [&] {
                while (m_socket.hasPendingDatagrams()) {
                    const QString reply = QString::fromUtf8(m_socket.receiveDatagram().data());
                    if (reply.startsWith(QStringLiteral("SIP/2.0 ")) &&
                        reply.mid(8, 3).toInt() >= 200 &&
                        headerOf(reply, QStringLiteral("CSeq:")).endsWith(method) &&
                        headerOf(reply, QStringLiteral("Call-ID:")).mid(8).trimmed() == callId)
                        final = reply;
                }
                return !final.isEmpty();
            },
            10s);
        return final;
    }

    quint16 m_nRegistrar;
    QUdpSocket m_socket;
    int m_nBranch = 0;
    int m_nCalls = 0;
    QString m_strLastAnswer;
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
    QTemporaryDir root;
    KexoraProgram program(root);
    if (!program.makeData() || !SetUpProgramSipAccount(program, registrar.address(), kAccount) ||
        !program.start())
        return Fail("kexora does not start");
    const QByteArray registered = QByteArray(kAccount) + ": registered";
    if (kx::WaitUntil(
            [&] { return program.log().contains(registered) && baresip.logShows("200 OK"); },
            30s) != kx::WaitResult::Satisfied) {
        std::fprintf(stderr, "%s\n", program.log().constData());
        return Fail("kexora or baresip did not register");
    }

    CSender sender(registrar.port());
    std::vector<double> ours, theirs, ratios;
    int busy = 0;
    for (int round = 0; round < rounds; ++round) {
        std::optional<double> programMs, baresipMs;
        // After a call the program is left to finish with it (quiet: under a millisecond of
        // processor time in half a second); an INVITE that still finds it busy (486) is sent
        // again, and the one that finds it idle counts.
        const auto callProgram = [&] {
            std::optional<double> last = program.processorSeconds();
            for (int wait = 0; wait < 60 && last; ++wait) {
                (void)kx::WaitUntil([] { return false; }, 500ms);
                const std::optional<double> now = program.processorSeconds();
                const bool quiet = now && *now - *last < 0.001;
                last = now;
                if (quiet)
                    break;
            }
            for (int attempt = 0; attempt < 50; ++attempt) {
                programMs = sender.call(QStringLiteral("kexora"), round);
                if (programMs || !sender.lastAnswer().startsWith(QStringLiteral("SIP/2.0 486")))
                    return;
                ++busy;
                (void)kx::WaitUntil([] { return false; }, 200ms);
            }
        };
        const auto callBaresip = [&] { baresipMs = sender.call(QStringLiteral("caller"), round); };
        // Alternated: the program first in one round, baresip first in the next.
        if (round % 2 == 0) {
            callProgram();
            callBaresip();
        } else {
            callBaresip();
            callProgram();
        }
        if (!programMs || !baresipMs) {
            QFile errors(program.environment().value("KEXORA_DATA_DIR") + "/KEXORA.ERR");
            std::fprintf(stderr, "%s\n%s\n%s\n", qPrintable(sender.lastAnswer()),
                         !programMs ? program.log().right(4000).constData()
                                    : baresip.log().toUtf8().constData(),
                         errors.open(QIODevice::ReadOnly) ? errors.readAll().right(4000).constData()
                                                          : "");
            return Fail(!programMs ? "kexora did not answer" : "baresip did not answer");
        }
        ours.push_back(*programMs);
        theirs.push_back(*baresipMs);
        ratios.push_back(*programMs / *baresipMs);
    }
    const RoundFigures line_ = FiguresOf(ours);
    const RoundFigures bare = FiguresOf(theirs);
    const RoundFigures ratio = FiguresOf(ratios);
    std::printf("INVITE to 200 OK through kamailio over 127.0.0.1, %d alternated rounds, "
                "min / median\n",
                rounds);
    std::printf("  kexora, answering at the first ring: %.3f / %.3f ms\n", line_.min, line_.median);
    std::printf("  baresip, answermode=auto:            %.3f / %.3f ms\n", bare.min, bare.median);
    std::printf("  kexora / baresip (goal 1.0):         %.2f / %.2f times\n", ratio.min,
                ratio.median);
    std::printf("  INVITEs kexora refused as busy after a call, not counted: %d\n", busy);
    std::printf("  load average (1 min): %.2f before, %.2f after\n", loadBefore, LoadAverage());
    return 0;
}
