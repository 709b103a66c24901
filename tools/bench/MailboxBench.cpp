// A mailbox of 10,000, 50,000 and 100,000 messages (nine in ten voice messages, one in ten with a
// two-page fax) built through the store, against its own bytes, every figure in rounds that
// alternate the work with its baseline:
// - the load of the record file against a plain read of the same bytes into a buffer that is
//   reused: cold (a fresh process meeting its first load, one child process per round) and warm
//   (in this process, the heap already used by earlier loads);
// - the resident memory a loaded message keeps (in the cold child, once the heap gave back what
//   it holds free);
// - one change as the mailbox window makes it (mark one message read, delete one, add one): the
//   time the window's thread spends on it (and of that its processor time), and the time until
//   the change is on the disk, against a durable write of the file's bytes (temporary file,
//   fdatasync, rename) and a 16 ms frame; and the bytes the process writes for marking one
//   message read (what its system calls hand the files), against the record file's size.
//
// Usage: kexora-bench-mailbox [rounds] (default 5). kexora-bench-mailbox --cold ORDER is the
// child of a cold round: it opens the store of the environment, loads mailbox 2 once and reads
// its file once (ORDER "load" or "read" says which goes first), and prints what it measured.
// For a profiler: kexora-bench-mailbox --build DIR MESSAGES makes the store in DIR (data, config
// and runtime folders as the environment of the program names them) with mailbox 2 of that many
// messages; --cold load, or --cold change [N] (the load, then one message marked read as the
// window does it, then N rounds of marking read, deleting and adding, each with the window
// thread's processor time and page faults), or --cold at-once [N] (the same with the first change
// made at once after the load, while the load's background work still runs), then runs against it
// with KEXORA_DATA_DIR=DIR/data KEXORA_CONFIG_DIR=DIR/config XDG_RUNTIME_DIR=DIR/run.
// kexora-bench-mailbox --first-change OTHER MESSAGES [rounds] (default 7) sets the first change
// after a load (--cold change) against another build of this bench, one child of each by turns on
// one store of that many messages.
#include "app/CKexApp.h"
#include "store/CAudio.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CSaveQueue.h"
#include "tests/support/FaxPages.h"
#include "tools/bench/ResidentMemory.h"
#include "tools/bench/RoundFigures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr DWORD kMailbox = 2;
constexpr double kFrameMs = 16.0;

double Ms(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Time(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return Ms(timer);
}

// The processor time of this thread, ms.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A figure of every round, for its min and median.
struct Figures
{
    std::vector<double> values;
    void add(double value) { values.push_back(value); }
    double min() const { return FiguresOf(values).min; }
    double median() const { return FiguresOf(values).median; }
};

// The time of a change on the window's thread; its processor time on that thread goes to cpu.
double TimeChange(Figures& cpu, const std::function<void()>& work)
{
    const double before = ThreadCpuMs();
    const double ms = Time(work);
    cpu.add(ThreadCpuMs() - before);
    return ms;
}

// The bytes this process has handed to write calls so far (/proc/self/io, "wchar").
qint64 BytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

// The page faults this thread has met so far.
long ThreadFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// One kind of change over the rounds: its time, the window thread's processor time and the page
// faults it met.
struct ChangeFigures
{
    Figures ms, cpu, faults;
};

void PrintHeading(const char* title)
{
    std::printf("\n%s\n", title);
}

// One line: a figure against its baseline, min and median of each and of their ratio per round.
void PrintRatio(int messages, const Figures& work, const Figures& base, const Figures& ratio)
{
    std::printf("%9d %10.1f %10.1f %10.1f %10.1f %7.2f %7.2f\n", messages, work.min(),
                work.median(), base.min(), base.median(), ratio.min(), ratio.median());
    std::fflush(stdout);
}

// A plain read of a whole file into a buffer the caller reuses (already as large as the file
// and touched, so the read pays neither allocation nor page faults).
bool PlainRead(const QString& path, std::vector<char>& buffer)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    for (;;) {
        if (done == buffer.size())
            buffer.resize(buffer.size() * 2 + 4096);
        const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

std::vector<char> ReadBuffer(const QString& path)
{
    std::vector<char> buffer(static_cast<std::size_t>(QFileInfo(path).size()) + 4096);
    std::memset(buffer.data(), 1, buffer.size());
    PlainRead(path, buffer);
    return buffer;
}

bool DurableWrite(const QString& path, const QByteArray& bytes)
{
    const QByteArray temp = (path + ".tmp").toLocal8Bit();
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    const bool ok = done == bytes.size() && ::fdatasync(fd) == 0;
    ::close(fd);
    return ok && ::rename(temp.constData(), path.toLocal8Bit().constData()) == 0;
}

std::unique_ptr<CIncoming> NewMessage(CMailboxDoc& doc, int i, const std::string& tiff)
{
    MSG_HEADER header;
    header.dwMessageId = static_cast<DWORD>(i + 1);
    header.dwFolderId = CFolder::kInbox;
    header.dwMailboxId = doc.GetMailboxId();
    INCOMING_RECORD record;
    record.bUnread = TRUE;
    record.timeReceived = CTime(1700000000 + i * 60);
    record.strCallerName = "Caller " + std::to_string(i);
    record.strCallerNumber = "555" + std::to_string(1000000 + i);
    auto message = std::make_unique<CIncoming>(doc.Context(), header, record);
    auto sound = std::make_unique<CAudio>();
    message->AddChild(std::move(sound));
    if (i % 10 == 0) {
        const std::string path =
            doc.GetRecordPtr()->strMailboxDir + "F" + std::to_string(i) + ".TIF";
        QFile::copy(QString::fromStdString(tiff), QString::fromStdString(path));
        auto fax = std::make_unique<CFax>();
        fax->m_strFaxFilename = path;
        message->AddChild(std::move(fax));
    }
    return message;
}

void SetUpEnvironment(const QDir& dir)
{
    qputenv("KEXORA_DATA_DIR", dir.filePath("data").toUtf8());
    qputenv("KEXORA_CONFIG_DIR", dir.filePath("config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", dir.filePath("run").toUtf8());
    QDir().mkpath(dir.filePath("run"));
}

// Waits until the save queue has written everything queued: the time until the change is on
// the disk.
void WaitForSaves()
{
    CSaveQueue::Instance().WaitUntilIdle();
}

// The child of a cold round: prints "load-ms read-ms resident-kb-per-message messages".
int RunColdRound(const QString& order, int changes)
{
    CKexApp app;
    if (!app.InitInstance() || !app.OpenMessageStore())
        return 1;
    const QString file =
        QString::fromStdString(app.GetMailboxIndex()->GetMailboxFilename(kMailbox));
    std::vector<char> buffer = ReadBuffer(file);
    double load = 0;
    double read = 0;
    long kept = 0;
    int messages = 0;
    std::unique_ptr<CMailboxDoc> doc;
    auto runLoad = [&] {
        const long before = ResidentKb();
        load = Time([&] {
            doc = std::make_unique<CMailboxDoc>(app.GetStoreContext(), kMailbox, FALSE);
            (void)doc->Load(FALSE);
        });
        // What the loaded mailbox keeps includes the room its saves are to write into.
        WaitForSaves();
        kept = ResidentKb() - before;
        messages = doc->CountMessages();
    };
    auto runRead = [&] { read = Time([&] { PlainRead(file, buffer); }); };
    const bool atOnce = order == QLatin1String("at-once");
    if (order == QLatin1String("change") || atOnce) {
        // The window holds the mailbox open; each change opens and closes it once more. The
        // first change after the load stands apart: it meets a heap that no save used yet.
        if (app.OpenMailbox(kMailbox, FALSE) == nullptr)
            return 1;
        const std::string tiff =
            QDir(qEnvironmentVariable("KEXORA_DATA_DIR")).filePath("../page.tif").toStdString();
        ChangeFigures markRead, remove, add;
        auto change = [&](ChangeFigures& figures, const std::function<void(CMailboxDoc&)>& work) {
            const long faults = ThreadFaults();
            figures.ms.add(TimeChange(figures.cpu, [&] {
                work(*app.OpenMailbox(kMailbox, FALSE));
                app.CloseMailbox(kMailbox);
            }));
            figures.faults.add(static_cast<double>(ThreadFaults() - faults));
            WaitForSaves();
        };
        const auto markFirstRead = [](CMailboxDoc& open) {
            auto* message =
                dynamic_cast<CIncoming*>(open.GetFolder(CFolder::kInbox)->GetChildList()[0].get());
            message->SetRead(message->GetIncomingRecord()->bUnread ? TRUE : FALSE);
        };
        // What the load leaves to the background is done meanwhile, as while the user reads the
        // list (unless the change comes at once); then the first change, until it is on the disk,
        // with the bytes it wrote.
        QElapsedTimer background;
        background.start();
        if (!atOnce)
            WaitForSaves();
        const double backgroundMs = Ms(background);
        ChangeFigures first;
        const qint64 writtenBefore = BytesWritten();
        QElapsedTimer untilDurable;
        untilDurable.start();
        change(first, markFirstRead);
        std::printf("first change: %.3f ms, %.3f ms processor, %.0f page faults, %.3f ms until "
                    "on the disk, %lld bytes written; the load's background work %.3f ms\n",
                    first.ms.values[0], first.cpu.values[0], first.faults.values[0],
                    Ms(untilDurable), static_cast<long long>(BytesWritten() - writtenBefore),
                    backgroundMs);
        for (int round = 0; round < changes; ++round) {
            change(markRead, markFirstRead);
            change(remove, [](CMailboxDoc& open) {
                open.DeleteMessage(dynamic_cast<CMessage*>(
                    open.GetFolder(CFolder::kInbox)->GetChildList().back().get()));
            });
            change(add, [&](CMailboxDoc& open) {
                open.AddNewMessage(NewMessage(open, open.CountMessages(), tiff));
            });
        }
        if (changes > 0) {
            std::printf("then %d rounds, min / median: ms, processor ms, page faults\n", changes);
            for (const auto& [name, figures] :
                 {std::pair{"read", &markRead}, {"delete", &remove}, {"add", &add}})
                std::printf("%8s %8.3f %8.3f %8.3f %8.3f %6.0f %6.0f\n", name, figures->ms.min(),
                            figures->ms.median(), figures->cpu.min(), figures->cpu.median(),
                            figures->faults.min(), figures->faults.median());
        }
        app.CloseMailbox(kMailbox);
        app.CloseMessageStore();
        return 0;
    }
    if (order == QLatin1String("load")) {
        runLoad();
        runRead();
    } else {
        runRead();
        runLoad();
    }
    std::printf("%.3f %.3f %.3f %d\n", load, read,
                messages > 0 ? static_cast<double>(kept) / messages : 0.0, messages);
    doc.reset();
    app.CloseMessageStore();
    return 0;
}

struct ColdFigures
{
    Figures load;
    Figures read;
    Figures ratio;
    Figures residentKb;
};

bool ColdRound(const QDir& dir, bool loadFirst, ColdFigures& figures)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Its own runtime directory: this process holds the instance lock of the shared one.
    const QString run = dir.filePath("run-cold");
    QDir().mkpath(run);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    child.setProcessEnvironment(env);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--cold"), loadFirst ? QStringLiteral("load") : QStringLiteral("read")});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 4)
        return false;
    const double load = fields[0].toDouble();
    const double read = fields[1].toDouble();
    figures.load.add(load);
    figures.read.add(read);
    figures.ratio.add(load / read);
    figures.residentKb.add(fields[2].toDouble());
    return true;
}

// The first change after a load as two builds of this bench make it (--cold change) on one store,
// one child process each by turns: the window's thread, the time until the change is on the disk
// and the bytes written.
int RunFirstChange(const QString& other, int messages, int rounds)
{
    QTemporaryDir dir;
    const QString self = QCoreApplication::applicationFilePath();
    if (QProcess::execute(self,
                          {QStringLiteral("--build"), dir.path(), QString::number(messages)}) != 0)
        return 1;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KEXORA_DATA_DIR"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("KEXORA_CONFIG_DIR"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    struct Build
    {
        QString binary;
        Figures window, disk, bytes, background;
    };
    Build builds[2] = {{self, {}, {}, {}, {}}, {other, {}, {}, {}, {}}};
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            Build& build = builds[(round + turn) % 2];
            QProcess child;
            child.setProcessEnvironment(env);
            child.start(build.binary, {QStringLiteral("--cold"), QStringLiteral("change")});
            if (!child.waitForFinished(600000) || child.exitCode() != 0)
                return 1;
            const QByteArray out = child.readAllStandardOutput();
            double window = 0, cpu = 0, faults = 0, disk = 0, background = 0;
            long long bytes = 0;
            const qsizetype at = out.indexOf("first change: ");
            if (at < 0 || std::sscanf(out.constData() + at,
                                      "first change: %lf ms, %lf ms processor, %lf page faults, "
                                      "%lf ms until on the disk, %lld bytes written; the load's "
                                      "background work %lf ms",
                                      &window, &cpu, &faults, &disk, &bytes, &background) != 6)
                return 1;
            build.window.add(window);
            build.disk.add(disk);
            build.bytes.add(static_cast<double>(bytes));
            build.background.add(background);
        }
    }
    std::printf("The first change after a load (one message marked read), %d messages, %d "
                "alternated rounds, min / median\n",
                messages, rounds);
    std::printf("%-12s %10s %10s %10s %10s %12s %12s %10s %10s\n", "build", "window min",
                "window med", "disk min", "disk med", "bytes min", "bytes med", "bg min", "bg med");
    for (const Build& build : builds)
        std::printf("%-12s %10.2f %10.2f %10.1f %10.1f %12.0f %12.0f %10.1f %10.1f\n",
                    &build == &builds[0] ? "this" : "other", build.window.min(),
                    build.window.median(), build.disk.min(), build.disk.median(), build.bytes.min(),
                    build.bytes.median(), build.background.min(), build.background.median());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--cold") == 0)
        return RunColdRound(QString::fromLocal8Bit(argv[2]), argc >= 4 ? std::atoi(argv[3]) : 0);
    if (argc >= 4 && std::strcmp(argv[1], "--first-change") == 0)
        return RunFirstChange(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
                              argc >= 5 ? std::max(1, std::atoi(argv[4])) : 7);
    const int rounds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir temporary;
    const QDir dir(argc >= 4 && std::strcmp(argv[1], "--build") == 0
                       ? QString::fromLocal8Bit(argv[2])
                       : temporary.path());
    SetUpEnvironment(dir);
    const std::string tiff = dir.filePath("page.tif").toStdString();
    kx::test::writeFaxTiff(tiff, 2);

    CKexApp app;
    if (!app.InitInstance() || !app.OpenMessageStore())
        return 1;
    MAILBOX_RECORD rec;
    rec.idMailbox = kMailbox;
    if (app.CreateMailbox(rec, TRUE) != 0 || app.AddMailbox(rec) != 0)
        return 1;
    if (dir.path() != temporary.path()) {
        CMailboxDoc* doc = app.OpenMailbox(kMailbox, FALSE);
        for (int i = 0; i < std::atoi(argv[3]); ++i)
            doc->GetFolder(CFolder::kInbox)->AddChild(NewMessage(*doc, i, tiff));
        doc->SetModifiedFlag();
        const bool saved = doc->SaveModified().ok();
        app.CloseMailbox(kMailbox);
        app.CloseMessageStore();
        return saved ? 0 : 1;
    }

    struct Size
    {
        explicit Size(int n) : messages(n) {}
        int messages;
        qint64 bytes = 0;
        ColdFigures cold;
        Figures warmLoad, warmRead, warmRatio;
        Figures markRead, remove, add, durable, write, markReadBytes;
        // What each change costs the window's thread on a processor, whatever else the
        // machine runs meanwhile.
        Figures markReadCpu, removeCpu, addCpu;
        bool changes = false;
    };
    std::vector<Size> sizes{Size(10000), Size(50000), Size(100000)};
    int built = 0;
    for (Size& size : sizes) {
        CMailboxDoc* doc = app.OpenMailbox(kMailbox, FALSE);
        if (doc == nullptr)
            return 1;
        CFolder* inbox = doc->GetFolder(CFolder::kInbox);
        for (; built < size.messages; ++built)
            inbox->AddChild(NewMessage(*doc, built, tiff));
        doc->SetModifiedFlag();
        if (!doc->SaveModified())
            return 1;
        const QString file = QString::fromStdString(doc->GetFilePath());
        size.bytes = QFileInfo(file).size();

        // Cold: one fresh process per round, the load and the read first by turns.
        for (int round = 0; round < rounds; ++round) {
            if (!ColdRound(dir, round % 2 == 0, size.cold))
                return 1;
        }

        // Warm: load and read by turns in this process, the read into one buffer.
        std::vector<char> buffer = ReadBuffer(file);
        for (int round = 0; round < rounds; ++round) {
            const double load = Time([&] {
                CMailboxDoc loaded(app.GetStoreContext(), kMailbox, FALSE);
                (void)loaded.Load(FALSE);
            });
            const double read = Time([&] { PlainRead(file, buffer); });
            size.warmLoad.add(load);
            size.warmRead.add(read);
            size.warmRatio.add(load / read);
        }

        // One change each as the mailbox window makes it, while the window holds the mailbox
        // open: the window's thread until the change returns, then until it is on the disk,
        // by turns with a durable write of the file's bytes.
        size.changes = size.messages <= 50000;
        if (size.changes) {
            QFile in(file);
            in.open(QIODevice::ReadOnly);
            const QByteArray bytes = in.readAll();
            in.close();
            const QString copy = file + ".copy";
            for (int round = 0; round < rounds; ++round) {
                QElapsedTimer untilDurable;
                const qint64 writtenBefore = BytesWritten();
                untilDurable.start();
                size.markRead.add(TimeChange(size.markReadCpu, [&] {
                    CMailboxDoc* open = app.OpenMailbox(kMailbox, FALSE);
                    auto* message = dynamic_cast<CIncoming*>(
                        open->GetFolder(CFolder::kInbox)->GetChildList()[0].get());
                    message->SetRead(message->GetIncomingRecord()->bUnread ? TRUE : FALSE);
                    app.CloseMailbox(kMailbox);
                }));
                WaitForSaves();
                size.durable.add(Ms(untilDurable));
                size.markReadBytes.add(static_cast<double>(BytesWritten() - writtenBefore));
                size.write.add(Time([&] { DurableWrite(copy, bytes); }));
                size.remove.add(TimeChange(size.removeCpu, [&] {
                    CMailboxDoc* open = app.OpenMailbox(kMailbox, FALSE);
                    auto* message = dynamic_cast<CMessage*>(
                        open->GetFolder(CFolder::kInbox)->GetChildList().back().get());
                    open->DeleteMessage(message);
                    app.CloseMailbox(kMailbox);
                }));
                WaitForSaves();
                --built;
                size.add.add(TimeChange(size.addCpu, [&] {
                    CMailboxDoc* open = app.OpenMailbox(kMailbox, FALSE);
                    open->AddNewMessage(NewMessage(*open, built, tiff));
                    app.CloseMailbox(kMailbox);
                }));
                WaitForSaves();
                ++built;
            }
            QFile::remove(copy);
        }
        app.CloseMailbox(kMailbox);
    }

    std::printf("mailbox files: ");
    for (const Size& size : sizes)
        std::printf("%d messages %lld bytes; ", size.messages, static_cast<long long>(size.bytes));
    std::printf("%d alternated rounds each\n", rounds);

    const auto columns = [] {
        std::printf("%9s %10s %10s %10s %10s %7s %7s\n", "messages", "load min", "load med",
                    "read min", "read med", "x min", "x med");
    };
    PrintHeading("Cold load (a fresh process, its first load) against a plain read of the same "
                 "bytes into a reused buffer, ms (goal: ratio within 3)");
    columns();
    for (const Size& size : sizes)
        PrintRatio(size.messages, size.cold.load, size.cold.read, size.cold.ratio);

    PrintHeading("Warm load (the same process, after earlier loads) against a plain read of the "
                 "same bytes into a reused buffer, ms");
    columns();
    for (const Size& size : sizes)
        PrintRatio(size.messages, size.warmLoad, size.warmRead, size.warmRatio);

    PrintHeading("Resident memory a loaded message keeps, KB (goal: 1.5)");
    std::printf("%9s %10s %10s\n", "messages", "KB min", "KB med");
    for (const Size& size : sizes)
        std::printf("%9d %10.2f %10.2f\n", size.messages, size.cold.residentKb.min(),
                    size.cold.residentKb.median());

    PrintHeading("One change as the mailbox window makes it: the window's thread, ms (goal: one "
                 "frame, 16 ms), against a durable write of the file's bytes");
    std::printf("%9s %10s %10s %10s %10s %10s %10s %10s %10s\n", "messages", "read min", "read med",
                "delete min", "delete med", "add min", "add med", "write min", "write med");
    for (const Size& size : sizes) {
        if (!size.changes)
            continue;
        std::printf("%9d %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f %10.1f %10.1f\n", size.messages,
                    size.markRead.min(), size.markRead.median(), size.remove.min(),
                    size.remove.median(), size.add.min(), size.add.median(), size.write.min(),
                    size.write.median());
    }
    PrintHeading("The same changes: the window thread's processor time, ms (its share of the time "
                 "above, whatever else the machine runs)");
    std::printf("%9s %10s %10s %10s %10s %10s %10s\n", "messages", "read min", "read med",
                "delete min", "delete med", "add min", "add med");
    for (const Size& size : sizes) {
        if (!size.changes)
            continue;
        std::printf("%9d %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f\n", size.messages,
                    size.markReadCpu.min(), size.markReadCpu.median(), size.removeCpu.min(),
                    size.removeCpu.median(), size.addCpu.min(), size.addCpu.median());
    }
    PrintHeading("Marking read until the change is on the disk, ms, against the durable write "
                 "of the file's bytes; the worst change per frame (the window thread's median "
                 "over 16 ms); the bytes written for it (min, median) and the file's bytes");
    std::printf("%9s %10s %10s %10s %10s %10s %12s %12s %12s\n", "messages", "disk min", "disk med",
                "write min", "write med", "x frame", "bytes min", "bytes med", "file bytes");
    for (const Size& size : sizes) {
        if (!size.changes)
            continue;
        const double worst =
            std::max({size.markRead.median(), size.remove.median(), size.add.median()});
        std::printf("%9d %10.1f %10.1f %10.1f %10.1f %10.2f %12.0f %12.0f %12lld\n", size.messages,
                    size.durable.min(), size.durable.median(), size.write.min(),
                    size.write.median(), worst / kFrameMs, size.markReadBytes.min(),
                    size.markReadBytes.median(), static_cast<long long>(size.bytes));
    }
    app.CloseMessageStore();
    return 0;
}
