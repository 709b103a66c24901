// kill -9 of the real kexora at random points while a caller leaves a message or sends a fax:
// after each kill the next start loads every mailbox, finds nothing damaged and has every
// message whose call completed before the kill; a message cut short is filed as such.
#include "app/CKexApp.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/sound/SoundFileWriter.h"
#include "platform/win/Wait.h"
#include "store/CFax.h"
#include "store/CIncomingJournal.h"
#include "store/CMessage.h"
#include "store/StoreFiles.h"
#include "tests/support/FaxPages.h"
#include "tests/support/ProgramEnvironment.h"
#include "tests/support/StoredInbox.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// The program's directories of one test, and a sound and a fax for its callers.
class ProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_env = ProgramEnvironment(m_dir);
        m_strSpeech = m_dir.filePath("speech.wav");
        auto writer = kx::sound::SoundFileWriter::create(m_strSpeech.toStdString(),
                                                         kx::sound::RecordFormat::Pcm16);
        ASSERT_TRUE(writer.ok());
        std::vector<std::int16_t> tone(8000 * 5);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<std::int16_t>((i % 19) * 700 - 6000);
        ASSERT_TRUE(writer.value()->write(tone).ok());
        ASSERT_TRUE(writer.value()->commit().ok());
        m_strFax = m_dir.filePath("fax.tif");
        ASSERT_TRUE(kx::test::writeFaxTiff(m_strFax.toStdString(), 2));
    }

    bool StartKexora(QProcess& kexora)
    {
        kexora.setProcessEnvironment(m_env);
        kexora.setProcessChannelMode(QProcess::MergedChannels);
        kexora.start(KEXORA_EXE, {});
        QByteArray seen;
        const bool running =
            kx::WaitUntil(
                [&] {
                    seen += kexora.readAll();
                    return seen.contains("running") || kexora.state() == QProcess::NotRunning;
                },
                std::chrono::seconds(30)) == kx::WaitResult::Satisfied &&
            seen.contains("running");
        if (!running)
            ADD_FAILURE() << "kexora did not start: " << seen.constData();
        return running;
    }

    // The bytes of the files under the data directory: it grows as a message arrives.
    qint64 DataBytes() const
    {
        qint64 total = 0;
        QDirIterator it(m_dir.filePath("data"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            total += it.fileInfo().size();
        }
        return total;
    }

    // Starts the program and a caller sending a fax of three pages at the pace of a real line,
    // answered at the first ring; returns once the first page is in the mailbox's files and the
    // others are still on their way.
    void ReceiveTheFirstPage(QProcess& kexora, QProcess& caller)
    {
        ASSERT_TRUE(kx::test::writeFaxTiff(m_strFax.toStdString(), 3, 400));
        qputenv("KEXORA_DATA_DIR", m_dir.filePath("data").toUtf8());
        qputenv("KEXORA_CONFIG_DIR", m_dir.filePath("config").toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath("run").toUtf8());
        ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "AnswerRings", 1));
        ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "TollSaverRings", 1));
        ASSERT_TRUE(StartKexora(kexora));
        caller.setProcessEnvironment(m_env);
        caller.setProcessChannelMode(QProcess::MergedChannels);
        caller.start(KEXORA_LINE_PROGRAM, {"--realtime", "--fax", "--number", "5550142", "call",
                                           "--send-fax", m_strFax});
        ASSERT_TRUE(caller.waitForStarted(5000));
        QTimer look;
        look.start(std::chrono::milliseconds(20));
        ASSERT_EQ(
            kx::WaitUntil([&] { return PagesArrived() || caller.state() == QProcess::NotRunning; },
                          std::chrono::seconds(120)),
            kx::WaitResult::Satisfied);
        ASSERT_EQ(caller.state(), QProcess::Running) << "the fax was over before a page was seen";
    }

    // Whether a page of a fax arriving is in a file of the first mailbox.
    bool PagesArrived() const
    {
        const QFileInfoList files =
            QDir(m_dir.filePath("data/00000000.mbx"))
                .entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        return std::any_of(files.begin(), files.end(), [](const QFileInfo& file) {
            return storefiles::CountPages(file.filePath().toStdString()) > 0;
        });
    }

    // The first mailbox holds one fax, cut short, with some of the three pages sent.
    void ExpectOneFaxCutShort()
    {
        CKexApp app;
        ASSERT_TRUE(app.InitInstance());
        CMailboxDoc* doc = app.OpenMailbox(0, FALSE);
        ASSERT_NE(doc, nullptr);
        const auto& inbox = doc->GetFolder(CFolder::kInbox)->GetChildList();
        ASSERT_EQ(inbox.size(), 1u) << ErrorLog().constData();
        const auto* message = dynamic_cast<const CMessage*>(inbox.front().get());
        ASSERT_NE(message, nullptr);
        // Answered at the first ring, before the caller's number came.
        EXPECT_TRUE(QString::fromStdString(message->GetSubject()).endsWith(" (cut short)"))
            << message->GetSubject();
        ASSERT_EQ(message->GetChildList().size(), 1u);
        const auto* fax = dynamic_cast<const CFax*>(message->GetChildList().front().get());
        ASSERT_NE(fax, nullptr);
        const int pages = storefiles::CountPages(fax->m_strFaxFilename);
        EXPECT_GE(pages, 1);
        EXPECT_LT(pages, 3);
        app.CloseMailbox(0);
        app.ExitInstance();
    }

    QByteArray ErrorLog() const
    {
        QFile log(m_dir.filePath("data/KEXORA.ERR"));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

    QStringList CallerArguments(int round) const
    {
        const QString number = QStringLiteral("55501%1").arg(round % 100, 2, 10, QLatin1Char('0'));
        if (round % 3 == 2)
            return {"--fax", "--number", number, "call", "--send-fax", m_strFax};
        return {"--number", number,   "--name",    "Kill Test", "call", "--listen",
                "8",        "--play", m_strSpeech, "--listen",  "0"};
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QString m_strSpeech;
    QString m_strFax;
};

class KillLoopTest : public ProgramTest, public testing::WithParamInterface<int>
{
};

using CutShortMessagesTest = ProgramTest;

constexpr int kKillsPerRun = 10;

} // namespace

TEST_P(KillLoopTest, EveryKillLeavesEveryMailboxWholeAndKeepsEveryFinishedCall)
{
    QRandomGenerator random(static_cast<quint32>(GetParam()));
    std::size_t messages = 0;
    int finishedCalls = 0;
    for (int round = 0; round < kKillsPerRun; ++round) {
        SCOPED_TRACE(testing::Message() << "kill " << round + 1);
        QProcess kexora;
        ASSERT_TRUE(StartKexora(kexora)) << "the start after a kill must load everything";

        QProcess caller;
        caller.setProcessEnvironment(m_env);
        caller.setProcessChannelMode(QProcess::MergedChannels);
        caller.start(KEXORA_LINE_PROGRAM, CallerArguments(round));
        ASSERT_TRUE(caller.waitForStarted(5000));
        // A random point of the call: once the data has grown by a random amount (the recording
        // or the fax on its way, the mailbox saved), or the call is over.
        const qint64 start = DataBytes();
        const qint64 growth = random.bounded(140000);
        kx::WaitUntil(
            [&] { return caller.state() == QProcess::NotRunning || DataBytes() - start >= growth; },
            std::chrono::seconds(60));
        const bool callFinished = caller.state() == QProcess::NotRunning &&
                                  caller.exitStatus() == QProcess::NormalExit &&
                                  caller.exitCode() == 0;
        ::kill(static_cast<pid_t>(kexora.processId()), SIGKILL);
        ASSERT_TRUE(kexora.waitForFinished(10000));
        caller.kill();
        caller.waitForFinished(10000);
        if (callFinished)
            ++finishedCalls;

        // The next start, as the program makes it, reads the mailbox list and the first mailbox.
        const std::optional<std::size_t> inbox = StoredInboxSize(QDir(m_dir.path()));
        ASSERT_TRUE(inbox.has_value()) << "the mailbox could not be read after the kill";
        EXPECT_GE(*inbox, messages + (callFinished ? 1 : 0))
            << "a message was lost (the call " << (callFinished ? "had" : "had not")
            << " finished)";
        messages = *inbox;
        const QByteArray log = ErrorLog();
        EXPECT_FALSE(log.contains("damaged")) << log.constData();
        EXPECT_FALSE(QFile::exists(m_dir.filePath("data/INCOMING.LST")))
            << "the notes of the calls are taken at the start";
        QDirIterator hidden(m_dir.filePath("data"),
                            QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
        while (hidden.hasNext())
            EXPECT_FALSE(hidden.next().contains("/."))
                << "left over: " << hidden.filePath().toStdString();
    }
    QProcess last;
    ASSERT_TRUE(StartKexora(last));
    last.terminate();
    ASSERT_TRUE(last.waitForFinished(10000));
    EXPECT_EQ(last.exitCode(), 0);
    std::printf("kills survived: %d, calls finished before the kill: %d, messages kept: %zu, "
                "messages cut short: %lld\n",
                kKillsPerRun, finishedCalls, messages,
                static_cast<long long>(ErrorLog().count("cut short by the end of the last run")));
}

INSTANTIATE_TEST_SUITE_P(Seeds, KillLoopTest, testing::Values(11, 23, 37, 41, 59));

TEST_F(CutShortMessagesTest, AreFiledAtTheNextStartAndEmptyOnesRemoved)
{
    // A first start makes the first mailbox.
    {
        QProcess first;
        ASSERT_TRUE(StartKexora(first));
        first.terminate();
        ASSERT_TRUE(first.waitForFinished(10000));
    }
    const QTemporaryDir& dir = m_dir;
    const QString mailbox = dir.filePath("data/00000000.mbx");
    ASSERT_TRUE(QFileInfo(mailbox).isDir());

    // What a kill during two calls leaves: a recording with a few seconds of sound, a name kept
    // for one that never began, and a fax with pages.
    const QString spoken = mailbox + "/0000AAAA.WAV";
    {
        auto writer = kx::sound::SoundFileWriter::create(spoken.toStdString(),
                                                         kx::sound::RecordFormat::Pcm16);
        ASSERT_TRUE(writer.ok());
        ASSERT_TRUE(writer.value()->write(std::vector<std::int16_t>(8000 * 3, 1200)).ok());
    } // never committed: the kill came first
    const QString empty = mailbox + "/0000BBBB.WAV";
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    const QString fax = mailbox + "/0000CCCC.TIF";
    ASSERT_TRUE(kx::test::writeFaxTiff(fax.toStdString(), 1));
    CIncomingJournal journal(dir.filePath("data").toStdString());
    const struct
    {
        CIncomingJournal::Kind kind;
        QString path;
        const char* number;
        const char* name;
        const char* subject;
    } notes[] = {
        {CIncomingJournal::Kind::Recording, spoken, "5550123", "Ada\tLovelace\n",
         "Ada Lovelace (5550123)"},
        {CIncomingJournal::Kind::Recording, empty, "5550124", "", "5550124"},
        {CIncomingJournal::Kind::Fax, fax, "5550125", "", ""},
    };
    for (const auto& note : notes) {
        CIncomingJournal::Entry entry;
        entry.kind = note.kind;
        entry.strPath = note.path.toStdString();
        entry.timeStarted = CTime(1700000000);
        entry.strCallerNumber = note.number;
        entry.strCallerName = note.name;
        entry.strSubject = note.subject;
        ASSERT_TRUE(journal.Begin(entry));
    }

    EXPECT_EQ(StoredInboxSize(QDir(dir.path())), 2u);
    EXPECT_FALSE(QFile::exists(empty));
    EXPECT_TRUE(QFile::exists(spoken));
    EXPECT_TRUE(QFile::exists(fax));
    EXPECT_TRUE(journal.Read().empty());

    // The subjects say the messages were cut short and who called.
    qputenv("KEXORA_DATA_DIR", dir.filePath("data").toUtf8());
    qputenv("KEXORA_CONFIG_DIR", dir.filePath("config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", dir.filePath("run").toUtf8());
    CKexApp app;
    ASSERT_TRUE(app.InitInstance());
    CMailboxDoc* doc = app.OpenMailbox(0, FALSE);
    ASSERT_NE(doc, nullptr);
    std::vector<std::string> subjects;
    for (const auto& child : doc->GetFolder(CFolder::kInbox)->GetChildList())
        if (const auto* message = dynamic_cast<const CMessage*>(child.get()))
            subjects.push_back(message->GetSubject());
    app.CloseMailbox(0);
    app.ExitInstance();
    std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(subjects, (std::vector<std::string>{"5550125 (cut short)",
                                                  "Ada Lovelace (5550123) (cut short)"}));
}

// A fax killed with the program after its first page arrived keeps that page: the next start files
// it as a fax cut short.
TEST_F(CutShortMessagesTest, AFaxKilledAfterItsFirstPageIsFiledWithItsPagesAtTheNextStart)
{
    QProcess kexora;
    QProcess caller;
    ASSERT_NO_FATAL_FAILURE(ReceiveTheFirstPage(kexora, caller));
    ::kill(static_cast<pid_t>(kexora.processId()), SIGKILL);
    ASSERT_TRUE(kexora.waitForFinished(10000));
    caller.kill();
    caller.waitForFinished(10000);
    ExpectOneFaxCutShort();
}

// A fax whose line is lost after its first page keeps that page, filed at once as cut short.
TEST_F(CutShortMessagesTest, AFaxWhoseLineIsLostAfterItsFirstPageIsFiledWithItsPages)
{
    QProcess kexora;
    QProcess caller;
    ASSERT_NO_FATAL_FAILURE(ReceiveTheFirstPage(kexora, caller));
    caller.kill(); // the line is lost
    caller.waitForFinished(10000);
    // The program files the fax by itself, then ends as usual.
    QTimer look;
    look.start(std::chrono::milliseconds(20));
    ASSERT_EQ(
        kx::WaitUntil([&] { return ErrorLog().contains("broke off"); }, std::chrono::seconds(60)),
        kx::WaitResult::Satisfied);
    kexora.terminate();
    ASSERT_TRUE(kexora.waitForFinished(30000));
    ExpectOneFaxCutShort();
}
