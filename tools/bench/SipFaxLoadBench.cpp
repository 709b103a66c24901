// kexora-bench-sipfaxload: how often a fax carried as G.711 sound fails between two SIP lines
// when every core of the machine is busy, against the same fax on the machine as it is, in
// alternated runs.
//
// Each run is one call through the tests' registrar (kamailio) between two of the system's SIP
// lines on 127.0.0.1, both accounts taking fax as sound only, each end's fax terminal on the
// frames its line's clock hands it, as the media framework runs them. A loaded run keeps one
// process per core spinning for the call's length, children of the bench that do nothing else.
// A fax counts as through when both terminals end well and the pages arrive pel for pel; what
// ended a failed one is printed.
#include "platform/dsp/FaxTerminal.h"
#include "platform/line/sip/CSipLine.h"
#include "tests/platform/line/sip/SipPeers.h"
#include "tests/support/FaxPages.h"
#include "tools/bench/BenchCommandLine.h"
#include "tools/bench/ProcessorTime.h"
#include "tools/bench/RoundFigures.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const kDescription =
    R"(How many faxes carried as G.711 sound between two SIP lines through kamailio fail while
every core is busy with a loop of the bench's own, against the same fax with the machine as it is,
in alternated runs (the fax of that many pages each run).)";

using kx::dsp::FaxTerminal;

// One spinning child process per core while it lives.
class BusyProcesses
{
public:
    BusyProcesses()
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned n = 0; n < cores; ++n) {
            const pid_t child = ::fork();
            if (child == 0) {
                // A bench killed takes its loops with it.
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (child > 0)
                m_children.push_back(child);
        }
    }
    ~BusyProcesses()
    {
        for (const pid_t child : m_children)
            ::kill(child, SIGKILL);
        for (const pid_t child : m_children)
            ::waitpid(child, nullptr, 0);
    }
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;

private:
    std::vector<pid_t> m_children;
};

SipAccount audioAccount(const kx::test::CKamailio& registrar, const QString& user)
{
    SipAccount account;
    account.m_strLineName = "SIP " + user;
    account.m_strRegistrar = registrar.address();
    account.m_strUser = user;
    account.m_strLocalAddress = QStringLiteral("127.0.0.1");
    account.m_nLocalPort = kx::test::freeLoopbackPort();
    account.m_fax = SipFax::AudioOnly;
    return account;
}

CLineDevice::AudioHandler runs(FaxTerminal& fax)
{
    return [&fax](const LineAudioFrame& in) {
        LineAudioFrame out{};
        fax.process(in, out);
        return out;
    };
}

struct Outcome
{
    bool through = false;
    std::string why; // of a fax that did not go through
    double lineSeconds = 0;
};

Outcome oneFax(const kx::test::CKamailio& registrar, int pages)
{
    QTemporaryDir dir;
    const std::string sent = dir.filePath("sent.tif").toStdString();
    const std::string received = dir.filePath("received.tif").toStdString();
    if (!kx::test::writeFaxTiff(sent, pages, 300))
        return {false, "the pages could not be written"};
    auto sender = FaxTerminal::createSender({FaxTerminal::Role::Calling, "555 0100", ""}, sent, {});
    auto receiver =
        FaxTerminal::createReceiver({FaxTerminal::Role::Answering, "555 0199", ""}, received, {});
    if (!sender.ok() || !receiver.ok())
        return {false, "a terminal could not be made"};
    CSipLine calling(audioAccount(registrar, QStringLiteral("kexora")), "kexora-secret");
    CSipLine answering(audioAccount(registrar, QStringLiteral("second")), "second-secret");
    if (!calling.open().ok() || !answering.open().ok() ||
        !kx::test::waitFor([&] { return calling.canDial() && answering.canDial(); },
                           std::chrono::seconds(30)))
        return {false, "the lines did not register"};
    calling.setAudioHandler(runs(*sender.value()));
    answering.setAudioHandler(runs(*receiver.value()));
    QObject::connect(&answering, &CLineDevice::ringing, [&] { (void)answering.answer(); });
    const auto start = std::chrono::steady_clock::now();
    if (!calling.dial(QStringLiteral("second")).ok())
        return {false, "the call could not be dialled"};
    const bool ended = kx::test::waitFor(
        [&] { return sender.value()->finished() && receiver.value()->finished(); },
        std::chrono::seconds(300));
    Outcome outcome;
    outcome.lineSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    calling.hangup();
    (void)kx::test::waitFor([&] { return answering.callState() == CLineDevice::CallState::Idle; },
                            std::chrono::seconds(10));
    if (!ended) {
        outcome.why = "no end within 300 s";
    } else if (sender.value()->outcome() != FaxTerminal::Outcome::Done) {
        outcome.why = std::string("sender: ") + sender.value()->outcomeText();
    } else if (receiver.value()->outcome() != FaxTerminal::Outcome::Done) {
        outcome.why = std::string("receiver: ") + receiver.value()->outcomeText();
    } else if (!kx::test::samePages(sent, received)) {
        outcome.why = "the pages differ";
    } else {
        outcome.through = true;
    }
    return outcome;
}

struct Tally
{
    int runs = 0;
    int failed = 0;
    double rate() const { return runs ? 100.0 * failed / runs : 0; }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const auto values = ParseBenchCommandLine(application, kDescription,
                                              {{"runs", "faxes of each kind (default 50)", 50},
                                               {"pages", "pages of each fax (default 2)", 2}});
    kx::test::CKamailio registrar;
    Tally loaded, idle;
    int count = 0;
    const auto run = [&](bool underLoad) {
        std::optional<BusyProcesses> busy;
        if (underLoad)
            busy.emplace();
        const Outcome outcome = oneFax(registrar, values[1]);
        const double load = LoadAverage();
        busy.reset();
        Tally& tally = underLoad ? loaded : idle;
        ++tally.runs;
        if (!outcome.through)
            ++tally.failed;
        std::printf("run %d, %s: %s in %.0f s (load %.1f)%s%s\n", ++count,
                    underLoad ? "every core busy" : "as it is",
                    outcome.through ? "through" : "FAILED", outcome.lineSeconds, load,
                    outcome.through ? "" : ": ", outcome.why.c_str());
        std::fflush(stdout);
    };
    for (int pair = 0; pair < values[0]; ++pair)
        RunAlternated(
            pair, [&] { run(false); }, [&] { run(true); });
    std::printf("G.711 faxes failed: every core busy %d of %d (%.1f %%), as it is %d of %d "
                "(%.1f %%); %u cores\n",
                loaded.failed, loaded.runs, loaded.rate(), idle.failed, idle.runs, idle.rate(),
                std::max(1u, std::thread::hardware_concurrency()));
    return 0;
}
