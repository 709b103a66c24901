/*
 * Drives an OEM server against a real application and store, with the phone panel replaced by a
 * recorder. A test sends a request to the server's window, the server calls the fake host, and the
 * host logs a line and updates the state the server reads back. Ends of playback return to the
 * server as posted messages, so a test runs Settle before it looks at what followed. The log is
 * the shared record: setup helpers clear it last, and Played filters it.
 */
#include "OemServerFixture.h"

#include "app/main/AppInterfaces.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "store/CAudio.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/MailboxRecord.h"
#include "tests/support/EditRecord.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>

namespace kx::test {

// --- FakeOemHost ------------------------------------------------------------------------------

void FakeOemHost::SwitchLayout(UINT nFamily)
{
    note("Layout " + std::to_string(nFamily));
}

// A toggle, so two presses leave callShown as it was and only the log tells that both arrived.
void FakeOemHost::HandsFree()
{
    note("HandsFree");
    callShown = !callShown;
}

void FakeOemHost::SetMute(BOOL bMute)
{
    note(bMute ? "Mute on" : "Mute off");
    muted = bMute;
}

// The log keeps the level as requested and volume the clamped one: 120 logs "Volume 120" and
// stores 100.
void FakeOemHost::SetSpeakerVolume(int nVolume)
{
    note("Volume " + std::to_string(nVolume));
    // The panel keeps its level within 0 to 100.
    volume = std::clamp(nVolume, 0, 100);
}

BOOL FakeOemHost::ContactAddress(const CMsgAddress& address)
{
    note("Contact " + address.m_strName + " " + address.m_strAddress);
    return contactResult;
}

// Logged even when nothing plays, but the server hears of an end only if a playback was running.
void FakeOemHost::Stop()
{
    note("Stop");
    EndPlayback();
}

void FakeOemHost::PlayMessage(const std::string& file, BOOL bSpin)
{
    note("Play " + file + (bSpin ? " spin" : ""));
    playing = true;
}

// Posts one message per playback: the flag is cleared here, so a second call posts nothing until
// PlayMessage sets it again.
void FakeOemHost::EndPlayback()
{
    if (!playing)
        return;
    playing = false;
    ::PostMessage(server, CInfraredDialogServer::StopAudioPlayMsg(), 0, 0);
}

// Takes over one open of pMailbox from the caller and closes the one held for the mailbox shown
// before. TearDown closes the last.
void FakeOemHost::ShowMailbox(CMailboxDoc* pMailbox, DWORD dwId)
{
    note("Show " + std::to_string(dwId));
    if (current)
        m_app.CloseMailbox(current->GetMailboxId());
    current = pMailbox;
}

void FakeOemHost::SelectRow(int nRow)
{
    note("Select " + std::to_string(nRow));
    selected = nRow;
}

// Row numbers follow this order: Inbox first, then Conversation, each in its folder's child order.
// With no mailbox shown there are no rows.
std::vector<CMessage*> FakeOemHost::Rows() const
{
    std::vector<CMessage*> rows;
    if (!current)
        return rows;
    for (DWORD folderType : {DWORD(CFolder::kInbox), DWORD(CFolder::kConversation)})
        if (const CFolder* folder = current->GetFolder(folderType))
            for (const auto& child : folder->GetChildList())
                rows.push_back(dynamic_cast<CMessage*>(child.get()));
    return rows;
}

// A row outside the list gives null, including -1, the value selected starts with.
CMessage* FakeOemHost::GetRowMessage(int nRow) const
{
    const auto rows = Rows();
    return nRow >= 0 && nRow < static_cast<int>(rows.size()) ? rows[std::size_t(nRow)] : nullptr;
}

// --- OemServerFixture -------------------------------------------------------------------------

void OemServerFixture::SetUp()
{
    ASSERT_TRUE(m_dir.IsReady());
    m_app = std::make_unique<CKexApp>();
    ASSERT_TRUE(m_app->InitInstance());
    ASSERT_TRUE(m_app->OpenMessageStore());
    for (DWORD id : {0u, 1u}) {
        MAILBOX_RECORD record;
        record.idMailbox = id;
        ASSERT_EQ(m_app->CreateMailbox(record, TRUE), 0);
        ASSERT_EQ(m_app->AddMailbox(record), 0);
    }
    // These opens belong to the test and last until TearDown, apart from the ones the fake panel
    // holds.
    m_pSystem = m_app->OpenMailbox(0, FALSE);
    m_pOther = m_app->OpenMailbox(1, FALSE);
    ASSERT_TRUE(m_pSystem && m_pOther);
    m_app->SetOemModeId(kModeId);
    m_host = std::make_unique<FakeOemHost>(*m_app);
}

void OemServerFixture::TearDown()
{
    // The environment outlives the fixture, so a prompt directory left set would reach the next
    // test.
    qunsetenv("KEXORA_PROMPT_DIR");
    // The server goes before the host and the device because it was built on a reference to the
    // host and unloads its library here. The application goes last, as the host and the open
    // mailboxes depend on it.
    if (m_server) {
        m_server->UnloadInfraredLibrary();
        m_server.reset();
    }
    if (m_host && m_host->current)
        m_app->CloseMailbox(m_host->current->GetMailboxId());
    m_host.reset();
    if (m_pSystem)
        m_app->CloseMailbox(0);
    if (m_pOther)
        m_app->CloseMailbox(1);
    m_device.reset();
    m_app->CloseMessageStore();
    m_app->ExitInstance();
    m_app.reset();
}

void OemServerFixture::InstallDevice(OemDeviceVariant variant)
{
    // Without this reset the new device would be built in the same directory before the old one
    // was destroyed.
    m_device.reset();
    m_device = std::make_unique<COemTestDevice>(m_dir.Path("devices"), variant);
}

// Registering needs a device, since m_device is used at the end; a test that clears
// m_bInstallDevice and installs none must pass false.
void OemServerFixture::MakeServer(bool bRegister)
{
    if (!m_device && m_bInstallDevice)
        InstallDevice();
    m_server = std::make_unique<CInfraredDialogServer>(OemServerAppOf(*m_app), *m_host);
    ASSERT_TRUE(m_server->Create(CInfraredDialogServer::kWindowName));
    // EndPlayback posts to this handle, so it must be set before a playback ends.
    m_host->server = m_server->GetSafeHwnd();
    if (!bRegister)
        return;
    m_server->LoadInfraredLibrary(kModeId);
    ASSERT_EQ(m_server->GetModeId(), kModeId);
    ASSERT_EQ(Send(CInfraredDialogServer::PxaClientModeMsg(), 1, kModeId), 1);
    m_server->SetCurrentSubmode(1, FALSE);
    // Registration may leave lines and calls behind; clearing both lets a test compare complete
    // logs.
    m_host->log.clear();
    m_device->ClearCalls();
}

// Returns once the handler has run; what the handler posted is still waiting and needs Settle.
LRESULT OemServerFixture::Send(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_server->GetSafeHwnd(), message, wParam, lParam);
}

void OemServerFixture::Settle()
{
    // Posted messages run in order: once a marker posted after them has arrived, they ran.
    // Handlers post in turn, so a few rounds.
    class Marker : public CWnd
    {
    public:
        int count = 0;

    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_USER)
                ++count;
            return CWnd::WindowProc(message, wParam, lParam);
        }
    };
    Marker marker;
    ASSERT_TRUE(marker.CreateHidden().ok());
    // A message posted by a handler lands behind the current marker, and the next round's marker
    // lands behind that message. Four rounds thus cover what was waiting plus three generations of
    // follow-up posts; a longer chain needs another Settle.
    for (int round = 1; round <= 4; ++round) {
        marker.PostMessage(WM_USER);
        ASSERT_TRUE(waitFor([&] { return marker.count == round; }));
    }
}

CIncoming* OemServerFixture::AddMessage(CMailboxDoc& mailbox, Part part, bool unread, DWORD folder,
                                        std::int64_t received)
{
    MSG_HEADER header;
    header.dwMessageId = ++m_nextId;
    header.dwFolderId = folder;
    header.dwMailboxId = mailbox.GetMailboxId();
    header.originator.m_strName = "Caller";
    INCOMING_RECORD record;
    record.bUnread = unread ? TRUE : FALSE;
    record.timeReceived = CTime(received);
    auto message = std::make_unique<CIncoming>(mailbox.Context(), header, record);
    COMPONENT_IDS ids;
    // Taken even for Part::None, so each message uses two ids: the first gets 101 and 102, the
    // second 103 and 104.
    ids.dwComponentId = ++m_nextId;
    ids.dwMessageId = header.dwMessageId;
    if (part == Part::Sound) {
        auto audio = std::make_unique<CAudio>(ids);
        // Only the path is set, such as m101.wav; no sound file is written here.
        audio->m_strWaveFilename =
            m_dir.Path(QString("m%1.wav").arg(header.dwMessageId)).toStdString();
        message->AddChild(std::move(audio));
    } else if (part == Part::Fax) {
        message->AddChild(std::make_unique<CFax>(ids));
    }
    // Taken before the move empties message. The caller gets a non-owning pointer, good only while
    // the mailbox keeps the message.
    CIncoming* incoming = message.get();
    std::unique_ptr<CMessage> filed = std::move(message);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(mailbox.AddMessage(filed), 0);
    return incoming;
}

void OemServerFixture::Lock(CMailboxDoc& mailbox)
{
    EditRecord(mailbox, [&](MAILBOX_RECORD& r) {
        r.bPasswordLocal = TRUE;
        r.strPassword = "stored-hash";
    });
}

// Adds an open besides the one from SetUp and hands it to the fake panel, which closes it later.
// The log is cleared so that this "Show" line is not taken for the server's.
CMailboxDoc* OemServerFixture::Show(DWORD id)
{
    CMailboxDoc* mailbox = m_app->OpenMailbox(id, FALSE);
    m_host->ShowMailbox(mailbox, id);
    m_host->log.clear();
    return mailbox;
}

std::vector<std::string> OemServerFixture::Played() const
{
    // Drops only the five characters of "Play ", so a spinning playback keeps its " spin" ending.
    std::vector<std::string> played;
    for (const std::string& line : m_host->log)
        if (line.rfind("Play ", 0) == 0)
            played.push_back(line.substr(5));
    return played;
}

// Looks at the first component alone; a fax or a message without parts gives an empty string.
std::string OemServerFixture::FileOf(const CMessage& message)
{
    const auto* audio = dynamic_cast<const CAudio*>(message.GetFirstComponent());
    return audio ? audio->m_strWaveFilename : std::string();
}

void OemServerFixture::InstallBetweenPrompt()
{
    const QString prompts = m_dir.Path("prompts");
    ASSERT_TRUE(QDir().mkpath(prompts));
    // Opening for writing creates the file, which stays empty.
    QFile between(prompts + "/0375.wav");
    ASSERT_TRUE(between.open(QIODevice::WriteOnly));
    qputenv("KEXORA_PROMPT_DIR", prompts.toUtf8());
}

std::string OemServerFixture::PromptQueue(std::initializer_list<int> ids)
{
    std::string text;
    for (int id : ids)
        text += (text.empty() ? "" : "|") + kxhelpGetPromptFilename(id);
    return text;
}

// Counts occurrences of the text, and a log that cannot be opened counts as 0.
int OemServerFixture::UnavailableLogRecords() const
{
    QFile log(QString::fromStdString(m_app->GetErrorLogPath()));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return static_cast<int>(log.readAll().count("OEM device is unavailable"));
}

} // namespace kx::test
