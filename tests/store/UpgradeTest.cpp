// The upgrade of a data directory of the previous release: an old index and global data, and
// mailboxes whose folders hold version-2 records, voice messages included, written out here.
#include "MailboxFixture.h"
#include "platform/kxhelp/kxhelp.h"
#include "store/CFax.h"
#include "store/CMailboxData.h"
#include "store/CMailboxIndex.h"
#include "store/CMailboxIndexEntry.h"
#include "store/CTextMsg.h"
#include "store/MailboxUpgrade.h"
#include "tests/support/EditRecord.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <map>

namespace {

QByteArray Tree(unsigned count, const QByteArray& children)
{
    return W(2) + W(1) + W(0) + W(count) + children;
}

QByteArray NewClass(const char* name)
{
    return W(0xFFFF) + W(1) + W(static_cast<unsigned>(qstrlen(name))) + QByteArray(name);
}

QByteArray Caller(const char* number)
{
    CMsgAddress address;
    address.m_strName = "Caller";
    address.m_strAddress = number;
    address.m_dwType = CMsgAddress::kTypeVoice;
    return StoredBytes(address);
}

// A version-2 message record (no holder, no previous folder), with its parts.
QByteArray MessageV2(unsigned id, unsigned folder, unsigned mailbox, unsigned parts,
                     const QByteArray& children)
{
    return Tree(parts, children) + DW(id) + DW(folder) + DW(mailbox) + DW(0) + Caller("5550100") +
           W(0) + W(0) + W(1) + DW(0xFFFFFFFF) + DW(0xFFFFFFFF) + S("Old message") + DW(100) +
           DW(200) + S("") + S("") + W(1);
}

QByteArray IncomingV2(unsigned id, unsigned folder, unsigned mailbox, unsigned parts,
                      const QByteArray& children)
{
    return MessageV2(id, folder, mailbox, parts, children) + W(1) + DW(300) + S("Caller") +
           S("5550100");
}

// A sound part of version 2: no external flag; the path as the old release wrote it.
QByteArray AudioV2(unsigned id, unsigned message, const char* path)
{
    return Tree(0, {}) + DW(id) + DW(message) + S("") + S(path) + W(12);
}

// A text part of the old release: a plain-text file.
QByteArray TextV2(unsigned id, unsigned message, const char* path)
{
    return Tree(0, {}) + DW(id) + DW(message) + S("") + W(1) + W(1) + W(1) + S(path) + S("");
}

// A fax-image part of version 2: no cover-page flag.
QByteArray FaxV2(unsigned id, unsigned message, const char* path)
{
    return Tree(0, {}) + DW(id) + DW(message) + S("") + S(path) + W(0);
}

QByteArray FolderRecord(unsigned type, unsigned mailbox, const char* name)
{
    return DW(type) + DW(mailbox) + S(name) + S("") + W(1) + S("");
}

class UpgradeTest : public MailboxTest
{
protected:
    UpgradeTest() { Host().m_bUpgrading = true; }

    QString MailboxDir(unsigned id) const
    {
        return DataPath(QStringLiteral("%1.mbx").arg(id, 8, 10, QLatin1Char('0')));
    }

    // A mailbox file: the settings as this release writes them, the folders as the old one did
    // (tree version 2).
    void WriteMailbox(unsigned id, const char* name, unsigned folders, const QByteArray& list)
    {
        QDir().mkpath(MailboxDir(id));
        CMailboxDoc doc(m_context, id, FALSE);
        EditRecord(doc, [&](MAILBOX_RECORD& record) {
            record.strUserName = name;
            record.strMailboxDir =
                "C:\\OLD\\" + MailboxDir(id).section('/', -1).toStdString() + "\\";
            record.strGreetingFilename = "C:\\OLD\\greeting.wav";
        });
        const QString file =
            MailboxDir(id) + QStringLiteral("/%1.mbx").arg(id, 8, 10, QLatin1Char('0'));
        m_host->m_bUpgrading = false;
        QByteArray bytes = StoredBytes([&](CArchive& ar) { doc.Serialize(ar); });
        m_host->m_bUpgrading = true;
        ASSERT_EQ(bytes.right(2), W(0)); // no folders
        bytes.chop(2);
        bytes.replace(6, 2, W(2)); // the tree version of the old release
        WriteFile(file, bytes + W(folders) + list);
    }

    void Touch(const QString& path, const QByteArray& content = "RIFF")
    {
        QDir().mkpath(QFileInfo(path).path());
        WriteFile(path, content);
    }
};

} // namespace

TEST_F(UpgradeTest, OldDataDirectoryUpgradesInPlaceWithEveryMessage)
{
    // The index of the old release (version 2): number length 3, counters up to 500 and 90.
    const QByteArray entry = NewClass("CMailboxIndexEntry");
    auto old = [](const char* path, const char* name, unsigned id) {
        return S(path) + S(name) + DW(id);
    };
    WriteFile(DataPath("MAILBOX.IDX"),
              DW(0xFADEDACE) + W(2) + W(3) + DW(60) + DW(500) + DW(90) + W(9) + W(4) + entry +
                  old("C:\\OLD\\00000000.mbx\\00000000.mbx", "System", 0) + W(0x8001) +
                  old("C:\\OLD\\00000003.mbx\\00000003.mbx", "Anna", 3) + W(0x8001) +
                  old("C:\\OLD\\00000012.mbx\\00000012.mbx", "Twelve", 12) + W(0x8001) +
                  old("C:\\OLD\\00000014.mbx\\00000014.mbx", "Lost", 14));
    // Its global data lag behind the index: the larger counters must win.
    WriteFile(DataPath("MAILBOX.DAT"), W(2) + W(3) + DW(55) + DW(300) + DW(95) + W(9) + W(0));

    // Mailbox 0 keeps a reference copy of mailbox 3's message 70.
    WriteMailbox(0, "System", 1,
                 NewClass("CFolder") +
                     Tree(1, NewClass("CIncoming") + IncomingV2(70, 1, 3, 0, {})) +
                     FolderRecord(1, 0, "Inbox"));
    // Mailbox 3: a voice message and a fax of the old format in the Inbox, two messages in Fax
    // on Demand, and Drafts.
    Touch(MailboxDir(3) + "/00000020.WAV");
    Touch(MailboxDir(3) + "/00000050.KXX", "old fax");
    Touch(MailboxDir(3) + "/00000060.TXT", "typed text");
    WriteMailbox(
        3, "Anna", 3,
        NewClass("CFolder") +
            Tree(3, NewClass("CIncoming") +
                        IncomingV2(70, 1, 3, 1,
                                   NewClass("CAudio") +
                                       AudioV2(20, 70, "C:\\OLD\\00000003.mbx\\00000020.WAV")) +
                        W(0x8003) +
                        IncomingV2(73, 1, 3, 1,
                                   NewClass("CFax") +
                                       FaxV2(50, 73, "C:\\OLD\\00000003.mbx\\00000050.KXX")) +
                        W(0x8003) +
                        IncomingV2(74, 1, 3, 1,
                                   NewClass("CTextMsg") +
                                       TextV2(60, 74, "C:\\OLD\\00000003.mbx\\00000060.TXT"))) +
            FolderRecord(1, 3, "Inbox") + W(0x8001) +
            Tree(2, W(0x8003) + IncomingV2(71, 5, 3, 0, {}) + W(0x8003) +
                        IncomingV2(72, 5, 3, 0, {})) +
            FolderRecord(5, 3, "Fax on Demand") + W(0x8001) + Tree(0, {}) +
            FolderRecord(6, 3, "Drafts"));
    // Mailbox 12 dissolves into mailbox 0, with its voice message.
    Touch(MailboxDir(12) + "/00000030.WAV", "voice of twelve");
    WriteMailbox(
        12, "Twelve", 1,
        NewClass("CFolder") +
            Tree(1, NewClass("CIncoming") +
                        IncomingV2(80, 1, 12, 1,
                                   NewClass("CAudio") +
                                       AudioV2(30, 80, "C:\\OLD\\00000012.mbx\\00000030.WAV"))) +
            FolderRecord(1, 12, "Inbox"));
    // Mailbox 14 has no record file any more: it cannot be opened, and its files stay.
    Touch(MailboxDir(14) + "/00000040.WAV", "keep me");

    const std::vector<std::string> log = UpgradeMailboxesFrom18To20(m_context);
    m_host->m_bUpgrading = false;
    Host().CloseAll();

    CMailboxIndex& index = *m_host->m_pIndex;
    EXPECT_NE(index.FindEntry(0), nullptr);
    EXPECT_NE(index.FindEntry(3), nullptr);
    EXPECT_EQ(index.FindEntry(12), nullptr);
    ASSERT_NE(index.FindEntry(14), nullptr);
    EXPECT_EQ(index.FindEntry(3)->m_strFilename, (MailboxDir(3) + "/00000003.mbx").toStdString());
    EXPECT_FALSE(QFileInfo::exists(MailboxDir(12)));
    EXPECT_TRUE(QFileInfo::exists(MailboxDir(14) + "/00000040.WAV"));
    const CMailboxData& data = *m_host->m_pData;
    EXPECT_EQ(data.GetMailboxNumberLength(), 1);
    EXPECT_EQ(data.GetFirstCounter(), 60);
    EXPECT_EQ(data.GetMessageIdCounter(), 500);
    EXPECT_EQ(data.GetComponentIdCounter(), 95);
    EXPECT_EQ(data.GetReserved1(), 0);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("mailbox 14") != std::string::npos;
    }));
    EXPECT_TRUE(QFileInfo::exists(DataPath("UPGRADE.LOG")));

    // The files are in the current version: loaded again without upgrading.
    CMailboxDoc* anna = m_host->OpenMailbox(3, FALSE);
    ASSERT_NE(anna, nullptr);
    ASSERT_EQ(Ids(*anna, CFolder::kInbox), (std::vector<DWORD>{70, 73, 74}));
    // The old plain text became rich text beside it.
    const auto* text =
        dynamic_cast<const CTextMsg*>(anna->FindMessage(74)->GetChildList()[0].get());
    ASSERT_NE(text, nullptr);
    TEXT_RECORD record;
    text->GetTextRecordCopy(record);
    EXPECT_EQ(record.strRtfFilename, (MailboxDir(3) + "/00000060.rtf").toStdString());
    EXPECT_TRUE(ReadFile(MailboxDir(3) + "/00000060.rtf").contains("typed text"));
    EXPECT_FALSE(QFileInfo::exists(MailboxDir(3) + "/00000060.TXT"));
    const CMessage* voice = anna->FindMessage(70);
    ASSERT_EQ(voice->GetChildList().size(), 1u);
    const auto* sound = dynamic_cast<const CAudio*>(voice->GetChildList()[0].get());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->m_strWaveFilename, (MailboxDir(3) + "/00000020.WAV").toStdString());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(sound->m_strWaveFilename)));
    // The old fax stays as it was, found again where it lies, and the log says so.
    const auto* oldFax = dynamic_cast<const CFax*>(anna->FindMessage(73)->GetChildList()[0].get());
    ASSERT_NE(oldFax, nullptr);
    EXPECT_EQ(oldFax->m_strFaxFilename, (MailboxDir(3) + "/00000050.KXX").toStdString());
    EXPECT_EQ(ReadFile(MailboxDir(3) + "/00000050.KXX"), QByteArray("old fax"));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("00000050.KXX kept unconverted") != std::string::npos;
    }));
    EXPECT_EQ(anna->GetFolder(CFolder::kFaxOnDemand), nullptr);
    EXPECT_EQ(Ids(*anna, CFolder::kDrafts), (std::vector<DWORD>{71, 72}));

    CMailboxDoc* system = m_host->OpenMailbox(0, FALSE);
    ASSERT_NE(system, nullptr);
    // The reference copy of message 70 went; mailbox 12's voice message is mailbox 0's now.
    ASSERT_EQ(Ids(*system, CFolder::kInbox), std::vector<DWORD>{80});
    const CMessage* moved = system->FindMessage(80);
    EXPECT_EQ(moved->GetHeader()->dwMailboxId, 0u);
    EXPECT_EQ(moved->m_idHolderMailbox, 0u);
    ASSERT_EQ(moved->GetChildList().size(), 1u);
    const auto* movedSound = dynamic_cast<const CAudio*>(moved->GetChildList()[0].get());
    ASSERT_NE(movedSound, nullptr);
    const QString movedFile = QString::fromStdString(movedSound->m_strWaveFilename);
    EXPECT_EQ(QFileInfo(movedFile).path(), MailboxDir(0));
    EXPECT_EQ(ReadFile(movedFile), QByteArray("voice of twelve"));
}

// Mailbox 12 of the old release: a voice message with a plain text, its old greeting, and the
// default greeting that takes the old one's place.
class OldMailboxTest : public UpgradeTest
{
protected:
    void SetUp() override
    {
        Touch(MailboxDir(12) + "/00000030.WAV", "voice of twelve");
        Touch(MailboxDir(12) + "/00000031.TXT", "typed text");
        Touch(MailboxDir(12) + "/greeting.wav", "old greeting");
        Touch(DataPath("Default Mailbox Greeting.wav"), "default greeting");
        QDir().mkpath(MailboxDir(0));
        WriteMailbox(
            12, "Twelve", 1,
            NewClass("CFolder") +
                Tree(1, NewClass("CIncoming") +
                            IncomingV2(80, 1, 12, 2,
                                       NewClass("CAudio") +
                                           AudioV2(30, 80, "C:\\OLD\\00000012.mbx\\00000030.WAV") +
                                           NewClass("CTextMsg") +
                                           TextV2(31, 80, "C:\\OLD\\00000012.mbx\\00000031.TXT"))) +
                FolderRecord(1, 12, "Inbox"));
        auto entry = std::make_unique<CMailboxIndexEntry>();
        entry->m_dwMailboxId = 12;
        entry->m_strName = "Twelve";
        entry->m_strFilename = RecordFile().toStdString();
        m_host->m_pIndex->AddEntry(std::move(entry));
    }

    QString RecordFile() const { return MailboxDir(12) + "/00000012.mbx"; }

    // Every file under the data directory with its content.
    std::map<QString, QByteArray> Files() const
    {
        std::map<QString, QByteArray> found;
        QDirIterator it(DataPath(""), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            found[file] = ReadFile(file);
        }
        return found;
    }
};

TEST_F(OldMailboxTest, ReadingItTouchesNoFileAndTheOpenConvertsThem)
{
    const auto before = Files();
    {
        CMailboxDoc read(m_context, 12, FALSE);
        ASSERT_TRUE(read.Load(FALSE));
        EXPECT_EQ(Files(), before);
        // Not saved: it would be written with the standard folders it added.
        read.SetModifiedFlag(FALSE);
    }

    // Opened by the manager, as the upgrade opens it: the files are converted once.
    CMailboxDoc* opened = m_host->OpenMailbox(12, FALSE);
    ASSERT_NE(opened, nullptr);
    const CMessage* message = opened->FindMessage(80);
    ASSERT_NE(message, nullptr);
    ASSERT_EQ(message->GetChildList().size(), 2u);
    const auto* sound = dynamic_cast<const CAudio*>(message->GetChildList()[0].get());
    const auto* text = dynamic_cast<const CTextMsg*>(message->GetChildList()[1].get());
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(text, nullptr);
    const QString soundFile = QString::fromStdString(sound->m_strWaveFilename);
    EXPECT_EQ(QFileInfo(soundFile).path(), MailboxDir(0));
    EXPECT_EQ(ReadFile(soundFile), QByteArray("voice of twelve"));
    EXPECT_FALSE(QFileInfo::exists(MailboxDir(12) + "/00000030.WAV"));
    TEXT_RECORD record;
    text->GetTextRecordCopy(record);
    const QString richText = QString::fromStdString(record.strRtfFilename);
    EXPECT_EQ(QFileInfo(richText).path(), MailboxDir(0));
    EXPECT_TRUE(ReadFile(richText).contains("typed text"));
    EXPECT_FALSE(QFileInfo::exists(MailboxDir(12) + "/00000031.TXT"));
    const QString greeting = MailboxDir(12) + "/Default Mailbox Greeting.wav";
    EXPECT_EQ(opened->GetRecordPtr()->strGreetingFilename, greeting.toStdString());
    EXPECT_EQ(ReadFile(greeting), QByteArray("default greeting"));
    EXPECT_FALSE(QFileInfo::exists(MailboxDir(12) + "/greeting.wav"));

    const auto converted = Files();
    opened->ConvertUpgradedFiles();
    EXPECT_EQ(Files(), converted);
    EXPECT_EQ(sound->m_strWaveFilename, soundFile.toStdString());
}

TEST_F(OldMailboxTest, AReadThatFailsPartWayLeavesThePartsFilesWhereTheyAre)
{
    // The record ends inside the folder's own fields, after its message and both parts were read.
    QByteArray bytes = ReadFile(RecordFile());
    bytes.chop(4);
    WriteFile(RecordFile(), bytes);
    auto expected = Files();
    // The damaged record is kept beside, under a name that says so; nothing else changes.
    expected[RecordFile() + ".damaged"] = expected[RecordFile()];
    expected.erase(RecordFile());

    CMailboxDoc read(m_context, 12, FALSE);
    EXPECT_FALSE(read.Load(FALSE));
    EXPECT_EQ(Files(), expected);
    EXPECT_EQ(m_host->m_DamageReports.size(), 1u);
}

TEST_F(UpgradeTest, AnEmptyIndexWritesNothing)
{
    WriteFile(DataPath("MAILBOX.IDX"), DW(0xFADEDACE) + W(3) + W(0));
    EXPECT_TRUE(UpgradeMailboxesFrom18To20(m_context).empty());
    EXPECT_FALSE(QFileInfo::exists(DataPath("MAILBOX.DAT")));
    EXPECT_FALSE(QFileInfo::exists(DataPath("UPGRADE.LOG")));
}
