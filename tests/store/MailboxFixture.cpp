/*
 * Runs real mailbox documents for tests under a counting manager and answers their service calls
 * with recorded or preset replies. The test constructor points the shared context at the fakes;
 * MakeMailbox() then registers a mailbox and opens it, and the helpers build messages with their
 * parts before filing them. The manager keeps one document per id, counts its opens and saves it
 * at the last close. The destructor closes the documents while the fakes still answer, and only
 * then detaches the context from them.
 */
#include "MailboxFixture.h"

#include "platform/kxhelp/kxhelp.h"
#include "store/CMailboxData.h"
#include "store/StoreFiles.h"

#include <QDir>
#include <QFile>

CMailboxDoc* ManagedStoreHost::OpenMailbox(DWORD mailboxId, BOOL checkPassword)
{
    if (std::find(m_FailingOpens.begin(), m_FailingOpens.end(), mailboxId) != m_FailingOpens.end())
        return nullptr;
    // An open document is shared: a second open raises the count from 1 to 2 and ignores
    // checkPassword.
    auto it = m_Docs.find(mailboxId);
    if (it != m_Docs.end()) {
        ++it->second.locks;
        return it->second.doc.get();
    }
    if (m_pIndex->FindEntry(mailboxId) == nullptr)
        return nullptr;
    auto doc = std::make_unique<CMailboxDoc>(*m_pContext, mailboxId, TRUE);
    // The entry is in the map before Load() and the upgrade steps run, so an OpenMailbox() for the
    // same id from inside them shares this document instead of starting a second load. A failed
    // load has to take the entry out again.
    Held& held = m_Docs[mailboxId];
    held.doc = std::move(doc);
    held.locks = 1;
    if (!held.doc->Load(checkPassword)) {
        m_Docs.erase(mailboxId);
        return nullptr;
    }
    held.doc->ConvertUpgradedFiles();
    held.doc->MoveFaxQueueToDrafts();
    return m_Docs[mailboxId].doc.get();
}

void ManagedStoreHost::CloseMailbox(DWORD mailboxId)
{
    auto it = m_Docs.find(mailboxId);
    // Closing an id that is not open does nothing. With two locks the first close leaves 1 and
    // returns; the second reaches 0 and goes on.
    if (it == m_Docs.end() || --it->second.locks > 0)
        return;
    // The document leaves the map before it is saved, so IsMailboxOpen() already answers no during
    // the save. The local pointer keeps it alive until the function ends.
    std::unique_ptr<CMailboxDoc> doc = std::move(it->second.doc);
    m_Docs.erase(it);
    if (auto saved = doc->SaveModified(); !saved)
        ReportSaveFailure(saved.error());
}

void ManagedStoreHost::CloseAll()
{
    // CloseMailbox() erases the entry, so each pass starts again from begin(). Setting the count
    // to 1 makes one close enough, however many opens are outstanding.
    while (!m_Docs.empty()) {
        const DWORD id = m_Docs.begin()->first;
        m_Docs.begin()->second.locks = 1;
        CloseMailbox(id);
    }
}

void FakeViewer::Destroy()
{
    m_bDestroyed = true;
    // A message waiting for its viewer can be deleted inside this call, so m_message is not
    // touched afterwards.
    m_message.OnViewerDestroyed();
}

CMessageViewer* FakeStoreServices::CreateViewer(CMessage& message, QObject*)
{
    m_Viewers.push_back(std::make_unique<FakeViewer>(message));
    return m_Viewers.back().get();
}

CStoreUser::Answer FakeStoreServices::MessageBox(QObject*, const std::string& text, Buttons, Icon)
{
    m_Boxes.push_back(text);
    if (m_Answers.empty())
        return Answer::Yes;
    const Answer answer = m_Answers.front();
    m_Answers.pop_front();
    return answer;
}

BOOL FakeStoreServices::EditRecipients(QObject*, Recipients& recipients)
{
    if (!m_recipients)
        return FALSE;
    recipients.recipients.clear();
    for (const auto& [name, type] : *m_recipients) {
        auto address = std::make_unique<CMsgAddress>();
        address->m_strName = name;
        address->m_strAddress = "555" + name;
        address->m_dwType = type;
        recipients.recipients.push_back(std::move(address));
    }
    return TRUE;
}

MailboxTest::MailboxTest() : StoreTest(std::make_unique<ManagedStoreHost>())
{
    // By printf rules a first formatting with 2 gives "%02lu - %s", and a second with 3 and Ann
    // gives "03 - Ann".
    m_host->m_Strings[2] = "%%0%dlu - %%s";
    m_services.m_pHost = m_host.get();
    m_context.SetServices(m_services);
    m_context.SetUser(m_services);
    m_context.SetViews(m_services);
}

MailboxTest::~MailboxTest()
{
    Host().CloseAll();
    // m_services is destroyed before the members of the base class, so the context must stop
    // pointing at it here.
    m_context.SetViews(*m_host);
    m_context.SetUser(*m_host);
    m_context.SetServices(m_noServices);
}

CMailboxDoc& MailboxTest::MakeMailbox(DWORD id, const char* name)
{
    MAILBOX_RECORD record;
    record.idMailbox = id;
    m_host->CreateMailbox(record, TRUE, CStoreHost::CreateMode::Fresh);
    record.strUserName = name;
    EXPECT_EQ(m_host->AddMailbox(record), 0);
    // OpenMailbox() refuses an id without an index entry, so the mailbox is added first. This one
    // lock is held until CloseAll().
    CMailboxDoc* doc = m_host->OpenMailbox(id, FALSE);
    EXPECT_NE(doc, nullptr);
    return *doc;
}

CIncoming* MailboxTest::Receive(CMailboxDoc& mailbox, bool sound, bool image,
                                const std::string& callerNumber)
{
    MSG_HEADER header;
    header.dwMessageId = static_cast<DWORD>(m_host->m_pData->NextMessageId());
    header.dwFolderId = CFolder::kInbox;
    header.dwMailboxId = mailbox.GetMailboxId();
    header.originator.m_strName = "Caller";
    header.originator.m_strAddress = callerNumber;
    header.originator.m_dwType = CMsgAddress::kTypeVoice;
    INCOMING_RECORD record;
    record.bUnread = TRUE;
    record.strCallerNumber = callerNumber;
    auto message = std::make_unique<CIncoming>(m_context, header, record);
    message->SetSubject("Hello");
    // The plain pointer is taken before ownership moves to the mailbox. Parts go on before
    // AddMessage(), because filing into the Inbox prints and forwards them.
    CIncoming* incoming = message.get();
    if (sound)
        AddSound(mailbox, *message);
    if (image)
        AddImage(mailbox, *message);
    std::unique_ptr<CMessage> filed = std::move(message);
    EXPECT_EQ(mailbox.AddMessage(filed), 0);
    return incoming;
}

std::unique_ptr<COutgoing> MailboxTest::NewOutgoing(CMailboxDoc& mailbox, DWORD folder)
{
    MSG_HEADER header;
    header.dwMessageId = static_cast<DWORD>(m_host->m_pData->NextMessageId());
    header.dwFolderId = folder;
    header.dwMailboxId = mailbox.GetMailboxId();
    return std::make_unique<COutgoing>(m_context, header, OUTGOING_RECORD{"note", m_context.Now()});
}

CAudio* MailboxTest::AddSound(CMailboxDoc& mailbox, CMessage& message)
{
    COMPONENT_IDS ids;
    ids.dwComponentId = static_cast<DWORD>(m_host->m_pData->NextComponentId());
    ids.dwMessageId = message.GetHeader()->dwMessageId;
    auto audio = std::make_unique<CAudio>(ids);
    audio->m_strWaveFilename = mailbox.GetUniqueFilename("WAV").value_or("");
    CAudio* added = audio.get();
    message.AddChild(std::move(audio));
    return added;
}

CFax* MailboxTest::AddImage(CMailboxDoc& mailbox, CMessage& message)
{
    COMPONENT_IDS ids;
    ids.dwComponentId = static_cast<DWORD>(m_host->m_pData->NextComponentId());
    ids.dwMessageId = message.GetHeader()->dwMessageId;
    auto fax = std::make_unique<CFax>(ids);
    fax->SetPath(mailbox.GetUniqueFilename("TIF").value_or(""));
    CFax* added = fax.get();
    message.AddChild(std::move(fax));
    return added;
}

std::vector<DWORD> MailboxTest::Ids(const CMailboxDoc& mailbox, DWORD folder)
{
    std::vector<DWORD> ids;
    if (const CFolder* f = mailbox.GetFolder(folder)) {
        // GetNextMessage() advances pos itself, so the ids come out in folder order.
        for (CFolder::Position pos = f->GetFirstMessagePosition(); pos != CFolder::kEnd;)
            ids.push_back(f->GetNextMessage(pos)->GetHeader()->dwMessageId);
    }
    return ids;
}

QStringList MailboxTest::Files(const CMailboxDoc& mailbox)
{
    MAILBOX_RECORD record;
    mailbox.GetRecord(record);
    QStringList files =
        QDir(QString::fromStdString(record.strMailboxDir))
            .entryList({QStringLiteral("*.WAV"), QStringLiteral("*.TIF")}, QDir::Files, QDir::Name);
    return files;
}
