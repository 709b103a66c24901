// Files put in place together (new databases made as a group, copies in a batch): every file's
// data goes to the disk before the first flush waits, each file is flushed before its name is
// given to it, and each folder is flushed once, after its files are in place. A process killed
// at any of those points leaves every file whole and old (or not there) or whole and new.
//
// The order is read from strace's record of kx_durable_group_child (what a power cut could cut
// between); the kills are strace's too (SIGKILL injected at the n-th call of each kind), since a
// killed process leaves what it had written to the system.
#include "platform/base/CSqliteConnection.h"
#include "platform/file/CDurableFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const QByteArray kOld(20000, 'o');

QByteArray NewBytes(char c)
{
    return QByteArray(30000, c);
}

// The folders the child saves into, with its sources and an older y.wav for it to replace.
void Prepare(const QString& dir)
{
    QDir root(dir);
    ASSERT_TRUE(root.mkpath("a") && root.mkpath("b") && root.mkpath("src"));
    for (const char c : {'x', 'y', 'z'})
        ASSERT_TRUE(
            kx::SaveFileDurably(root.filePath(QStringLiteral("src/%1.wav").arg(c)), NewBytes(c))
                .ok());
    ASSERT_TRUE(kx::SaveFileDurably(root.filePath("b/y.wav"), kOld).ok());
}

// Runs the child under strace with the arguments given; false when strace could not be run.
bool RunChild(const QString& dir, const QStringList& straceArguments, QProcess& process)
{
    // A sanitizer build's leak checker cannot run under a tracer: the child runs without it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.contains("ASAN_OPTIONS"))
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
    process.setProcessEnvironment(environment);
    process.start("strace", straceArguments + QStringList{"--", KX_DURABLE_GROUP_CHILD, dir});
    return process.waitForStarted(30000) && process.waitForFinished(60000);
}

// One call of the child's record: its name and the paths it names (the file a descriptor is
// open on, or a rename's two names).
struct Call
{
    std::string name;
    QString path;
    QString target; // a rename's new name
};

std::vector<Call> ReadTrace(const QString& trace)
{
    QFile file(trace);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    static const QRegularExpression onFd(R"(^(\w+)\(\d+<([^>]*)>)");
    static const QRegularExpression renamed(
        R"re(^rename(?:at2)?\((?:[^,]*, )?"([^"]+)", (?:[^,]*, )?"([^"]+)")re");
    std::vector<Call> calls;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (const auto m = renamed.match(line); m.hasMatch())
            calls.push_back({line.startsWith("renameat2") ? "renameat2" : "rename", m.captured(1),
                             m.captured(2)});
        else if (const auto f = onFd.match(line); f.hasMatch())
            calls.push_back({f.captured(1).toStdString(), f.captured(2), {}});
    }
    return calls;
}

QString FolderOf(const QString& path)
{
    return path.left(path.lastIndexOf('/'));
}

// The database is not there, or whole with what the child fills it with.
void ExpectWholeOrMissing(const QString& path)
{
    SCOPED_TRACE(path.toStdString());
    if (!QFile::exists(path))
        return;
    kx::SqliteConnection db = kx::OpenSqliteFile(path.toStdString());
    ASSERT_TRUE(db);
    kx::CSqliteStatement check(db.get(), "PRAGMA integrity_check");
    ASSERT_EQ(check.step(), SQLITE_ROW);
    EXPECT_EQ(check.columnText(0), "ok");
    kx::CSqliteStatement row(db.get(), "SELECT maker, length(filler) FROM t");
    ASSERT_EQ(row.step(), SQLITE_ROW);
    EXPECT_EQ(row.columnText(0), "new");
    EXPECT_EQ(row.columnInt(1), 40000);
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(DurableGroup, EachFileIsFlushedBeforeItsNameAndEachFolderOnceAfterItsFiles)
{
    QTemporaryDir dir;
    Prepare(dir.path());
    const QString trace = dir.filePath("trace");
    QProcess child;
    ASSERT_TRUE(RunChild(dir.path(),
                         {"-qq", "-y", "-s", "4096", "-o", trace, "-e",
                          "trace=sync_file_range,fdatasync,fsync,rename,renameat2"},
                         child))
        << "strace (scripts/packages.txt) runs the child";
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const std::vector<Call> calls = ReadTrace(trace);

    // The databases' group, then the copies' group.
    const auto copies = std::find_if(calls.begin(), calls.end(), [](const Call& c) {
        return c.path.endsWith(".wav") || c.path.contains(".wav.");
    });
    ASSERT_NE(copies, calls.end());
    const std::vector<std::vector<Call>> groups = {{calls.begin(), copies}, {copies, calls.end()}};
    for (const auto& group : groups) {
        std::size_t firstFlush = group.size();
        std::map<QString, std::size_t> lastRenameInto, folderFlushes;
        std::map<QString, std::size_t> flushedAt; // a written file's flush
        std::set<QString> started;
        int renames = 0;
        for (std::size_t i = 0; i < group.size(); ++i) {
            const Call& call = group[i];
            SCOPED_TRACE(call.name + " " + call.path.toStdString());
            if (call.name == "sync_file_range") {
                EXPECT_EQ(firstFlush, group.size()) << "every file is sent before the first flush";
                started.insert(call.path);
            } else if (call.name == "fdatasync") {
                firstFlush = std::min(firstFlush, i);
                EXPECT_TRUE(started.contains(call.path)) << "a flush of a file never sent";
                flushedAt[call.path] = i;
            } else if (call.name == "rename" || call.name == "renameat2") {
                ++renames;
                EXPECT_TRUE(flushedAt.contains(call.path)) << "renamed before it was flushed";
                lastRenameInto[FolderOf(call.target)] = i;
            } else if (call.name == "fsync") {
                ++folderFlushes[call.path];
                EXPECT_TRUE(lastRenameInto.contains(call.path));
                for (const Call& later : std::vector<Call>(group.begin() + i, group.end()))
                    EXPECT_FALSE(later.target.size() && FolderOf(later.target) == call.path)
                        << "a file put in its folder after the folder's flush";
            }
        }
        EXPECT_EQ(renames, 3);
        EXPECT_EQ(folderFlushes.size(), 2u);
        for (const auto& [folder, count] : folderFlushes)
            EXPECT_EQ(count, 1u) << folder.toStdString();
    }
}

TEST(DurableGroup, AKillAtEachFlushOrRenameLeavesEveryFileWholeAndOldOrWholeAndNew)
{
    // How many calls of each kind a whole run makes.
    std::map<QString, int> counts;
    {
        QTemporaryDir dir;
        Prepare(dir.path());
        QProcess child;
        const QString trace = dir.filePath("trace");
        ASSERT_TRUE(RunChild(dir.path(),
                             {"-qq", "-y", "-s", "4096", "-o", trace, "-e",
                              "trace=sync_file_range,fdatasync,fsync,rename,renameat2"},
                             child));
        for (const Call& call : ReadTrace(trace))
            ++counts[QString::fromStdString(call.name)];
    }
    ASSERT_EQ(counts["sync_file_range"], 6);
    int kills = 0;
    for (const auto& [name, count] : counts) {
        for (int n = 1; n <= count; ++n) {
            SCOPED_TRACE(QStringLiteral("killed at %1 number %2").arg(name).arg(n).toStdString());
            QTemporaryDir dir;
            Prepare(dir.path());
            QProcess child;
            ASSERT_TRUE(
                RunChild(dir.path(),
                         {"-qq", "-o", "/dev/null", "-e", "trace=" + name, "-e",
                          QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(name).arg(n)},
                         child));
            EXPECT_TRUE(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
            ++kills;
            const QDir root(dir.path());
            for (const char* db : {"a/one.db", "a/two.db", "b/three.db"})
                ExpectWholeOrMissing(root.filePath(db));
            for (const char c : {'x', 'z'}) {
                const QString copy = root.filePath(QStringLiteral("a/%1.wav").arg(c));
                EXPECT_TRUE(!QFile::exists(copy) || Bytes(copy) == NewBytes(c)) << c;
            }
            const QByteArray y = Bytes(root.filePath("b/y.wav"));
            EXPECT_TRUE(y == kOld || y == NewBytes('y'));

            // What the kill left beside the files goes at the next start, which saves them all.
            kx::RemoveLeftoverAsideFiles(root.filePath("a"));
            kx::RemoveLeftoverAsideFiles(root.filePath("b"));
            const QSet<QString> allowed = {"one.db", "two.db", "three.db",
                                           "x.wav",  "y.wav",  "z.wav"};
            for (const char* folder : {"a", "b"})
                for (const QString& entry :
                     QDir(root.filePath(folder)).entryList(QDir::Files | QDir::Hidden))
                    EXPECT_TRUE(allowed.contains(entry)) << entry.toStdString();
            QProcess again;
            again.start(KX_DURABLE_GROUP_CHILD, {dir.path()});
            ASSERT_TRUE(again.waitForFinished(60000));
            EXPECT_EQ(again.exitCode(), 0);
            for (const char* db : {"a/one.db", "a/two.db", "b/three.db"}) {
                EXPECT_TRUE(QFile::exists(root.filePath(db)));
                ExpectWholeOrMissing(root.filePath(db));
            }
            EXPECT_EQ(Bytes(root.filePath("b/y.wav")), NewBytes('y'));
        }
    }
    EXPECT_EQ(kills, 22);
}
