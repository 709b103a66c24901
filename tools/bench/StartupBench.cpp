// The kexora program's start-up and idle cost against a minimal Qt Widgets program that shows one
// window, both started the same way in alternating rounds: the time from the start of the process
// to its window shown ("running" on its standard error), the resident memory once shown, and over
// an idle period the processor time and the number of wake-ups (context switches) per second.
//
// Usage: kexora-bench-startup [rounds] [idle seconds]; kexora-bench-startup --minimal runs the
// baseline program itself. Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise;
// the rounds share one set of data, configuration and runtime directories, made by a first start
// that is not counted, so each round is a start as the user meets it every day.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

struct Sample
{
    double startMs = 0;
    long rssKb = 0;
    double cpuPercent = 0;
    double wakeupsPerSecond = 0;
};

// The resident set and the voluntary plus involuntary context switches of a process.
struct ProcStatus
{
    long rssKb = 0;
    long switches = 0;
};

ProcStatus readStatus(qint64 pid)
{
    ProcStatus status;
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return status;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "VmRSS:")
            status.rssKb = parts[1].toLong();
        else if (parts[0] == "voluntary_ctxt_switches:" ||
                 parts[0] == "nonvoluntary_ctxt_switches:")
            status.switches += parts[1].toLong();
    }
    return status;
}

// User plus system time of a process, in seconds.
double cpuSeconds(qint64 pid)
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

Sample run(const QTemporaryDir& dir, const QString& program, const QStringList& arguments,
           int idleSeconds)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KEXORA_DATA_DIR", dir.filePath("data"));
    env.insert("KEXORA_CONFIG_DIR", dir.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
    QDir().mkpath(dir.filePath("run"));
    QFile::setPermissions(dir.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    Sample sample;
    QByteArray seen;
    while (!seen.contains("running") && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(10000);
        seen += process.readAll();
    }
    sample.startMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const qint64 pid = process.processId();
    // Let start-up's after-work (the first timers, the line's connection) settle first.
    process.waitForFinished(1000);
    sample.rssKb = readStatus(pid).rssKb;
    const ProcStatus before = readStatus(pid);
    const double cpuBefore = cpuSeconds(pid);
    process.waitForFinished(idleSeconds * 1000);
    const ProcStatus after = readStatus(pid);
    sample.cpuPercent = (cpuSeconds(pid) - cpuBefore) * 100.0 / idleSeconds;
    sample.wakeupsPerSecond = static_cast<double>(after.switches - before.switches) / idleSeconds;
    process.terminate();
    process.waitForFinished(10000);
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int runMinimal(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(300, 446);
    window.show();
    QApplication::processEvents();
    std::fprintf(stderr, "minimal: running\n");
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--minimal")
        return runMinimal(argc, argv);
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int idle = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    std::vector<double> start[2], rss[2], cpu[2], wakeups[2];
    const QTemporaryDir dir;
    run(dir, QStringLiteral(KEXORA_PROGRAM), {}, 1);
    for (int round = 0; round < rounds; ++round) {
        const Sample samples[2] = {
            run(dir, QStringLiteral(KEXORA_PROGRAM), {}, idle),
            run(dir, QCoreApplication::applicationFilePath(), {QStringLiteral("--minimal")}, idle),
        };
        for (int i = 0; i < 2; ++i) {
            start[i].push_back(samples[i].startMs);
            rss[i].push_back(static_cast<double>(samples[i].rssKb));
            cpu[i].push_back(samples[i].cpuPercent);
            wakeups[i].push_back(samples[i].wakeupsPerSecond);
        }
        std::printf("round %d: kexora %.0f ms %.0f kB %.3f%% %.1f/s, minimal %.0f ms %.0f kB "
                    "%.3f%% %.1f/s\n",
                    round + 1, samples[0].startMs, static_cast<double>(samples[0].rssKb),
                    samples[0].cpuPercent, samples[0].wakeupsPerSecond, samples[1].startMs,
                    static_cast<double>(samples[1].rssKb), samples[1].cpuPercent,
                    samples[1].wakeupsPerSecond);
    }
    std::printf("medians over %d rounds, idle %d s:\n", rounds, idle);
    std::printf("  start to window shown: kexora %.0f ms, minimal %.0f ms, ratio %.2f (goal 1.5)\n",
                median(start[0]), median(start[1]), median(start[0]) / median(start[1]));
    std::printf("  resident memory: kexora %.0f kB, minimal %.0f kB, ratio %.2f (goal 2)\n",
                median(rss[0]), median(rss[1]), median(rss[0]) / median(rss[1]));
    std::printf("  idle processor: kexora %.3f%%, minimal %.3f%% of one core (goal under 0.1%%)\n",
                median(cpu[0]), median(cpu[1]));
    std::printf("  idle wake-ups: kexora %.1f/s, minimal %.1f/s (goal about 1/s: the "
                "housekeeping tick)\n",
                median(wakeups[0]), median(wakeups[1]));
    return 0;
}
