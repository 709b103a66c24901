// The kexora program's start-up against the least a Qt Widgets program does to show one window
// (kexora-bench-startup-window), as a user meets both on an X server: the time from the exec of
// the program to the server's first MapNotify of its main window (the phone panel, the bare
// window). The X server is the bench's own (Xvfb -displayfd) with no window manager, so nothing
// stands between a map request and its notice. The bench watches the server from outside on an
// xcb connection of its own: it blocks on that connection and on the program's pidfd, and takes
// the time when the notice arrives, so there is no polling interval to lag by.
//
// A round starts three programs, each alone and ended (SIGTERM) once its window is mapped, in an
// order that alternates from round to round: the bare window; kexora on warm data (one data and
// configuration directory, made by an uncounted first start and used by every round); and
// kexora's first run (fresh data and configuration each round). Every program shares one home,
// so caches of the desktop's (fontconfig's, say) are as warm for one as for the other. The
// figures are ratios within a round (kexora warm / bare window, first run / warm), so what a
// shared machine's load does to one start it mostly does to its pair; the summary gives each
// ratio's minimum and median over the rounds.
//
// Usage:
//   kexora-bench-startup [rounds]          the times on Xvfb (11 rounds unless told)
//   kexora-bench-startup --instructions DIR [rounds]
//       the same starts under callgrind: the instructions from the first one of the process (the
//       dynamic linker's included) to the program's map request for its main window. Callgrind
//       writes a part at each map request (--dump-before=xcb_map_window); the parts up to the
//       main window's are summed and stay in DIR for callgrind_annotate.
//   kexora-bench-startup --idle SECONDS
//       one start of each on warm data; once its window is mapped and a second has passed, its
//       resident memory, and over the idle period its processor time and wake-ups (context
//       switches) per second.
//   kexora-bench-startup --flushes
//       a first run and a warm start under strace: the disk flushes (fsync, fdatasync, a
//       sync_file_range that waits) the program makes before its main window is mapped, in all,
//       with the time spent in them, and by file (the start's directories written as FIRST/ or
//       WARM/); a writeback only started (sync_file_range without a wait) is counted apart.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// How long a start may take before the bench gives up on it; callgrind makes a start some fifty
// times slower.
constexpr std::chrono::seconds kStartDeadline{60};
constexpr std::chrono::seconds kInstructionsDeadline{600};
constexpr std::chrono::seconds kExitDeadline{60};

// The windows the bench waits for: the phone panel's title and the baseline's.
constexpr const char* kPanelTitle = "Marbek Kexora";
constexpr const char* kBareTitle = "Bare window";

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "kexora-bench-startup: %s\n", what.c_str());
    std::exit(2);
}

// A program of the bench's, started with posix_spawn; its pidfd tells when it ends.
class Child
{
public:
    Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const std::string& logPath)
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (!env.contains(text.substr(0, text.find('='))))
                environment.push_back(text);
        }
        for (const auto& [name, value] : env)
            environment.push_back(name + '=' + value);
        std::vector<char*> args, envp;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int error =
            posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            fail("cannot start " + argv[0]);
        m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
        if (m_pidfd < 0)
            fail("no pidfd for " + argv[0]);
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    int pidfd() const { return m_pidfd; }

    // SIGTERM, and SIGKILL after the deadline; reaps the process.
    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        pollfd ended{m_pidfd, POLLIN, 0};
        if (::poll(&ended, 1, static_cast<int>(kExitDeadline.count() * 1000)) <= 0) {
            std::fprintf(stderr, "kexora-bench-startup: pid %d did not end; killed\n", m_pid);
            ::kill(m_pid, SIGKILL);
        }
        ::waitpid(m_pid, nullptr, 0);
        ::close(m_pidfd);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_pidfd = -1;
};

// An X server of the bench's own, on the display it picks itself.
class XServer
{
public:
    explicit XServer(const std::string& logPath)
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            fail("no pipe");
        m_child = std::make_unique<Child>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen",
                                     "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
            std::map<std::string, std::string>{}, logPath);
        ::close(pipeFds[1]);
        std::string number;
        char c = 0;
        while (::read(pipeFds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(pipeFds[0]);
        if (number.empty())
            fail("Xvfb named no display (see " + logPath + ")");
        m_display = ':' + number;
    }

    const std::string& display() const { return m_display; }

private:
    std::unique_ptr<Child> m_child;
    std::string m_display;
};

// A map of a top-level window, as the server reported it.
struct Mapped
{
    Clock::time_point when;
    // The top-level windows the program mapped up to this one, this one included.
    int nOrdinal = 0;
};

// Watches the server's top-level windows (SubstructureNotify on the root window).
class MapWatcher
{
public:
    explicit MapWatcher(const std::string& display)
    {
        m_pConnection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_pConnection))
            fail("cannot reach the X server " + display);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_pConnection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_pConnection, m_root, XCB_CW_EVENT_MASK, &mask);
        forgetEarlier();
    }
    ~MapWatcher() { xcb_disconnect(m_pConnection); }
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    // Drops the notices of windows mapped before: after the round trip every notice the server
    // sent so far has arrived.
    void forgetEarlier()
    {
        sync();
        while (xcb_generic_event_t* pEvent = xcb_poll_for_event(m_pConnection))
            std::free(pEvent);
    }

    // Waits for the map of a top-level window with the given title; nothing when the program
    // ended or the deadline passed first.
    std::optional<Mapped> waitFor(const std::string& title, const Child& program,
                                  Clock::time_point deadline)
    {
        int nMapped = 0;
        bool bEnded = false;
        for (;;) {
            while (xcb_generic_event_t* pEvent = xcb_poll_for_event(m_pConnection)) {
                // The time is taken before anything else is asked of the server.
                const Clock::time_point when = Clock::now();
                std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(pEvent,
                                                                                 &std::free);
                if ((pEvent->response_type & 0x7f) != XCB_MAP_NOTIFY)
                    continue;
                const auto* pMap = reinterpret_cast<const xcb_map_notify_event_t*>(pEvent);
                ++nMapped;
                if (!pMap->override_redirect && titleOf(pMap->window) == title)
                    return Mapped{when, nMapped};
            }
            if (xcb_connection_has_error(m_pConnection))
                fail("lost the X server");
            if (bEnded)
                return std::nullopt;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd fds[2] = {{xcb_get_file_descriptor(m_pConnection), POLLIN, 0},
                             {program.pidfd(), POLLIN, 0}};
            if (::poll(fds, 2, static_cast<int>(left.count())) < 0)
                fail("poll");
            // A program that ended gets one more look at what the server sent before.
            if (fds[1].revents != 0) {
                sync();
                bEnded = true;
            }
        }
    }

private:
    // A round trip: every event the server sent before it is then in the queue.
    void sync()
    {
        std::free(
            xcb_get_input_focus_reply(m_pConnection, xcb_get_input_focus(m_pConnection), nullptr));
    }

    std::string titleOf(xcb_window_t window)
    {
        xcb_get_property_reply_t* pReply =
            xcb_get_property_reply(m_pConnection,
                                   xcb_get_property(m_pConnection, 0, window, XCB_ATOM_WM_NAME,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                   nullptr);
        if (!pReply)
            return {};
        const std::string title(static_cast<const char*>(xcb_get_property_value(pReply)),
                                static_cast<size_t>(xcb_get_property_value_length(pReply)));
        std::free(pReply);
        return title;
    }

    xcb_connection_t* m_pConnection = nullptr;
    xcb_window_t m_root = 0;
};

// One of the programs a round starts.
enum class Program
{
    BareWindow,
    // The bare window after a splash drawn with a line of text and under the busy cursor: the
    // least a program does that shows what kexora's start shows before its panel.
    SplashWindow,
    KexoraWarm,
    KexoraFirstRun,
};

const char* nameOf(Program program)
{
    switch (program) {
    case Program::BareWindow:
        return "bare-window";
    case Program::SplashWindow:
        return "splash-window";
    case Program::KexoraWarm:
        return "kexora-warm";
    case Program::KexoraFirstRun:
        return "kexora-first-run";
    }
    return "";
}

// The baselines are one program, kexora-bench-startup-window, with or without its splash.
bool isBaseline(Program program)
{
    return program == Program::BareWindow || program == Program::SplashWindow;
}

class Bench
{
public:
    Bench() : m_server(m_dir.filePath("xvfb.log").toStdString()), m_watcher(m_server.display())
    {
        if (!m_dir.isValid())
            fail("no scratch directory");
        for (const char* sub : {"home", "run", "warm"})
            QDir().mkpath(m_dir.filePath(sub));
        QFile::setPermissions(m_dir.filePath("run"), QFileDevice::ReadOwner |
                                                         QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner);
    }

    // The uncounted starts: kexora's first one makes the warm data; one of each warms the disk
    // cache and the desktop's caches in the shared home.
    void prepare()
    {
        for (const Program program : {Program::KexoraWarm, Program::KexoraWarm, Program::BareWindow,
                                      Program::SplashWindow}) {
            Child child(command(program, {}), environment(program), log(program));
            waitForWindow(program, child, kStartDeadline);
        }
    }

    // One start to its window mapped, in milliseconds.
    double time(Program program)
    {
        m_watcher.forgetEarlier();
        const Clock::time_point start = Clock::now();
        Child child(command(program, {}), environment(program), log(program));
        return std::chrono::duration<double, std::milli>(
                   waitForWindow(program, child, kStartDeadline).when - start)
            .count();
    }

    // One start under callgrind: the instructions to the map request of its window.
    double instructions(Program program, const QString& outDir, int nRound)
    {
        const QString base = QStringLiteral("%1/%2-%3").arg(outDir, nameOf(program)).arg(nRound);
        const std::vector<std::string> valgrind = {
            "valgrind", "--tool=callgrind", "--dump-before=xcb_map_window", "--dump-instr=no",
            "--callgrind-out-file=" + base.toStdString()};
        m_watcher.forgetEarlier();
        Child child(command(program, valgrind), environment(program), log(program));
        const Mapped mapped = waitForWindow(program, child, kInstructionsDeadline);
        child.stop();
        double total = 0;
        QStringList parts;
        for (int nPart = 1; nPart <= mapped.nOrdinal; ++nPart) {
            const QString path = QStringLiteral("%1.%2").arg(base).arg(nPart);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                fail("no callgrind part " + path.toStdString() +
                     " (a native child window mapped before the main one?)");
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (line.startsWith("totals:"))
                    total += line.mid(7).trimmed().toDouble();
            }
            parts << QFileInfo(path).fileName();
        }
        std::printf("  %s: %.1f M instructions (%s)\n", nameOf(program), total / 1e6,
                    qPrintable(parts.join(QStringLiteral(" + "))));
        return total;
    }

    // One start on warm data left idle.
    void idle(Program program, int nSeconds)
    {
        m_watcher.forgetEarlier();
        Child child(command(program, {}), environment(program), log(program));
        waitForWindow(program, child, kStartDeadline);
        waitOrEnd(child, 1000); // start-up's after-work: the first timers, the line
        const long rssKb = statusField(child.pid(), "VmRSS:");
        const long switchesBefore = switches(child.pid());
        const double cpuBefore = cpuSeconds(child.pid());
        waitOrEnd(child, nSeconds * 1000);
        const double cpu = (cpuSeconds(child.pid()) - cpuBefore) * 100.0 / nSeconds;
        const double wakeups =
            static_cast<double>(switches(child.pid()) - switchesBefore) / nSeconds;
        std::printf("  %s: %ld kB resident, %.3f%% of one core, %.1f wake-ups/s\n", nameOf(program),
                    rssKb, cpu, wakeups);
    }

    // One start under strace: the flushes it made before its window was mapped. A first run
    // meets a runtime directory of its own, as at a user's first start in a session.
    void flushes(Program program)
    {
        const QString trace = m_dir.filePath(QStringLiteral("%1.flushes").arg(nameOf(program)));
        const std::vector<std::string> strace = {"strace", "-f",
                                                 "-qq",    "-y",
                                                 "-ttt",   "-T",
                                                 "-e",     "trace=fsync,fdatasync,sync_file_range",
                                                 "-o",     trace.toStdString()};
        std::map<std::string, std::string> env = environment(program);
        const QString data = QFileInfo(QString::fromStdString(env.at("KEXORA_DATA_DIR"))).path();
        QString run = m_dir.filePath("run");
        if (program == Program::KexoraFirstRun) {
            run = data + "/run";
            QDir().mkpath(run);
            QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
            env["XDG_RUNTIME_DIR"] = run.toStdString();
        }
        m_watcher.forgetEarlier();
        Child child(command(program, strace), env, log(program));
        waitForWindow(program, child, kStartDeadline);
        // strace stamps each call with the wall clock; what comes after the map does not count.
        const double mapped =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        // The program is strace's child: it is told to end, and strace ends with it.
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(child.pid()));
        if (children.open(QIODevice::ReadOnly))
            for (const QByteArray& pid : children.readAll().split(' '))
                if (pid.toInt() > 0)
                    ::kill(pid.toInt(), SIGTERM);
        child.stop();
        QFile file(trace);
        if (!file.open(QIODevice::ReadOnly))
            fail("strace wrote nothing (is it installed?)");
        const QString tag = program == Program::KexoraFirstRun ? "FIRST" : "WARM";
        std::map<QString, int> byFile;
        int nTotal = 0, nStarted = 0;
        double waited = 0;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // "PID SECONDS.MICROS fdatasync(FD</path>) = 0 <SECONDS>"
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 3 || fields[1].toDouble() > mapped || fields[2].contains("resumed"))
                continue;
            // A writeback only started (sync_file_range without a wait) is no wait on the disk.
            if (fields[2].startsWith("sync_file_range") && !line.contains("WAIT_")) {
                ++nStarted;
                continue;
            }
            if (const qsizetype lt = line.lastIndexOf('<'), gt = line.lastIndexOf('>');
                lt >= 0 && gt == line.size() - 1)
                waited += line.mid(lt + 1, gt - lt - 1).toDouble();
            const int open = line.indexOf('<'), close = line.indexOf('>', open);
            QString path = open < 0 || close < 0
                               ? QStringLiteral("?")
                               : QString::fromUtf8(line.mid(open + 1, close - open - 1));
            path.replace(run, QStringLiteral("RUN")).replace(data, tag);
            ++byFile[path];
            ++nTotal;
        }
        std::printf(
            "  %s: %d flushes before the window was mapped, %.1f ms in them (under strace); "
            "%d writebacks started\n",
            nameOf(program), nTotal, waited * 1000, nStarted);
        std::vector<std::pair<int, QString>> sorted;
        for (const auto& [path, count] : byFile)
            sorted.emplace_back(count, path);
        std::sort(sorted.rbegin(), sorted.rend());
        for (const auto& [count, path] : sorted)
            std::printf("    %4d  %s\n", count, qPrintable(path));
    }

private:
    std::vector<std::string> command(Program program, std::vector<std::string> prefix) const
    {
        prefix.push_back(isBaseline(program) ? KEXORA_BENCH_WINDOW_PROGRAM : KEXORA_PROGRAM);
        if (program == Program::SplashWindow)
            prefix.push_back("--splash");
        return prefix;
    }

    std::map<std::string, std::string> environment(Program program)
    {
        const QString home = m_dir.filePath("home");
        std::map<std::string, std::string> env = {
            {"DISPLAY", m_server.display()},
            {"QT_QPA_PLATFORM", "xcb"},
            {"HOME", home.toStdString()},
            {"XDG_CONFIG_HOME", (home + "/.config").toStdString()},
            {"XDG_DATA_HOME", (home + "/.local/share").toStdString()},
            {"XDG_CACHE_HOME", (home + "/.cache").toStdString()},
            {"XDG_RUNTIME_DIR", m_dir.filePath("run").toStdString()},
        };
        QString data = m_dir.filePath("warm");
        if (program == Program::KexoraFirstRun) {
            data = m_dir.filePath(QStringLiteral("first-%1").arg(++m_nFirstRuns));
            QDir().mkpath(data);
        }
        env["KEXORA_DATA_DIR"] = (data + "/data").toStdString();
        env["KEXORA_CONFIG_DIR"] = (data + "/config").toStdString();
        return env;
    }

    std::string log(Program program) const
    {
        return m_dir.filePath(QStringLiteral("%1.log").arg(nameOf(program))).toStdString();
    }

    Mapped waitForWindow(Program program, const Child& child, std::chrono::seconds deadline)
    {
        const auto mapped = m_watcher.waitFor(isBaseline(program) ? kBareTitle : kPanelTitle, child,
                                              Clock::now() + deadline);
        if (!mapped) {
            QFile file(QString::fromStdString(log(program)));
            file.open(QIODevice::ReadOnly);
            fail(std::string(nameOf(program)) + " showed no window; its output:\n" +
                 file.readAll().right(4000).toStdString());
        }
        return *mapped;
    }

    static void waitOrEnd(const Child& child, int nMs)
    {
        pollfd ended{child.pidfd(), POLLIN, 0};
        ::poll(&ended, 1, nMs);
    }

    static long statusField(pid_t pid, const char* pszField)
    {
        QFile file(QStringLiteral("/proc/%1/status").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts[0] == pszField)
                return parts[1].toLong();
        }
        return 0;
    }

    static long switches(pid_t pid)
    {
        return statusField(pid, "voluntary_ctxt_switches:") +
               statusField(pid, "nonvoluntary_ctxt_switches:");
    }

    // User plus system time, in seconds.
    static double cpuSeconds(pid_t pid)
    {
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = file.readAll();
        // The fields after the command name, which is in parentheses and may hold spaces.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return 0;
        return static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong()) /
               static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

    QTemporaryDir m_dir;
    XServer m_server;
    MapWatcher m_watcher;
    int m_nFirstRuns = 0;
};

struct Spread
{
    double min = 0;
    double median = 0;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return {values.front(),
            values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2};
}

// The programs of a round, forward in even rounds and backward in odd ones.
std::vector<Program> roundOrder(int nRound)
{
    std::vector<Program> order = {Program::BareWindow, Program::SplashWindow, Program::KexoraWarm,
                                  Program::KexoraFirstRun};
    if (nRound % 2 == 1)
        std::reverse(order.begin(), order.end());
    return order;
}

void printRatios(const char* pszUnit, const std::map<Program, std::vector<double>>& values)
{
    const auto& bare = values.at(Program::BareWindow);
    const auto& splash = values.at(Program::SplashWindow);
    const auto& warm = values.at(Program::KexoraWarm);
    const auto& first = values.at(Program::KexoraFirstRun);
    std::vector<double> warmRatio, warmSplashRatio, firstRatio, firstBareRatio;
    for (size_t i = 0; i < bare.size(); ++i) {
        warmRatio.push_back(warm[i] / bare[i]);
        warmSplashRatio.push_back(warm[i] / splash[i]);
        firstRatio.push_back(first[i] / warm[i]);
        firstBareRatio.push_back(first[i] / bare[i]);
    }
    std::printf("over %zu rounds, min / median:\n", bare.size());
    for (const auto& [program, series] : values) {
        const Spread s = spread(series);
        std::printf("  %-17s %8.1f / %8.1f %s\n", nameOf(program), s.min, s.median, pszUnit);
    }
    const Spread w = spread(warmRatio), ws = spread(warmSplashRatio), f = spread(firstRatio),
                 fb = spread(firstBareRatio);
    std::printf("  kexora warm / bare window:      %.2f / %.2f (goal 1.5)\n", w.min, w.median);
    std::printf("  kexora warm / splash window:    %.2f / %.2f (both draw a splash, busy cursor)\n",
                ws.min, ws.median);
    std::printf("  kexora first run / warm:        %.2f / %.2f (goal 1.5)\n", f.min, f.median);
    std::printf("  kexora first run / bare window: %.2f / %.2f\n", fb.min, fb.median);
}

int runTimes(Bench& bench, int nRounds)
{
    bench.prepare();
    std::map<Program, std::vector<double>> ms;
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        for (const Program program : roundOrder(nRound))
            ms[program].push_back(bench.time(program));
        std::printf("round %d: bare window %.0f ms, splash window %.0f ms, kexora warm %.0f ms "
                    "(%.2f), first run %.0f ms (%.2f of warm)\n",
                    nRound + 1, ms[Program::BareWindow].back(), ms[Program::SplashWindow].back(),
                    ms[Program::KexoraWarm].back(),
                    ms[Program::KexoraWarm].back() / ms[Program::BareWindow].back(),
                    ms[Program::KexoraFirstRun].back(),
                    ms[Program::KexoraFirstRun].back() / ms[Program::KexoraWarm].back());
        std::fflush(stdout);
    }
    printRatios("ms to the window's MapNotify", ms);
    return 0;
}

int runInstructions(Bench& bench, const QString& outDir, int nRounds)
{
    QDir().mkpath(outDir);
    bench.prepare();
    std::map<Program, std::vector<double>> counts;
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        std::printf("round %d:\n", nRound + 1);
        for (const Program program : roundOrder(nRound))
            counts[program].push_back(bench.instructions(program, outDir, nRound + 1) / 1e6);
        std::fflush(stdout);
    }
    printRatios("M instructions to the window's map request", counts);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    Bench bench;
    if (!args.isEmpty() && args[0] == QLatin1String("--instructions")) {
        if (args.size() < 2)
            fail("--instructions needs the directory for callgrind's files");
        return runInstructions(bench, QDir(args[1]).absolutePath(),
                               args.size() > 2 ? std::max(1, args[2].toInt()) : 1);
    }
    if (!args.isEmpty() && args[0] == QLatin1String("--idle")) {
        const int nSeconds = args.size() > 1 ? std::max(1, args[1].toInt()) : 60;
        bench.prepare();
        std::printf("idle for %d s after the window is mapped:\n", nSeconds);
        bench.idle(Program::KexoraWarm, nSeconds);
        bench.idle(Program::BareWindow, nSeconds);
        return 0;
    }
    if (!args.isEmpty() && args[0] == QLatin1String("--flushes")) {
        bench.prepare();
        std::printf("disk flushes to the window's MapNotify:\n");
        bench.flushes(Program::KexoraFirstRun);
        bench.flushes(Program::KexoraWarm);
        return 0;
    }
    return runTimes(bench, !args.isEmpty() ? std::max(1, args[0].toInt()) : 11);
}
