// The journeys' probe (kexora-journey-probe) reads the mailboxes over a copy of the program's
// directories while the program runs: it must not touch the program's own files through anything
// the copy names, such as the note of a fax arriving right now.
#include "platform/kxhelp/kxhelp.h"
#include "store/StoreFiles.h"
#include "tests/calls/CallerProcessFixture.h"
#include "tests/support/FaxPages.h"

#include <QDirIterator>
#include <algorithm>
#include <csignal>
#include <map>

namespace {

using Snapshot = std::map<QString, QByteArray>; // path: bytes

// Every file under the folders, hidden ones included.
Snapshot Take(const QStringList& roots)
{
    Snapshot files;
    for (const QString& root : roots) {
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            files[file.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : "unreadable";
        }
    }
    return files;
}

bool CopyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + '/' + QDir(from).relativeFilePath(path);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(path, target))
            return false;
    }
    return true;
}

class JourneyProbeTest : public kx::test::CallerProcessFixture
{
};

TEST_F(JourneyProbeTest, ReadingACopyDuringACallLeavesTheProgramsFilesAsTheyWere)
{
    Prepare(Mode::AnsweringMachine, {});
    // Answered at the first ring: rings at a real line's pace take six seconds each.
    ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "AnswerRings", 1));
    ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "TollSaverRings", 1));
    QProcess& kexora = StartKexora();
    // A fax arriving at the pace of a real line: its first page is in, the others not yet.
    const QString fax = m_dir.Path("fax.tif");
    ASSERT_TRUE(kx::test::writeFaxTiff(fax.toStdString(), 3, 400));
    QProcess& caller = Start(KEXORA_LINE_PROGRAM, {"--realtime", "--fax", "--number", "5550142",
                                                   "call", "--send-fax", fax});
    const auto pageIn = [&] {
        const QFileInfoList files =
            QDir(m_dir.Path("data/00000000.mbx"))
                .entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        return QFile::exists(m_dir.Path("data/INCOMING.LST")) &&
               std::any_of(files.begin(), files.end(), [](const QFileInfo& file) {
                   return storefiles::CountPages(file.filePath().toStdString()) > 0;
               });
    };
    ASSERT_TRUE(WaitLooking(pageIn)) << Output(caller).toStdString();
    // The program holds still while its files are copied and compared.
    const auto pid = static_cast<pid_t>(kexora.processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const QStringList originals = {m_dir.Path("data"), m_dir.Path("config")};
    const Snapshot before = Take(originals);
    ASSERT_TRUE(CopyFolder(m_dir.Path("data"), m_dir.Path("copy/data")));
    ASSERT_TRUE(CopyFolder(m_dir.Path("config"), m_dir.Path("copy/config")));
    ASSERT_TRUE(QDir().mkpath(m_dir.Path("copy/run")));
    QFile::setPermissions(m_dir.Path("copy/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = m_env;
    env.insert("KEXORA_DATA_DIR", m_dir.Path("copy/data"));
    env.insert("KEXORA_CONFIG_DIR", m_dir.Path("copy/config"));
    env.insert("XDG_RUNTIME_DIR", m_dir.Path("copy/run"));
    QProcess& probe = Start(KEXORA_JOURNEY_PROBE, {"mailboxes"}, env);
    const bool probed = WaitForExit(probe);
    const Snapshot after = Take(originals);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(probed);
    EXPECT_EQ(probe.exitCode(), 0) << Output(probe).toStdString();
    // The probe filed the message cut short in its copy, and only there.
    EXPECT_TRUE(Output(probe).contains("(cut short)")) << Output(probe).toStdString();
    for (const auto& [path, bytes] : before) {
        const auto now = after.find(path);
        EXPECT_TRUE(now != after.end() && now->second == bytes)
            << "changed: " << path.toStdString();
    }
    for (const auto& [path, bytes] : after)
        EXPECT_TRUE(before.count(path)) << "added: " << path.toStdString();

    // The caller hangs up; the program goes on as usual.
    caller.kill();
    Terminate(kexora);
}

} // namespace
