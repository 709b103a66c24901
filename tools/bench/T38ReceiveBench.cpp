// kexora-bench-t38receive: the processor time of the kexora program receiving a fax over T.38 on
// its SIP line, measured from outside, against spandsp's receiving t38_terminal alone
// (BareT38Loop), per second of line time, in alternated rounds: one end against one end.
//
// The program runs as a user starts it (KexoraProgram), its line a SIP account of the tests'
// registrar (kamailio) answered by its answering machine at the first ring. The far end is a SIP
// line of the bench's own process through the same registrar, its fax terminal sending the
// letter as the media framework's fax stream does: it asks for the line's T.38 path once the
// call is up and sends on the front end the path makes. The program's processor time (every
// thread) counts from the dial until it has gone quiet with the fax filed; the line time is the
// call's, from the dial to its end. One first fax, not counted, makes the mailbox files.
// Every fax must arrive pel for pel and as T.38.
#include "platform/dsp/FaxFrontEnd.h"
#include "platform/dsp/FaxTerminal.h"
#include "platform/line/CLineFaxPath.h"
#include "platform/line/sip/CSipLine.h"
#include "tests/platform/line/sip/SipPeers.h"
#include "tests/support/FaxPages.h"
#include "tools/bench/BareT38Loop.h"
#include "tools/bench/BenchCommandLine.h"
#include "tools/bench/KexoraProgram.h"
#include "tools/bench/LetterPages.h"
#include "tools/bench/ProcessorTime.h"
#include "tools/bench/ProgramSipAccount.h"
#include "tools/bench/RoundFigures.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kx::dsp::FaxTerminal;

const char* const kDescription =
    R"(The kexora program's processor time receiving a fax over T.38 on its SIP line (through
kamailio, sent by a SIP line of the bench's own), measured from outside, against spandsp's
receiving t38_terminal alone fed in memory, per second of line time, in alternated rounds
(min / median of the rounds' ratios).)";

const char* const kAccount = "SIP bench";

struct ProgramRun
{
    double programSeconds = 0;
    double lineSeconds = 0;
};

// The far end: the letter sent as T.38 from a SIP line of the bench's own.
class CFaxSender
{
public:
    CFaxSender(const kx::test::CKamailio& registrar, const std::string& document)
        : m_line(account(registrar), "second-secret"), m_strDocument(document)
    {
        m_line.setAudioHandler([this](const LineAudioFrame& in) {
            LineAudioFrame out{};
            if (m_pTerminal)
                m_pTerminal->process(in, out);
            return out;
        });
        CLineFaxPath* path = m_line.faxPath();
        if (!path)
            return;
        QObject::connect(path, &CLineFaxPath::opened, &m_context, [this, path] {
            m_bT38 = true;
            auto made = FaxTerminal::createSender({FaxTerminal::Role::Calling, "555 0100", ""},
                                                  m_strDocument, {},
                                                  path->makeFrontEnd(FaxTerminal::Role::Calling));
            if (made.ok())
                m_pTerminal = std::move(made).value();
        });
        QObject::connect(path, &CLineFaxPath::refused, &m_context, [this] { m_bRefused = true; });
        QObject::connect(&m_line, &CLineDevice::connected, &m_context, [this, path] {
            m_bConnected = true;
            path->request();
        });
    }

    bool ready()
    {
        return m_line.open().ok() && kx::test::waitFor([&] { return m_line.canDial(); }, 30s);
    }
    bool dial() { return m_line.dial(QStringLiteral("kexora")).ok(); }
    // The fax ended, or will never start: the program hangs up once it has the last page, which
    // may be before the sender's engine has heard the end of its own last frame.
    bool ended() const
    {
        return m_bRefused || (m_pTerminal && m_pTerminal->finished()) || (m_bConnected && idle());
    }
    // It went as T.38 (the pages the program filed show whether all of it arrived).
    bool sentAsT38() const { return m_bT38 && m_pTerminal; }
    void hangup() { m_line.hangup(); }
    bool idle() const { return m_line.callState() == CLineDevice::CallState::Idle; }

private:
    static SipAccount account(const kx::test::CKamailio& registrar)
    {
        SipAccount account;
        account.m_strLineName = QStringLiteral("SIP second");
        account.m_strRegistrar = registrar.address();
        account.m_strUser = QStringLiteral("second");
        account.m_strLocalAddress = QStringLiteral("127.0.0.1");
        account.m_nLocalPort = kx::test::freeLoopbackPort();
        return account;
    }

    CSipLine m_line;
    std::string m_strDocument;
    std::unique_ptr<FaxTerminal> m_pTerminal;
    bool m_bT38 = false;
    bool m_bRefused = false;
    bool m_bConnected = false;
    QObject m_context;
};

// One fax to the running program, to its filing and the program's quiet after it; the file it
// stored the fax in must hold the pages sent, pel for pel.
std::optional<ProgramRun> Receive(const kx::test::CKamailio& registrar, KexoraProgram& program,
                                  const std::string& document)
{
    CFaxSender sender(registrar, document);
    if (!sender.ready()) {
        std::fprintf(stderr, "the bench's SIP line did not register\n");
        return std::nullopt;
    }
    const QStringList before = program.storedFaxes();
    const std::optional<double> cpuBefore = program.processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (!cpuBefore || !sender.dial())
        return std::nullopt;
    const bool ended = kx::test::waitFor([&] { return sender.ended(); }, 30min);
    const double lineSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sender.hangup();
    (void)kx::test::waitFor([&] { return sender.idle(); }, 10s);
    if (!ended || !sender.sentAsT38()) {
        std::fprintf(stderr, "the fax did not go as T.38 to its end\n");
        return std::nullopt;
    }
    QStringList added;
    const std::optional<double> cpuAfter = program.processorSecondsOnceQuiet([&] {
        added = program.storedFaxes();
        added.removeIf([&](const QString& path) { return before.contains(path); });
        return !added.isEmpty();
    });
    if (!cpuAfter) {
        std::fprintf(stderr, "the program filed no fax, or did not go quiet\n");
        return std::nullopt;
    }
    if (added.size() != 1 || !kx::test::samePages(document, added.front().toStdString())) {
        std::fprintf(stderr, "the fax the program filed is not the one sent (%s)\n",
                     qPrintable(added.join(QStringLiteral(", "))));
        return std::nullopt;
    }
    return ProgramRun{*cpuAfter - *cpuBefore, lineSeconds};
}

int Fail(const char* what, const KexoraProgram& program)
{
    std::fprintf(stderr, "kexora-bench-t38receive: %s (%s)\n", what, qPrintable(program.logPath()));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const auto values = ParseBenchCommandLine(
        application, kDescription,
        {{"pages", "pages of the letter (default 20)", 20},
         {"rounds", "rounds (default 3)", 3},
         {"rows", "rows an inch: 98 standard, 196 fine (default 196)", kLetterRowsFine}});
    QTemporaryDir dir;
    const std::string document = dir.filePath("letter.tif").toStdString();
    const std::string first = dir.filePath("first.tif").toStdString();
    const kx::FaxResolution resolution = LetterResolution(values[2]);
    if (!kx::test::writeLetterPages(QString::fromStdString(document), values[0], resolution) ||
        !kx::test::writeLetterPages(QString::fromStdString(first), 1))
        return 1;

    kx::test::CKamailio registrar;
    QTemporaryDir root;
    KexoraProgram program(root);
    if (!program.makeData() || !SetUpProgramSipAccount(program, registrar.address(), kAccount) ||
        !program.start())
        return Fail("kexora does not start", program);
    const QByteArray registered = QByteArray(kAccount) + ": registered";
    if (!kx::test::waitFor([&] { return program.log().contains(registered); }, 30s))
        return Fail("kexora did not register", program);
    // One first fax, not counted, makes the mailbox files.
    if (!Receive(registrar, program, first))
        return Fail("the first fax did not go through", program);

    const std::string bareInto = dir.filePath("bare.tif").toStdString();
    std::vector<double> ratios;
    for (int round = 0; round < values[1]; ++round) {
        std::optional<T38ReceiverRun> bare;
        std::optional<ProgramRun> run;
        RunAlternated(
            round, [&] { bare = RunBareT38Receiver(document, bareInto); },
            [&] { run = Receive(registrar, program, document); });
        if (!bare || !run)
            return Fail("a fax did not go through", program);
        const double ratio =
            (run->programSeconds / run->lineSeconds) / (bare->receiverSeconds / bare->lineSeconds);
        ratios.push_back(ratio);
        std::printf("round %d: line %.0f s / %.0f s, receiver %.3f s / %.4f s of processor "
                    "(kexora / bare), %.1f ms / %.2f ms per second of line time, %.1fx\n",
                    round + 1, run->lineSeconds, bare->lineSeconds, run->programSeconds,
                    bare->receiverSeconds, 1000 * run->programSeconds / run->lineSeconds,
                    1000 * bare->receiverSeconds / bare->lineSeconds, ratio);
        std::fflush(stdout);
    }
    const RoundFigures figures = FiguresOf(ratios);
    std::printf("kexora receiving %d pages (%s) over T.38 against spandsp's receiving "
                "t38_terminal, per second of line time: min %.1fx, median %.1fx (load %.1f)\n",
                values[0], LetterResolutionName(resolution), figures.min, figures.median,
                LoadAverage());
    return 0;
}
