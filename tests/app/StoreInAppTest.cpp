// The message store inside the real application object: the application's store host and
// services, the shipped resource module and the mailbox files on disk, with nothing faked.
#include "app/CKexApp.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/StoreIds.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CStoreViews.h"
#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// Runs the message store inside a real CKexApp and checks its effects in the files on disk. Most
// tests change something through the application, destroy it, start a new one over the same data
// directory and look at what that one loads. StartApp does this replacement, and AddMailbox and
// Receive supply the mailboxes and messages. Files are altered or moved by hand while no
// application exists, so that none can write its old state over them. One test instead installs a
// recording set of views to see which frames are refreshed.
class StoreInAppTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsReady());
        StartApp();
    }
    void TearDown() override { m_app.reset(); }

    // The old application is destroyed before the new one is constructed. Assigning the new one
    // directly would have both alive at once over the same files.
    void StartApp()
    {
        m_app.reset();
        m_app = std::make_unique<CKexApp>();
        ASSERT_TRUE(m_app->InitInstance());
    }

    // Creating and adding are separate calls on the same record, and both return 0 on success. The
    // id is handed back so that a test can name it in one line.
    DWORD AddMailbox(DWORD id)
    {
        MAILBOX_RECORD record;
        record.idMailbox = id;
        EXPECT_EQ(m_app->CreateMailbox(record, TRUE), 0);
        EXPECT_EQ(m_app->AddMailbox(record), 0);
        return id;
    }

    // Puts an unread voice message into the Inbox and returns its id. The id is drawn from the
    // application's counter, so each call uses one up.
    DWORD Receive(CMailboxDoc& mailbox)
    {
        MSG_HEADER header;
        header.dwMessageId = static_cast<DWORD>(m_app->GetMailboxData()->NextMessageId());
        header.dwFolderId = CFolder::kInbox;
        header.dwMailboxId = mailbox.GetMailboxId();
        header.originator.m_strName = "Caller";
        header.originator.m_dwType = CMsgAddress::kTypeVoice;
        INCOMING_RECORD record;
        record.bUnread = TRUE;
        // Typed as the base pointer because AddMessage takes the unique_ptr by reference, and a
        // pointer to CIncoming would not bind to it as the same type.
        std::unique_ptr<CMessage> message =
            std::make_unique<CIncoming>(m_app->GetStoreContext(), header, record);
        EXPECT_EQ(mailbox.AddMessage(message), 0);
        // Read from the local header, since the message pointer may be empty after AddMessage.
        return header.dwMessageId;
    }

    // A fresh application over the same data directory: what the files hold.
    void Restart() { StartApp(); }

    // Declared before m_app, so the directory is still there when the application is destroyed.
    TestIsolation m_dir;
    std::unique_ptr<CKexApp> m_app;
};

} // namespace

TEST_F(StoreInAppTest, MessageOperationsReachTheFilesThroughTheApplication)
{
    const DWORD id = AddMailbox(4);
    // Zero until the first step has received its message. The steps capture it by reference, and
    // the loop looks a message up only once it is set.
    DWORD messageId = 0;
    // Each step works on the mailbox as a fresh application loads it from the files, and the
    // step after it sees its change there.
    using Step = std::function<void(CMailboxDoc&, CMessage*)>;
    // The order matters, as each step first checks what the one before it left behind. The message
    // goes from Inbox to Drafts to Deleted and back to Drafts, so restoring must know the folder
    // it was deleted from, even across a restart.
    const std::pair<const char*, Step> steps[] = {
        {"receive and mark read",
         [&](CMailboxDoc& box, CMessage*) {
             messageId = Receive(box);
             auto* message = dynamic_cast<CIncoming*>(box.FindMessage(messageId));
             ASSERT_NE(message, nullptr);
             message->SetRead(TRUE);
         }},
        {"move to Drafts",
         [&](CMailboxDoc& box, CMessage* message) {
             auto* incoming = dynamic_cast<CIncoming*>(message);
             ASSERT_NE(incoming, nullptr);
             EXPECT_FALSE(incoming->GetIncomingRecord()->bUnread);
             ASSERT_EQ(box.MoveMessage(messageId, CFolder::kDrafts), 0);
         }},
        {"delete",
         [&](CMailboxDoc&, CMessage* message) {
             EXPECT_EQ(message->GetHeader()->dwFolderId, CFolder::kDrafts);
             ASSERT_TRUE(message->Delete());
         }},
        {"restore",
         [&](CMailboxDoc&, CMessage* message) {
             EXPECT_EQ(message->GetHeader()->dwFolderId, CFolder::kDeleted);
             ASSERT_TRUE(message->Undelete());
         }},
        {"back in Drafts",
         [&](CMailboxDoc&, CMessage* message) {
             EXPECT_EQ(message->GetHeader()->dwFolderId, CFolder::kDrafts);
         }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        CMailboxDoc* box = m_app->OpenMailbox(id, FALSE);
        ASSERT_NE(box, nullptr);
        CMessage* message = messageId != 0 ? box->FindMessage(messageId) : nullptr;
        if (messageId != 0) {
            ASSERT_NE(message, nullptr);
        }
        // A failed ASSERT inside a step leaves the lambda alone, not the test, so the mailbox is
        // still closed and the application restarted.
        step(*box, message);
        m_app->CloseMailbox(id);
        Restart();
    }

    // Deleting a mailbox: the question has no window yet, so the answer is No, and it is logged.
    EXPECT_EQ(m_app->ConfirmDeleteMailbox(id), -1);
    EXPECT_NE(m_app->GetMailboxIndex()->FindEntry(id), nullptr);
    QFile log(QString::fromStdString(m_app->GetErrorLogPath()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("question answered No"));
    // DeleteMailbox works from the record without asking, unlike ConfirmDeleteMailbox above. The
    // directory is given with a trailing slash, which GetMailboxPath leaves off.
    MAILBOX_RECORD record;
    record.idMailbox = id;
    record.strMailboxDir = m_app->GetMailboxPath(id) + '/';
    EXPECT_EQ(m_app->DeleteMailbox(record), 0);
    // The index entry must be gone from the file too, not just from the running application's
    // memory.
    Restart();
    EXPECT_EQ(m_app->GetMailboxIndex()->FindEntry(id), nullptr);
    EXPECT_EQ(m_app->OpenMailbox(id, FALSE), nullptr);
    EXPECT_FALSE(QDir(QString::fromStdString(m_app->GetMailboxPath(id))).exists());
}

TEST_F(StoreInAppTest, NewMailboxHasTheStandardFoldersNamedByTheResourceModule)
{
    const DWORD id = AddMailbox(6);
    // Makes the folder names below come from the mailbox file.
    Restart();
    CMailboxDoc* box = m_app->OpenMailbox(id, FALSE);
    ASSERT_NE(box, nullptr);
    const std::map<DWORD, UINT> expected = {
        {CFolder::kInbox, IDS_FOLDER_INBOX},
        {CFolder::kOutbox, IDS_FOLDER_OUTBOX},
        {CFolder::kSentMail, IDS_FOLDER_SENT_MAIL},
        {CFolder::kDeleted, IDS_FOLDER_DELETED},
        {CFolder::kDrafts, IDS_FOLDER_DRAFTS},
        {CFolder::kConversation, IDS_FOLDER_CONVERSATION},
    };
    const CResourceModule& module = CResourceModuleStack::Process().Current();
    // Equal sizes, together with finding each expected folder in the loop, rule out an extra one.
    ASSERT_EQ(box->GetFolders().size(), expected.size());
    for (const auto& [type, nameId] : expected) {
        SCOPED_TRACE(type);
        const CFolder* folder = box->GetFolder(type);
        ASSERT_NE(folder, nullptr);
        // A missing string becomes empty and is reported on the next line; otherwise it could
        // match a folder that has no name either.
        const std::string name = module.LoadString(nameId).value_or("");
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(folder->GetRecord().strName, name);
    }
    m_app->CloseMailbox(id);
}

TEST_F(StoreInAppTest, EveryStringTheStoreAsksForIsInTheShippedModule)
{
    // Every string id of the store's and the mailbox manager's header is in the module.
    QFile header(QStringLiteral(KX_SOURCE_DIR "/resources/module/StoreIds.h"));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    // Matches plain decimal definitions that end the line. One with a trailing comment or a
    // hexadecimal value would be passed over.
    const QRegularExpression define(QStringLiteral("^#define (IDS_\\w+) (\\d+)$"),
                                    QRegularExpression::MultilineOption);
    const CResourceModule& module = CResourceModuleStack::Process().Current();
    int count = 0;
    for (auto it = define.globalMatch(QString::fromUtf8(header.readAll())); it.hasNext(); ++count) {
        const auto match = it.next();
        EXPECT_TRUE(module.HasString(match.captured(2).toUInt()))
            << match.captured(1).toStdString();
    }
    // Guards against a pattern that matches nothing, in which case the loop would check no string
    // and still pass.
    EXPECT_GT(count, 50);

    // And the code asks for strings only by those names: no number written in place of an id.
    // (The store's context comes first where a function takes one, and a message box's owner
    // after it.)
    const QRegularExpression literal(
        QStringLiteral("(LoadString|ShowWarning|AskYesNo|KindName)\\(\\s*\\d"
                       "|FormatStoreString\\(\\w+(\\(\\))?,\\s*\\d"
                       "|StoreMessageBox\\(\\w+(\\(\\))?,\\s*\\w+(\\(\\))?,\\s*\\d"));
    for (const char* folder : {"/store", "/app"}) {
        // Without the Subdirectories flag the iterator reads the two folders themselves and does
        // not descend.
        QDirIterator files(QStringLiteral(KX_SOURCE_DIR) + QLatin1String(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files);
        while (files.hasNext()) {
            QFile source(files.next());
            ASSERT_TRUE(source.open(QIODevice::ReadOnly));
            EXPECT_FALSE(QString::fromUtf8(source.readAll()).contains(literal))
                << source.fileName().toStdString();
        }
    }
}

TEST_F(StoreInAppTest, OldReleaseDataDirectoryIsUpgradedAtStartOnce)
{
    // The running application must be gone before the old index is put in place, or its shutdown
    // could write over it.
    m_app.reset();
    // The previous release's index (version 1): its counters, then mailbox 3 "Anna".
    auto word = [](unsigned v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); };
    // Low half first, so dword(500) gives the bytes F4 01 00 00.
    auto dword = [&](unsigned v) { return word(v & 0xFFFF) + word(v >> 16); };
    auto text = [](const char* t) { return QByteArray(1, char(qstrlen(t))) + t; };
    // The entry is laid out as in an MFC archive: 0xFFFF announces a new class, followed by its
    // schema 1, the name's length 18 and the name itself. Strings carry a one-byte length. The
    // second counter, 500, is the message id counter looked for after the upgrade.
    const QByteArray oldIndex = dword(60) + dword(500) + dword(40) + word(0) + word(1) +
                                word(0xFFFF) + word(1) + word(18) + "CMailboxIndexEntry" +
                                text("<<DefDir>>\\00000003.mbx\\00000003.mbx") + text("Anna") +
                                dword(3);
    const QString indexPath = m_dir.Path("data/MAILBOX.IDX");
    {
        // The inner scope closes the file, so its bytes are on disk before the application starts.
        QFile file(indexPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(oldIndex);
    }
    // The upgrade is asked for by this registry value, and a completed one sets it back to zero.
    const std::array<BYTE, 4> asked{1, 0, 0, 0};
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("\\2.0", "Upgrade Mailboxes", asked));

    StartApp();
    QFile index(indexPath);
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    // The old file began with 3c000000f401, from the counters 60 and 500, so these six bytes show
    // that the index was rewritten.
    EXPECT_EQ(index.read(6).toHex(), QByteArray("cedadefa0300"));
    // The old entry held the macro and backslashes; it now reads as a full path with forward
    // slashes.
    EXPECT_EQ(m_app->GetMailboxIndex()->GetMailboxFilename(3),
              m_app->GetMailboxPath(3) + "/00000003.mbx");
    EXPECT_EQ(m_app->GetMailboxData()->GetMessageIdCounter(), 500);
    EXPECT_EQ(kxhelpGetRegistryLocalBinary("\\2.0", "Upgrade Mailboxes"), std::vector<BYTE>(4, 0));
    const QString log = m_dir.Path("data/UPGRADE.LOG");
    ASSERT_TRUE(QFile::exists(log));

    // Once: the next start leaves the store alone.
    ASSERT_TRUE(QFile::remove(log));
    Restart();
    EXPECT_FALSE(QFile::exists(log));
}

TEST_F(StoreInAppTest, MailboxPathsFollowTheDataDirectoryWhenItMoves)
{
    const DWORD id = AddMailbox(7);
    const QString file = m_dir.Path("data/00000007.mbx/00000007.mbx");
    QFile record(file);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QByteArray bytes = record.readAll();
    record.close();
    // The greeting is stored under the macro, not under the directory it was made in.
    EXPECT_TRUE(bytes.contains("<<DefDir>>/00000007.mbx/Default Mailbox Greeting.wav"));
    // Searches the whole file, so no other stored path may hold the absolute directory either.
    EXPECT_FALSE(bytes.contains(m_dir.Path("data").toUtf8()));

    // The whole data directory moves; the mailbox goes with it.
    m_app.reset();
    ASSERT_TRUE(QDir().rename(m_dir.Path("data"), m_dir.Path("moved")));
    qputenv("KEXORA_DATA_DIR", m_dir.Path("moved").toUtf8());
    StartApp();
    CMailboxDoc* box = m_app->OpenMailbox(id, FALSE);
    ASSERT_NE(box, nullptr);
    // The macro is expanded on loading, so callers see a full path in the new directory.
    EXPECT_EQ(box->GetRecordPtr()->strGreetingFilename,
              m_dir.Path("moved/00000007.mbx/Default Mailbox Greeting.wav").toStdString());
    EXPECT_EQ(box->GetRecordPtr()->strMailboxDir, m_dir.Path("moved/00000007.mbx/").toStdString());
    m_app->CloseMailbox(id);
}

namespace {

// The windows' side of what the store shows, recording the frame titles it is asked to refresh.
class RecordingViews : public CStoreViews
{
public:
    void UpdateViews(DWORD, DWORD) override {}
    BOOL OpenMailboxWindow(CMailboxDoc&) override { return FALSE; }
    BOOL CloseMailboxWindow(DWORD) override { return FALSE; }
    void CloseWindowsForExit(CMailboxDoc&) override {}
    void UpdateFrameTitle(DWORD mailboxId) override { m_Titles.push_back(mailboxId); }
    std::optional<WindowFont> GetMailboxWindowFont(DWORD) override { return std::nullopt; }
    void SetMailboxWindowFont(DWORD, const WindowFont&) override {}
    void ShowMailboxProperties(QObject*, CMailboxDoc&) override {}
    CMessageViewer* CreateViewer(CMessage&, QObject*) override { return nullptr; }
    BOOL ShowComponent(CMsgComponent&, ComponentView) override { return FALSE; }
    void RunIdleOnce() override {}
    BOOL PrintFaxPages(const std::string&, const std::string&) override { return FALSE; }
    BOOL PrintRichText(const std::string&, const std::string&) override { return FALSE; }

    // Mailbox ids in the order of the calls, with repeats kept, so a frame refreshed twice would
    // show.
    std::vector<DWORD> m_Titles;
};

} // namespace

TEST_F(StoreInAppTest, InstalledViewsRefreshTheFrameOfEveryOpenMailbox)
{
    AddMailbox(2);
    AddMailbox(5);
    RecordingViews views;
    m_app->SetStoreViews(&views);
    ASSERT_NE(m_app->OpenMailbox(2, FALSE), nullptr);
    ASSERT_NE(m_app->OpenMailbox(5, FALSE), nullptr);
    m_app->UpdateAllMailboxFrames();
    // Exactly these two entries also mean that opening the mailboxes asked for no title of its
    // own.
    EXPECT_EQ(views.m_Titles, (std::vector<DWORD>{2, 5}));
    m_app->CloseMailbox(2);
    m_app->CloseMailbox(5);
    // The application's own views again: nothing reaches the recorder any more.
    m_app->SetStoreViews(nullptr);
    m_app->UpdateAllMailboxFrames();
    EXPECT_EQ(views.m_Titles.size(), 2u);
}

TEST_F(StoreInAppTest, MissingGlobalDataIsMadeAgainBeyondTheIdsInUse)
{
    const DWORD id = AddMailbox(2);
    CMailboxDoc* mailbox = m_app->OpenMailbox(id, FALSE);
    ASSERT_NE(mailbox, nullptr);
    // Ends up as the id of the newest of the three messages, the highest one in use.
    DWORD last = 0;
    for (int i = 0; i < 3; ++i)
        last = Receive(*mailbox);
    m_app->CloseMailbox(id);
    // The application is ended first, so that it cannot write the file again after its removal.
    m_app.reset();
    ASSERT_TRUE(QFile::remove(m_dir.Path("data/MAILBOX.DAT")));

    Restart();
    // The mailbox and its messages are all there, and the next id is a new one.
    ASSERT_TRUE(QFile::exists(m_dir.Path("data/MAILBOX.DAT")));
    mailbox = m_app->OpenMailbox(id, FALSE);
    ASSERT_NE(mailbox, nullptr);
    EXPECT_NE(mailbox->FindMessage(last), nullptr);
    m_app->CloseMailbox(id);
    // With the counter file gone, the next id has to be derived from the stored messages. A
    // counter starting over would give out an id that one of them already has.
    EXPECT_GT(static_cast<DWORD>(m_app->GetMailboxData()->NextMessageId()), last);
}
