/*
 * Starts an application on a fresh data directory for each test and fills it with mailboxes,
 * messages and parts through the store's own calls. The helpers take the store context and new ids
 * from m_app, so they work only between SetUp and TearDown. MakeMailbox notes each mailbox it
 * opens in m_held, and TearDown closes those. Messages are filed in a mailbox and parts are added
 * to a message, which then own them; the pointers handed back are for looking only.
 */
#include "WindowsFixture.h"

#include "store/CFolder.h"
#include "store/CMailboxData.h"
#include "windows/CMailboxFrame.h"

#include <QDir>

// Owner, buttons and icon are ignored, so a queued answer is returned even if the box did not
// offer it. With one answer queued, the first box gets it and later boxes get Yes.
CStoreUser::Answer TestStoreUser::MessageBox(QObject*, const std::string& text, Buttons, Icon)
{
    m_boxes.push_back(text);
    if (m_answers.empty())
        return Answer::Yes;
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void WindowsTest::SetUp()
{
    ASSERT_TRUE(m_dir.IsReady());
    m_app = std::make_unique<CKexApp>();
    ASSERT_TRUE(m_app->InitInstance());
    m_app->LoadImageLists();
    ASSERT_NE(m_app->GetImageList(1), nullptr);
    ASSERT_TRUE(m_app->OpenMessageStore());
    m_app->SetStoreServices(&m_services);
    m_app->SetStoreUser(&m_user);
    // The application is passed three times because it fills three of the constructor's roles
    // itself.
    m_views = std::make_unique<CMailboxWindows>(*m_app, *m_app, *m_app, m_app->GetResources());
    m_app->SetStoreViews(m_views.get());
}

void WindowsTest::TearDown()
{
    // Windows go first, while the mailboxes they show are still open; then the mailboxes, and last
    // the store that holds them.
    for (CMailboxFrame* frame : CMailboxFrame::OpenFrames())
        frame->DestroyWindow();
    for (DWORD id : m_held)
        m_app->CloseMailbox(id);
    m_app->CloseMessageStore();
    m_app->ExitInstance();
    m_app.reset();
}

CMailboxDoc& WindowsTest::MakeMailbox(DWORD id, const char* name)
{
    MAILBOX_RECORD record;
    record.idMailbox = id;
    EXPECT_EQ(m_app->CreateMailbox(record, TRUE), 0);
    record.strUserName = name;
    EXPECT_EQ(m_app->AddMailbox(record), 0);
    CMailboxDoc* doc = m_app->OpenMailbox(id, FALSE);
    EXPECT_NE(doc, nullptr);
    // Stands for the one OpenMailbox above, which TearDown balances with one CloseMailbox.
    m_held.push_back(id);
    return *doc;
}

CMailboxDoc& WindowsTest::Reload(DWORD id)
{
    CMailboxDoc* open = CMailboxDoc::GetOpenMailbox(m_app->GetStoreContext(), id);
    // A mailbox locked twice needs two closes. It is looked up again after each one, because the
    // last close may leave no open document to ask.
    while (open && open->m_iLockCount > 0) {
        m_app->CloseMailbox(id);
        open = CMailboxDoc::GetOpenMailbox(m_app->GetStoreContext(), id);
    }
    // Opens it once, matching the single entry already in m_held. Callers go on with the returned
    // reference, not the earlier one.
    CMailboxDoc* doc = m_app->OpenMailbox(id, FALSE);
    EXPECT_NE(doc, nullptr);
    return *doc;
}

DWORD WindowsTest::NextMessageId()
{
    return static_cast<DWORD>(m_app->GetMailboxData()->NextMessageId());
}

CIncoming* WindowsTest::Receive(CMailboxDoc& mailbox, const char* subject, std::int64_t received,
                                bool unread)
{
    MSG_HEADER header;
    header.dwMessageId = NextMessageId();
    header.dwFolderId = CFolder::kInbox;
    header.dwMailboxId = mailbox.GetMailboxId();
    header.originator.m_strName = "Anna Caller";
    header.originator.m_strAddress = "5551234";
    header.originator.m_dwType = CMsgAddress::kTypeVoice;
    INCOMING_RECORD record;
    record.bUnread = unread ? TRUE : FALSE;
    record.strCallerName = "Anna Caller";
    record.strCallerNumber = "5551234";
    record.timeReceived = CTime(received);
    auto message = std::make_unique<CIncoming>(m_app->GetStoreContext(), header, record);
    message->SetSubject(subject);
    // Read before the move below, which leaves message empty.
    CIncoming* incoming = message.get();
    // AddMessage works on a pointer to the base class, so the message is moved into one first.
    std::unique_ptr<CMessage> filed = std::move(message);
    EXPECT_EQ(mailbox.AddMessage(filed), 0);
    return incoming;
}

COutgoing* WindowsTest::Outgoing(CMailboxDoc& mailbox, DWORD folder, const char* subject,
                                 std::int64_t date)
{
    MSG_HEADER header;
    header.dwMessageId = NextMessageId();
    header.dwFolderId = folder;
    header.dwMailboxId = mailbox.GetMailboxId();
    auto message = std::make_unique<COutgoing>(m_app->GetStoreContext(), header,
                                               OUTGOING_RECORD{"note", CTime(date)});
    message->SetSubject(subject);
    auto address = std::make_unique<CMsgAddress>();
    address->m_strName = "Bob Fax";
    address->m_strAddress = "5559876";
    address->m_dwType = CMsgAddress::kTypeFax;
    // Every outgoing message gets this one fax recipient, so tests can use the first recipient
    // unchecked.
    message->AddRecipient(std::move(address));
    COutgoing* outgoing = message.get();
    std::unique_ptr<CMessage> filed = std::move(message);
    EXPECT_EQ(mailbox.AddMessage(filed), 0);
    return outgoing;
}

CFax* WindowsTest::AddFax(CMailboxDoc& mailbox, CMessage& message, bool coverPage)
{
    COMPONENT_IDS ids;
    ids.dwComponentId = static_cast<DWORD>(m_app->GetMailboxData()->NextComponentId());
    ids.dwMessageId = message.GetHeader()->dwMessageId;
    auto fax = std::make_unique<CFax>(ids);
    // Sets a name only; a test that opens the fax writes the pages there itself.
    fax->SetPath(mailbox.GetUniqueFilename("TIF").value_or(""));
    fax->m_bCoverPage = coverPage ? TRUE : FALSE;
    CFax* added = fax.get();
    message.AddChild(std::move(fax));
    return added;
}

CAudio* WindowsTest::AddSound(CMailboxDoc& mailbox, CMessage& message)
{
    COMPONENT_IDS ids;
    ids.dwComponentId = static_cast<DWORD>(m_app->GetMailboxData()->NextComponentId());
    ids.dwMessageId = message.GetHeader()->dwMessageId;
    auto audio = std::make_unique<CAudio>(ids);
    // As with a fax, no sound data is written here.
    audio->m_strWaveFilename = mailbox.GetUniqueFilename("WAV").value_or("");
    CAudio* added = audio.get();
    message.AddChild(std::move(audio));
    return added;
}
