// The mailbox document and its record file: the schema-7 layout byte for byte, every older
// schema, damaged and missing files, atomic saves, passwords and the standard folders.
#include "FakeStoreHost.h"
#include "platform/kxhelp/kxhelp.h"
#include "store/CArchive.h"
#include "store/CAudio.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CSaveQueue.h"
#include "store/MailboxPassword.h"
#include "store/RecordJournal.h"
#include "tests/faults/WriteFaults.h"
#include "tests/support/EditRecord.h"
#include "tests/support/Sanitizers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class MailboxDocTest : public StoreTest
{
protected:
    // A mailbox in the index, with its directory, and its record file's path.
    QString Register(DWORD id, const char* name)
    {
        const QString dir = DataPath(QStringLiteral("%1.mbx").arg(id, 8, 10, QLatin1Char('0')));
        QDir().mkpath(dir);
        auto entry = std::make_unique<CMailboxIndexEntry>();
        entry->m_dwMailboxId = id;
        entry->m_strName = name;
        const QString file = dir + QStringLiteral("/%1.mbx").arg(id, 8, 10, QLatin1Char('0'));
        entry->m_strFilename = file.toStdString();
        m_host->m_pIndex->AddEntry(std::move(entry));
        return file;
    }

    std::unique_ptr<CMailboxDoc> NewDoc(DWORD id)
    {
        auto doc = std::make_unique<CMailboxDoc>(m_context, id, FALSE);
        EditRecord(*doc, [&](MAILBOX_RECORD& r) {
            r.strMailboxDir =
                QDir(QString::fromStdString(kxhelpGetDefaultDirectory()))
                    .filePath(QStringLiteral("%1.mbx/").arg(id, 8, 10, QLatin1Char('0')))
                    .toStdString();
        });
        doc->SetRecordQuality("Telephone Quality");
        // The fax-back cover page keeps its default, the shipped one.
        doc->SetDefaultCoverPage("Default Cover Page.kxp");
        return doc;
    }

    // A mailbox of messages with a sound each, every tenth from a caller of the address book (the
    // same person record in each), saved.
    std::unique_ptr<CMailboxDoc> FilledDoc(DWORD id, int messages)
    {
        auto doc = NewDoc(id);
        doc->CreateStandardFolders();
        for (int i = 0; i < messages; ++i)
            AddMessage(*doc);
        Save(*doc);
        return doc;
    }

    static void AddMessage(CMailboxDoc& doc)
    {
        CFolder* inbox = doc.GetFolder(CFolder::kInbox);
        const auto n = static_cast<DWORD>(inbox->GetChildList().size());
        auto message = std::make_unique<CIncoming>();
        message->AddChild(std::make_unique<CAudio>());
        if (n % 10 == 0) {
            ADDR_RECORD person;
            person.SetDword(AddrRecordLayout::kEntryId, 77);
            SetRecordText(person, AddrRecordLayout::kNamePart1, AddrRecordLayout::kNameWidth,
                          "Ada");
            message->GetHeader()->originator.SetPersonRecord(doc.Context(), &person);
        }
        message->SetSubject("message " + std::to_string(n + 1));
        inbox->AddChild(std::move(message));
        doc.SetModifiedFlag();
    }

    static std::size_t InboxSize(const CMailboxDoc& doc)
    {
        return doc.GetFolder(CFolder::kInbox)->GetChildList().size();
    }

    static void Save(CMailboxDoc& doc)
    {
        doc.SetModifiedFlag();
        auto saved = doc.SaveModified();
        ASSERT_TRUE(saved) << saved.error().toString();
    }
};

QByteArray Zeros(int n)
{
    return QByteArray(n, '\0');
}

QByteArray Words(std::initializer_list<unsigned> values)
{
    QByteArray out;
    for (unsigned v : values)
        out += W(v);
    return out;
}

QByteArray Strings(int n)
{
    return QByteArray(n, '\0'); // n empty strings: a zero length byte each
}

// A fresh address as a record holds it; its send time is the given one (a new address takes the
// time it is made, so a golden file takes the document's own).
QByteArray DefaultAddressBytes(CTime sendTime = CTime::GetCurrentTime())
{
    CMsgAddress address;
    address.SetSendTime(sendTime);
    return StoredBytes(address);
}

// The Inbox's record; the reserved fields came with the second version of the tree records.
QByteArray InboxRecord(unsigned mailboxId, bool reserved = true)
{
    return W(0xFFFF) + W(1) + W(7) + QByteArray("CFolder") + Words({2, 1, 0, 0}) + DW(1) +
           DW(mailboxId) + S("Inbox") + (reserved ? S("") + W(1) + S("") : QByteArray());
}

// A record file of an older schema, field by field as that schema holds it.
QByteArray OldFile(int schema, DWORD id, const QByteArray& password)
{
    QByteArray f;
    if (schema >= 2)
        f += DW(0xDEADBEEF) + W(schema);
    if (schema >= 4)
        f += W(2);
    f += DW(id) + S("Old") + S("<<DefDir>>/00000007.mbx/");
    f += Words({10, 20, 300, 400}) + Words({5000, 30}); // rectangle, info window x and y
    f += Words({1, 0, 1});                              // info shown, tool bar, status bar
    f += W(99);                                         // the old record-quality word
    f += Words({0, 120});
    f += S("hello.wav") + W(1);
    if (schema >= 3)
        f += DefaultAddressBytes();
    else
        f += S("555-1234") + DW(0x20) + S("Fax");
    f += Words({1, 0}) + S("r1") + S("printer") + S("r2") + Words({1, 0, 31});
    if (schema >= 4)
        f += S("me@example.org") + W(16);
    if (schema >= 2)
        f += S("r3") + S(ScramblePassword("r4").c_str()) + W(1);
    f += Words({0, 7, 9});
    if (schema >= 2)
        f += W(0);
    if (schema >= 3) {
        f += S("5550000");
        if (schema >= 6)
            f += S("page me");
        f += DW(0x80000000) + Words({1, 1, 0, 1, 1, 90, 6, 11});
    }
    f += Words({1, 1}) + password;
    if (schema >= 5)
        f += W(60) + QByteArray(60, '\x07');
    f += W(1) + InboxRecord(id, schema >= 4);
    return f;
}

} // namespace

TEST_F(MailboxDocTest, SchemaSevenMatchesTheGoldenFileAndReadsBackTheSame)
{
    const QString file = Register(12, "Box");
    auto doc = NewDoc(12);
    EditRecord(*doc, [&](MAILBOX_RECORD& r) { r.strReserved4 = "ab"; });
    FOLDER_RECORD inbox;
    inbox.dwFolderType = CFolder::kInbox;
    inbox.dwMailboxId = 12;
    inbox.strName = "Inbox";
    doc->AddFolder(std::make_unique<CFolder>(m_context, inbox));
    Save(*doc);

    const QByteArray placement =
        DW(44) + DW(0) + DW(1) + Zeros(16) + DW(100) + DW(100) + DW(600) + DW(400);
    const QByteArray golden =
        DW(0xDEADBEEF) + W(7) + W(3) + DW(12) + S("Box") + S("<<DefDir>>/00000012.mbx/") + DW(44) +
        placement + Zeros(16) + DW(18) + DW(18) + Words({0, 1, 1}) + S("Telephone Quality") +
        Words({1, 180}) + Words({1, 0, 10}) +
        S(DefaultCoverPagePath(m_context.Settings(), "FaxBack Cover Page.kxp").c_str()) +
        S("Default Mailbox Greeting.wav") + W(0) +
        DefaultAddressBytes(doc->GetRecordPtr()->addrForward.GetSendTime()) + Words({0, 0}) +
        Strings(3) + Words({0, 0, 30}) + S("") + W(15) + S("") + S("a\x03") + W(0) +
        Words({1, 3, 5, 1}) + Strings(2) + DW(0) + Words({0, 0, 0, 0, 0, 60, 5, 10}) +
        Words({0, 1}) + S("") + W(60) + Zeros(60) + S("Default Cover Page.kxp") +
        Words({1, 1, 1, 0}) + S("Box") + Strings(6) + W(0) + Strings(8) + W(1) + InboxRecord(12);
    const QByteArray written = ReadFile(file);
    EXPECT_EQ(written.left(12).toHex(' '), QByteArray("ef be ad de 07 00 03 00 0c 00 00 00"));
    EXPECT_EQ(written.toHex().toStdString(), golden.toHex().toStdString());

    CMailboxDoc loaded(m_context, 12, FALSE);
    ASSERT_TRUE(loaded.Load(FALSE));
    EXPECT_EQ(loaded.GetRecordPtr()->strReserved4, "ab");
    EXPECT_EQ(loaded.GetRecordPtr()->strMailboxDir, doc->GetRecordPtr()->strMailboxDir);
    // Loading adds the standard folders the file lacks; everything in front of them is the same.
    Save(loaded);
    const qsizetype settings = golden.size() - InboxRecord(12).size() - 2;
    EXPECT_EQ(ReadFile(file).left(settings).toHex().toStdString(),
              golden.left(settings).toHex().toStdString());
    EXPECT_EQ(loaded.GetFolders().size(), 6u);
}

TEST_F(MailboxDocTest, EveryOlderSchemaLoadsWithItsDefaultsAndSavesAsSchemaSeven)
{
    const QString file = Register(7, "Old");
    for (int schema : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(schema);
        // The old stored password: the touch-tone form "2221" reversed, scrambled from schema 2.
        const std::string oldForm = "1222";
        const QByteArray password = S(schema >= 2 ? ScramblePassword(oldForm).c_str() : "1222");
        const QByteArray oldFile = OldFile(schema, 7, password);
        WriteFile(file, oldFile);
        CMailboxDoc doc(m_context, 7, FALSE);
        ASSERT_TRUE(doc.Load(FALSE));
        // The old file is kept as it was before anything writes the current layout.
        const QString kept = file + QStringLiteral(".schema%1").arg(schema);
        EXPECT_EQ(ReadFile(kept), oldFile);
        const MAILBOX_RECORD& r = *doc.GetRecordPtr();
        EXPECT_EQ(r.idMailbox, 7u);
        EXPECT_EQ(r.strUserName, "Old");
        EXPECT_EQ(r.wMaxMessageLength, 120);
        EXPECT_EQ(r.strGreetingFilename, "hello.wav");
        EXPECT_EQ(r.strPrinter, "printer");
        EXPECT_EQ(r.wReserved, 31);
        EXPECT_EQ(r.wFaxRetries, 7);
        EXPECT_EQ(r.wFaxRetryInterval, 9);
        EXPECT_EQ(doc.GetRecordQuality(), kxhelpGetDefaultRecordQuality());
        EXPECT_EQ(doc.GetFaxBackNumber(), 10);
        // Kept on the 1024-pixel screen with its 19-pixel caption.
        EXPECT_EQ(doc.GetInfoWindowX(), 1005);
        EXPECT_EQ(doc.GetInfoWindowY(), 30);
        EXPECT_EQ(r.strEmailAddress, schema >= 4 ? "me@example.org" : "");
        EXPECT_EQ(r.wReserved2, schema >= 4 ? 16 : 15);
        EXPECT_EQ(r.strReserved4, schema >= 2 ? "r4" : "");
        EXPECT_EQ(r.bStoreSentMail, schema >= 2 ? FALSE : TRUE);
        EXPECT_EQ(r.strPagerNumber, schema >= 3 ? "5550000" : "");
        EXPECT_EQ(r.strPagerText, schema >= 6 ? "page me" : "");
        EXPECT_EQ(r.wPagerReminderInterval, schema >= 3 ? 90 : 60);
        EXPECT_EQ(r.wPagerTiming, schema >= 3 ? 6 : 5);
        EXPECT_EQ(doc.GetFont()[0], schema >= 5 ? 7 : 0);
        if (schema < 3) {
            EXPECT_EQ(r.addrForward.m_strAddress, "555-1234");
            EXPECT_EQ(r.addrForward.m_dwType, 2u);
        }
        ASSERT_NE(doc.GetFolder(CFolder::kInbox), nullptr);
        EXPECT_EQ(doc.GetFolder(CFolder::kInbox)->GetRecord().wReserved, 1);
        // The old password becomes a hash that still takes the same code.
        EXPECT_TRUE(IsPasswordHash(r.strPassword));
        EXPECT_TRUE(ComparePassword(r.strPassword, "abc1"));
        EXPECT_TRUE(doc.IsModified());
        ASSERT_TRUE(doc.SaveModified());
        const QByteArray saved = ReadFile(file);
        EXPECT_EQ(saved.left(6), DW(0xDEADBEEF) + W(7));
        EXPECT_FALSE(saved.contains(oldForm.c_str()));
        EXPECT_EQ(ReadFile(kept), oldFile);
        CMailboxDoc again(m_context, 7, FALSE);
        ASSERT_TRUE(again.Load(FALSE));
        EXPECT_EQ(again.GetRecordPtr()->strPagerText, r.strPagerText);
        EXPECT_EQ(again.GetRecordPtr()->strPassword, r.strPassword);
        EXPECT_FALSE(again.IsModified());
    }
}

TEST_F(MailboxDocTest, OddPlacementAndFontLengthsNeverOverflow)
{
    const QString file = Register(3, "Odd");
    auto doc = NewDoc(3);
    Save(*doc);
    const QByteArray good = ReadFile(file);
    const int placementAt = 4 + 2 + 2 + 4 + 4 + 25; // magic to the directory
    struct Case
    {
        unsigned placementLength;
        bool loads;
    };
    for (Case c : {Case{50, true}, Case{20, true}, Case{0x7FFFFFFF, false}}) {
        SCOPED_TRACE(c.placementLength);
        QByteArray bytes = good;
        QByteArray block = bytes.mid(placementAt + 4, 44);
        block.resize(static_cast<qsizetype>(std::min(c.placementLength, 50u)), '\x55');
        bytes.replace(placementAt, 4 + 44, DW(c.placementLength) + block);
        WriteFile(file, bytes);
        CMailboxDoc loaded(m_context, 3, FALSE);
        EXPECT_EQ(loaded.Load(FALSE), c.loads);
        if (c.loads) {
            EXPECT_EQ(loaded.GetInfoWindowX(), 18);
        }
    }
    // A font block of 40 bytes is read and dropped.
    QByteArray bytes = good;
    const int fontAt = static_cast<int>(bytes.indexOf(W(60) + Zeros(60)));
    ASSERT_GT(fontAt, 0);
    bytes.replace(fontAt, 62, W(40) + QByteArray(40, '\x09'));
    WriteFile(file, bytes);
    CMailboxDoc loaded(m_context, 3, FALSE);
    ASSERT_TRUE(loaded.Load(FALSE));
    EXPECT_EQ(loaded.GetFont(), CMailboxDoc::WindowFont{});
    EXPECT_EQ(loaded.GetDefaultCoverPage(), "Default Cover Page.kxp");
}

TEST_F(MailboxDocTest, DamagedSystemMailboxIsReportedKeptAsideAndItsFilesStay)
{
    const QString file = Register(0, "System");
    const QString component = QFileInfo(file).dir().filePath("0000ABCD.WAV");
    WriteFile(component, "RIFF");
    WriteFile(file, DW(0xDEADBEEF) + W(7) + W(3) + DW(0) + S("Sys"));

    CMailboxDoc refused(m_context, 0, FALSE);
    EXPECT_FALSE(refused.Load(FALSE));
    ASSERT_EQ(m_host->m_DamageReports.size(), 1u);
    EXPECT_EQ(QString::fromStdString(m_host->m_DamageReports[0]), file + ".damaged");
    EXPECT_EQ(ReadFile(file + ".damaged").size(), 4 + 2 + 2 + 4 + 4);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(component));
    EXPECT_TRUE(m_host->m_Creates.empty());

    // Damaged again; this time the user wants a new empty record.
    WriteFile(file, "garbage");
    m_host->m_bAnswerYes = true;
    CMailboxDoc recreated(m_context, 0, FALSE);
    ASSERT_TRUE(recreated.Load(FALSE));
    EXPECT_EQ(QString::fromStdString(m_host->m_DamageReports.back()), file + ".damaged-2");
    ASSERT_EQ(m_host->m_Creates.size(), 1u);
    EXPECT_EQ(m_host->m_Creates[0].second, CStoreHost::CreateMode::KeepFiles);
    EXPECT_TRUE(QFile::exists(component));
    EXPECT_TRUE(QFile::exists(file + ".damaged"));
    EXPECT_EQ(recreated.GetFolders().size(), 6u);
}

TEST_F(MailboxDocTest, DamageThatStillReadsAsAMailboxIsReportedAndTheFileKept)
{
    // Damage that leaves a file the loader could take for a smaller mailbox: a first word that
    // reads as an old file's mailbox id, a count cut short with the rest of the file after it.
    struct Case
    {
        const char* what;
        qsizetype at;
        qsizetype count;
    };
    const Case cases[] = {
        {"the first 16 bytes", 0, 16},
        {"40 bytes from offset 200", 200, 40},
    };
    const QString file = Register(0, "System");
    FilledDoc(0, 6);
    const QByteArray original = ReadFile(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray damaged = original;
        for (qsizetype i = c.at; i < c.at + c.count; ++i)
            damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
        WriteFile(file, damaged);
        m_host->m_DamageReports.clear();
        CMailboxDoc doc(m_context, 0, FALSE);
        EXPECT_FALSE(doc.Load(FALSE));
        ASSERT_EQ(m_host->m_DamageReports.size(), 1u);
        const QString keptAs = QString::fromStdString(m_host->m_DamageReports[0]);
        EXPECT_EQ(ReadFile(keptAs), damaged);
        EXPECT_FALSE(QFile::exists(file));
        QFile::remove(keptAs);
    }
}

TEST_F(MailboxDocTest, AnIndexEntryNamingAnotherFileKeepsTheMailboxsOwnFileAside)
{
    // The index's entry names a file that is not there, while the mailbox's own record file
    // holds its messages: the new record it gets must not take that file's place unseen.
    const QString file = Register(0, "System");
    FilledDoc(0, 6);
    const QByteArray original = ReadFile(file);
    m_host->m_pIndex->FindEntry(0)->m_strFilename = (file + "x").toStdString();
    m_host->m_bAnswerYes = true;

    CMailboxDoc doc(m_context, 0, FALSE);
    ASSERT_TRUE(doc.Load(FALSE));
    ASSERT_EQ(m_host->m_DamageReports.size(), 1u);
    EXPECT_EQ(QString::fromStdString(m_host->m_DamageReports[0]), file + ".damaged");
    EXPECT_EQ(ReadFile(file + ".damaged"), original);
    EXPECT_TRUE(m_host->m_Warnings.empty());
    // The new record lies at the mailbox's own place, and the index names it there.
    EXPECT_EQ(doc.GetFilePath(), file.toStdString());
    EXPECT_EQ(m_host->m_pIndex->GetMailboxFilename(0), file.toStdString());
    EXPECT_EQ(doc.GetFolders().size(), 6u);
    EXPECT_EQ(InboxSize(doc), 0u);
}

TEST_F(MailboxDocTest, MissingRecordFileIsOfferedForRecreationOnlyWithConsent)
{
    Register(4, "Four");
    CMailboxDoc declined(m_context, 4, FALSE);
    EXPECT_FALSE(declined.Load(FALSE));
    EXPECT_EQ(m_host->m_Questions, std::vector<UINT>{6408});
    EXPECT_TRUE(m_host->m_Creates.empty());

    // The system mailbox is told about and made again.
    const QString system = Register(0, "System");
    CMailboxDoc doc(m_context, 0, FALSE);
    ASSERT_TRUE(doc.Load(FALSE));
    EXPECT_EQ(m_host->m_Warnings, std::vector<UINT>{6460});
    EXPECT_TRUE(QFile::exists(system));
}

TEST_F(MailboxDocTest, NewMailboxHasTheStandardFoldersAndDefaults)
{
    Register(5, "Five");
    auto doc = NewDoc(5);
    doc->CreateStandardFolders();
    std::vector<DWORD> types;
    for (const auto& folder : doc->GetFolders())
        types.push_back(folder->GetRecord().dwFolderType);
    EXPECT_EQ(types, (std::vector<DWORD>{1, 2, 3, 7, 6, 9}));
    EXPECT_EQ(doc->GetFolder(CFolder::kDeleted)->GetRecord().strName, "Deleted");
    // The conversation folder shows only where the line can record or it holds something.
    EXPECT_FALSE(doc->GetFolder(CFolder::kConversation)->m_bShown);
    const MAILBOX_RECORD& r = *doc->GetRecordPtr();
    EXPECT_EQ(r.wMaxMessageLength, 180);
    EXPECT_TRUE(r.bLimitMessageLength);
    EXPECT_EQ(r.wFaxRetries, 3);
    EXPECT_EQ(r.wFaxRetryInterval, 5);
    EXPECT_TRUE(r.bStoreSentMail);
    EXPECT_TRUE(r.bPasswordPhone);
    EXPECT_FALSE(r.bPasswordLocal);
    EXPECT_EQ(doc->GetOwner().strName, "Five");

    m_host->m_Strings.erase(1673);
    auto without = NewDoc(5);
    without->CreateStandardFolders();
    EXPECT_EQ(without->GetFolders().size(), 5u);
    EXPECT_EQ(without->GetFolder(CFolder::kDeleted), nullptr);
}

TEST_F(MailboxDocTest, MailboxBeyondTheShortObjectNumbersSavesAndLoads)
{
    // Each message and its sound are two records: 20,000 messages pass 0x7FFF records.
    constexpr int kMessages = 20000;
    Register(13, "Thirteen");
    auto doc = NewDoc(13);
    doc->CreateStandardFolders();
    CFolder* inbox = doc->GetFolder(CFolder::kInbox);
    for (int i = 0; i < kMessages; ++i) {
        auto message = std::make_unique<CIncoming>();
        message->AddChild(std::make_unique<CAudio>());
        inbox->AddChild(std::move(message));
    }
    Save(*doc);

    CMailboxDoc loaded(m_context, 13, FALSE);
    ASSERT_TRUE(loaded.Load(FALSE));
    const auto& messages = loaded.GetFolder(CFolder::kInbox)->GetChildList();
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kMessages));
    EXPECT_NE(dynamic_cast<CIncoming*>(messages.back().get()), nullptr);
    ASSERT_EQ(messages.back()->GetChildList().size(), 1u);
    EXPECT_NE(dynamic_cast<CAudio*>(messages.back()->GetChildList()[0].get()), nullptr);
    EXPECT_TRUE(m_host->m_SaveFailures.empty());
}

TEST_F(MailboxDocTest, FailedSaveKeepsTheOldFileAndTheDocumentModified)
{
    const QString file = Register(6, "Six");
    auto doc = NewDoc(6);
    Save(*doc);
    const QByteArray before = ReadFile(file);
    // The directory is replaced by a file: nothing can be written there.
    const QString dir = QFileInfo(file).path();
    ASSERT_TRUE(QFile::rename(file, DataPath("keep")));
    ASSERT_TRUE(QDir(dir).removeRecursively());
    WriteFile(dir, "not a directory");
    EditRecord(*doc, [&](MAILBOX_RECORD& r) { r.strPrinter = "changed"; });
    doc->SetAutoSave(TRUE);
    doc->Changed();
    CSaveQueue::Instance().WaitUntilIdle();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(m_host->m_SaveFailures.size(), 1u);
    EXPECT_EQ(ReadFile(DataPath("keep")), before);
    doc->SetModifiedFlag(FALSE);
}

TEST_F(MailboxDocTest, ASettingMarksTheDocumentOnlyWhenItChangesAndThenReachesTheFile)
{
    const QString file = Register(13, "Set");
    auto doc = NewDoc(13);
    Save(*doc);
    using Change = std::function<void(CMailboxDoc&)>;
    struct Case
    {
        const char* what;
        Change same;  // sets the value it holds
        Change other; // sets another value
    };
    const Case cases[] = {
        {"greeting",
         [](CMailboxDoc& d) { d.SetGreetingFilename(d.GetRecordPtr()->strGreetingFilename); },
         [](CMailboxDoc& d) { d.SetGreetingFilename("hello.wav"); }},
        {"record quality", [](CMailboxDoc& d) { d.SetRecordQuality(d.GetRecordQuality()); },
         [](CMailboxDoc& d) { d.SetRecordQuality("GSM 6.10, 8.000 kHz, Mono"); }},
        {"owner details", [](CMailboxDoc& d) { d.SetOwner(d.GetOwner()); },
         [](CMailboxDoc& d) {
             MAILBOX_OWNER owner = d.GetOwner();
             owner.strCompany = "Berg & Co";
             d.SetOwner(owner);
         }},
        {"text to speech", [](CMailboxDoc& d) { d.SetTextToSpeech(d.GetTextToSpeech()); },
         [](CMailboxDoc& d) { d.SetTextToSpeech(!d.GetTextToSpeech()); }},
        {"tool bar", [](CMailboxDoc& d) { d.SetToolBarShown(d.IsToolBarShown()); },
         [](CMailboxDoc& d) { d.SetToolBarShown(!d.IsToolBarShown()); }},
        // The record goes in as a whole; a new forward address alone is a change too.
        {"forward address", [](CMailboxDoc& d) { EditRecord(d, [](MAILBOX_RECORD&) {}); },
         [](CMailboxDoc& d) {
             EditRecord(d, [](MAILBOX_RECORD& r) { r.addrForward.m_strAddress = "5550199"; });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(doc->IsModified());
        c.same(*doc);
        EXPECT_FALSE(doc->IsModified());
        const QByteArray before = ReadFile(file);
        c.other(*doc);
        EXPECT_TRUE(doc->IsModified());
        ASSERT_TRUE(doc->SaveModified());
        EXPECT_NE(ReadFile(file), before);
    }
}

TEST_F(MailboxDocTest, KilledSaveLeavesThePreviousFileWhole)
{
    const QString file = Register(8, "Eight");
    auto doc = NewDoc(8);
    Save(*doc);
    const QByteArray before = ReadFile(file);
    EditRecord(*doc, [&](MAILBOX_RECORD& r) { r.strPrinter = "half written"; });
    EXPECT_TRUE(KillDuringSave(file, [&](CArchive& ar) { doc->Serialize(ar); }));
    EXPECT_EQ(ReadFile(file), before);
    CMailboxDoc loaded(m_context, 8, FALSE);
    EXPECT_TRUE(loaded.Load(FALSE));
}

// What the disk holds of a record file: the file with what its journal holds applied.
QByteArray OnDisk(const QString& file)
{
    auto replay = recordjournal::ReadWithChanges(file);
    if (!replay || !replay.value()) {
        QFile whole(file);
        return whole.open(QIODevice::ReadOnly) ? whole.readAll() : QByteArray();
    }
    EXPECT_FALSE(replay.value()->damage);
    return replay.value()->content;
}

TEST_F(MailboxDocTest, SavesInTheBackgroundLandInOrderAndALoadWaitsForThem)
{
    const QString file = Register(14, "Fourteen");
    auto doc = FilledDoc(14, 200);
    for (int i = 0; i < 5; ++i) {
        AddMessage(*doc);
        doc->SaveInBackground();
        EXPECT_FALSE(doc->IsModified());
    }
    // Nothing is left to hand over: the call waits for what is on its way.
    int cameBack = 0;
    doc->SaveInBackground([&](const StoreFileResult& saved) {
        EXPECT_TRUE(saved);
        EXPECT_EQ(OnDisk(file), StoredBytes([&](CArchive& ar) { doc->Serialize(ar); }));
        ++cameBack;
    });
    // A load while saves may still be on their way reads the last state handed over.
    CMailboxDoc loaded(m_context, 14, FALSE);
    ASSERT_TRUE(loaded.Load(FALSE));
    EXPECT_EQ(InboxSize(loaded), 205u);
    // The disk holds what a whole save writes now, byte for byte, the shared records included;
    // the file itself once the journal is folded at the close.
    CSaveQueue::Instance().WaitUntilIdle();
    EXPECT_EQ(cameBack, 1);
    const QByteArray whole = StoredBytes([&](CArchive& ar) { doc->Serialize(ar); });
    EXPECT_EQ(OnDisk(file), whole);
    doc.reset();
    EXPECT_EQ(ReadFile(file), whole);
    EXPECT_TRUE(m_host->m_SaveFailures.empty());
}

TEST_F(MailboxDocTest, ALoadedLargeMailboxSavesIntoAKeptRoomWithoutPageFaultsAndByteForByte)
{
    // A content beyond a megabyte: saved into fresh memory, it would meet a page fault for each
    // of its pages on this thread.
    const QString file = Register(18, "Eighteen");
    FilledDoc(18, 8000).reset();
    CMailboxDoc doc(m_context, 18, FALSE);
    ASSERT_TRUE(doc.Load(FALSE));
    CSaveQueue::Instance().WaitUntilIdle();
    const auto faults = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    };
    CFolder* inbox = doc.GetFolder(CFolder::kInbox);
    // The first save after the load, a smaller content, a larger one: what the room held
    // before never shows in the file.
    const std::function<void()> changes[] = {
        [&] { AddMessage(doc); },
        [&] {
            for (int i = 0; i < 500; ++i)
                inbox->RemoveChild(inbox->GetChildList().front().get());
            doc.SetModifiedFlag();
        },
        [&] {
            for (int i = 0; i < 100; ++i)
                AddMessage(doc);
        },
    };
    for (const auto& change : changes) {
        change();
        const long before = faults();
        const qint64 journalBefore = QFileInfo(recordjournal::JournalPath(file)).size();
        doc.SaveInBackground();
        const long met = faults() - before;
        CSaveQueue::Instance().WaitUntilIdle();
        const QByteArray saved = OnDisk(file);
        // A change that goes to the journal is made in memory of its own, as large as it is.
        const long changePages =
            2 *
            static_cast<long>(QFileInfo(recordjournal::JournalPath(file)).size() - journalBefore) /
            4096;
        EXPECT_EQ(saved, StoredBytes([&](CArchive& ar) { doc.Serialize(ar); }));
        // The pages of the content as the save wrote it, its person records kept by share: fresh
        // memory would meet a fault for each. What the heap itself maps again after the freed
        // messages is no part of the room.
        const auto pages =
            static_cast<long>(saved.size() - InboxSize(doc) * AddrRecordLayout::kSize) / 4096;
        // Under the address sanitizer its shadow of the written memory meets faults of its own.
        if (!kx::test::kAddressSanitizer) {
            EXPECT_LT(met, pages / 4 + std::max(0L, changePages));
        }
    }
    EXPECT_EQ(InboxSize(doc), 7601u);
    EXPECT_TRUE(m_host->m_SaveFailures.empty());
}

TEST_F(MailboxDocTest, FailedBackgroundSaveKeepsTheChangeForTheNextSave)
{
    struct Case
    {
        int error;
        int questions; // a full disk asks whether to try again; the fake user gives up
    };
    for (const Case c : {Case{EIO, 0}, Case{ENOSPC, 1}}) {
        SCOPED_TRACE(c.error);
        m_host->m_SaveFailures.clear();
        m_host->m_nDiskFullQuestions = 0;
        const QString file = Register(15, "Fifteen");
        auto doc = FilledDoc(15, 20);
        const QByteArray before = ReadFile(file);
        AddMessage(*doc);
        kxFaultArm(QFile::encodeName(QFileInfo(file).path()).constData(), 1, c.error);
        doc->SaveInBackground();
        CSaveQueue::Instance().WaitUntilIdle();
        kxFaultDisarm();
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(m_host->m_SaveFailures.size(), 1u);
        EXPECT_EQ(m_host->m_nDiskFullQuestions, c.questions);
        EXPECT_EQ(ReadFile(file), before);
        ASSERT_TRUE(doc->SaveModified());
        CMailboxDoc loaded(m_context, 15, FALSE);
        ASSERT_TRUE(loaded.Load(FALSE));
        EXPECT_EQ(InboxSize(loaded), 21u);
    }
}

TEST_F(MailboxDocTest, AKillLosesNothingThatCameBackAndLeavesAWholeFile)
{
    // Large enough that a kill right after handing the save over often meets it being written.
    constexpr int kMessages = 3000;
    Register(16, "Sixteen");
    FilledDoc(16, kMessages).reset();
    struct Case
    {
        const char* what;
        bool waitForTheSave;
    };
    const Case cases[] = {{"killed once the save came back", true},
                          {"killed right after handing it over", false},
                          {"killed right after handing it over, again", false},
                          {"killed right after handing it over, a third time", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The change is made to the mailbox as its file holds it after the kill before, as the
        // program opens it again: a document that went on from another state would find its
        // changes against a content the file no longer holds.
        CMailboxDoc doc(m_context, 16, FALSE);
        ASSERT_TRUE(doc.Load(FALSE));
        const std::size_t before = InboxSize(doc);
        const pid_t child = fork();
        if (child == 0) {
            AddMessage(doc);
            doc.SaveInBackground();
            if (c.waitForTheSave)
                CSaveQueue::Instance().WaitUntilIdle();
            ::kill(::getpid(), SIGKILL);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        CMailboxDoc loaded(m_context, 16, FALSE);
        ASSERT_TRUE(loaded.Load(FALSE));
        const std::size_t after = InboxSize(loaded);
        if (c.waitForTheSave) {
            EXPECT_EQ(after, before + 1);
        } else {
            EXPECT_TRUE(after == before || after == before + 1) << after;
        }
    }
    EXPECT_TRUE(m_host->m_SaveFailures.empty());
}

TEST_F(MailboxDocTest, PasswordHashTakesTheTypedAndKeyedFormsOnly)
{
    const QString file = Register(9, "Nine");
    auto doc = NewDoc(9);
    EditRecord(*doc, [&](MAILBOX_RECORD& r) { r.bPasswordLocal = TRUE; });
    doc->SetPassword("Abc1");
    const std::string stored = doc->GetRecordPtr()->strPassword;
    EXPECT_TRUE(IsPasswordHash(stored));
    struct Case
    {
        const char* typed;
        bool matches;
    };
    for (Case c : {Case{"Abc1", true}, Case{"abc1", true}, Case{"2221", true}, Case{"2222", false},
                   Case{"", false}, Case{"Abc", false}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ComparePassword(stored, c.typed), c.matches);
    }
    Save(*doc);
    const QByteArray bytes = ReadFile(file);
    EXPECT_TRUE(bytes.contains(QByteArray::fromStdString(stored)));
    EXPECT_FALSE(bytes.contains("2221"));
    EXPECT_FALSE(bytes.contains("1222"));

    CMailboxDoc wrong(m_context, 9, FALSE);
    m_host->m_TypedPasswords = {"2222"};
    EXPECT_FALSE(wrong.Load(TRUE));
    CMailboxDoc right(m_context, 9, FALSE);
    m_host->m_TypedPasswords = {"wrong", "ABC1"};
    EXPECT_TRUE(right.Load(TRUE));
}

TEST(MailboxPassword, ScrambleIsUndoneAndNeverMakesZeroBytes)
{
    for (const std::string text : {"", "a", "aa", "1222", "#*0991", "abcabc"}) {
        SCOPED_TRACE(text);
        const std::string scrambled = ScramblePassword(text);
        EXPECT_EQ(scrambled.find('\0'), std::string::npos);
        EXPECT_EQ(UnscramblePassword(scrambled), text);
    }
}
