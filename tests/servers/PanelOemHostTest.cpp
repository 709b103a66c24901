// The infrared server on the real phone panel, its commands and its message list.
#include "OemTestDevice.h"
#include "app/main/AppInterfaces.h"
#include "panel/CPanelLevels.h"
#include "panel/CPanelMailboxKeys.h"
#include "servers/CInfraredDialogServer.h"
#include "servers/CPanelOemServerHost.h"
#include "store/CAudio.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "tests/panel/PanelCommandsFixture.h"
#include "tests/support/FakeSoundDevice.h"
#include "tests/support/WaitFor.h"
#include "windows/CTreeWnd.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kx::test;

namespace {

using Server = CInfraredDialogServer;

// Each test sends window messages to the server as the device's manager would, then looks at the
// panel, the call log in m_calls and the calls recorded by the test device. The server is built
// over the host by reference, and the host over the panel and its commands, so they are made in
// that order and released in reverse.
class PanelOemHostTest : public PanelMessageListFixture
{
protected:
    void SetUp() override
    {
        // Set before the base class creates the program, so that the prompt folder is already in
        // the environment when the program starts up.
        qputenv("KEXORA_PROMPT_DIR", KX_PROMPT_DIR);
        PanelMessageListFixture::SetUp();
        ASSERT_TRUE(m_app->StartTelephony());
        m_app->GetMediaApp()->SetSoundDevice(&m_sound);
        AddMailbox(1);

        // The test device has to be in place before LoadInfraredLibrary runs further down, as that
        // is the call that loads it.
        m_device =
            std::make_unique<COemTestDevice>(m_dir.Path("devices"), OemDeviceVariant::Complete);
        m_app->SetOemModeId(7);
        m_host = std::make_unique<CPanelOemServerHost>(*m_panel, *m_cmd);
        m_server = std::make_unique<Server>(OemServerAppOf(*m_app), *m_host);
        ASSERT_TRUE(m_server->Create(Server::kWindowName));
        m_cmd->SetOemServer(m_server.get());
        m_server->LoadInfraredLibrary(7);
        // The submode goes in wParam and the mode id in lParam. The 7 matches the id given to
        // SetOemModeId and LoadInfraredLibrary, and every test starts in submode 1 because of this
        // request.
        ASSERT_EQ(Send(Server::PxaClientModeMsg(), 1, 7), 1);
    }
    void TearDown() override
    {
        // The commands hold a plain pointer to the server, so it is cleared before the server is
        // destroyed. The server then goes before the host it refers to, and the host before m_cmd.
        m_cmd->SetOemServer(nullptr);
        m_server->UnloadInfraredLibrary();
        m_server.reset();
        m_host.reset();
        m_app->SetPanelServices(nullptr);
        m_cmd.reset();
        m_app->GetMediaApp()->SetSoundDevice(nullptr);
        m_app->StopTelephony();
        PanelMessageListFixture::TearDown();
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return ::SendMessage(m_server->GetSafeHwnd(), message, wParam, lParam);
    }

    // Files an unread Inbox message with one sound component, whose id is the message id plus 100
    // (message 11 gets component 111). The mailbox owns the message afterwards; the returned
    // pointer is just for looking at it and lasts no longer than the message does.
    CIncoming* AddSoundMessage(CMailboxDoc& mailbox, DWORD id, std::int64_t received)
    {
        MSG_HEADER header;
        header.dwMessageId = id;
        header.dwFolderId = CFolder::kInbox;
        header.dwMailboxId = mailbox.GetMailboxId();
        INCOMING_RECORD record;
        record.bUnread = TRUE;
        record.timeReceived = CTime(received);
        auto message = std::make_unique<CIncoming>(m_app->GetStoreContext(), header, record);
        auto audio = std::make_unique<CAudio>(COMPONENT_IDS{id + 100, id});
        const QString file = m_dir.Path(QString("m%1.wav").arg(id));
        // A short recording: any of the prompts.
        EXPECT_TRUE(QFile::copy(KX_PROMPT_DIR "/0002.wav", file));
        audio->m_strWaveFilename = file.toStdString();
        message->AddChild(std::move(audio));
        // Taken before the move below, which leaves the smart pointer empty.
        CIncoming* incoming = message.get();
        std::unique_ptr<CMessage> filed = std::move(message);
        EXPECT_EQ(mailbox.AddMessage(filed), 0);
        return incoming;
    }

    FakeSoundDevice m_sound;
    std::unique_ptr<COemTestDevice> m_device;
    std::unique_ptr<CPanelOemServerHost> m_host;
    std::unique_ptr<Server> m_server;
};

} // namespace

TEST_F(PanelOemHostTest, TheHangUpKeyReachesTheCallHandler)
{
    EXPECT_EQ(Send(Server::PhoneMsg(), 11, 0), 0);
    EXPECT_NE(std::find(m_calls.log.begin(), m_calls.log.end(), "GoHangup 0"), m_calls.log.end());
}

TEST_F(PanelOemHostTest, NextShowsTheSystemMailboxAndSelectsItsFirstMessageInTheList)
{
    CMailboxDoc* system = m_app->OpenMailbox(0, FALSE);
    ASSERT_NE(system, nullptr);
    // The later message is filed first, and the checks below ask the host for row 0 instead of
    // naming an id, so the test holds for either sort order of the list.
    AddSoundMessage(*system, 11, 2000);
    AddSoundMessage(*system, 12, 1000);
    // The panel is moved off mailbox 0, so that finding mailbox 0 shown afterwards proves that the
    // key switched it.
    m_cmd->MailboxKeys().ShowMailbox(m_app->OpenMailbox(1, FALSE), 1);
    ASSERT_EQ(m_panel->GetCurrentMailbox()->GetMailboxId(), 1u);

    EXPECT_EQ(Send(Server::TamMsg(), 2, 0), 0);
    ASSERT_EQ(m_panel->GetCurrentMailbox(), system);
    auto* list = dynamic_cast<CTreeWnd*>(m_panel->GetControl(5046));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(m_host->GetRowCount(), 2);
    EXPECT_EQ(list->SendMessage(WM_TREEWND_GETSEL), 0);
    CMessage* first = m_host->GetRowMessage(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(list->GetSelectedItem(), first);
    EXPECT_TRUE(m_server->CheckSysMbxVoiceMsg(*first));
    EXPECT_EQ(m_server->GetPlayedCount(), 1);
    m_app->CloseMailbox(0);
}

TEST_F(PanelOemHostTest, APlayAllRunGoesOnAsThePanelsPlaybacksEnd)
{
    CMailboxDoc* system = m_panel->GetCurrentMailbox();
    ASSERT_EQ(system->GetMailboxId(), 0u);
    CIncoming* first = AddSoundMessage(*system, 11, 1000);
    CIncoming* second = AddSoundMessage(*system, 12, 2000);
    m_cmd->MailboxKeys().UpdateMessageCount();

    // Code 0 with argument 2 plays all messages.
    EXPECT_EQ(Send(Server::TamMsg(), 0, 2), 0);
    int streams = 0;
    ASSERT_NE(m_sound.playing, nullptr);
    // The guard ends the test after ten streams if a run should never finish.
    for (int guard = 0; guard < 10 && m_sound.playing; ++guard) {
        const auto stream = m_sound.playing;
        ++streams;
        // The card plays it to its end; the panel reports the end, and the run goes on with the
        // next stream, or ends.
        while (m_sound.playing == stream && m_sound.pump(8000) == 8000) {
        }
        // The sound device may have no stream for a moment between two messages, so an empty
        // m_sound.playing is not taken as the end: the wait is for a different stream or for the
        // server to say that the run is over.
        ASSERT_TRUE(waitFor([&] {
            return (m_sound.playing && m_sound.playing != stream) || !m_server->IsPlaying();
        }));
    }
    EXPECT_FALSE(m_server->IsPlaying());
    EXPECT_GE(streams, 2); // both messages, with the prompt between them when it is there
    // Playing a message in the run clears its unread mark; both have to lose it.
    EXPECT_FALSE(first->GetIncomingRecord()->bUnread);
    EXPECT_FALSE(second->GetIncomingRecord()->bUnread);
}

TEST_F(PanelOemHostTest, ThePanelsLayoutSwitchesReachTheManagerUnlessItOrderedThem)
{
    // The manager's own order: the panel switches, and the switch is not reported back.
    m_panel->SwitchLayout(6000, 0);
    // Setup left submode 1, so the switch to 6000 just above counts as a user's switch and is
    // reported. That report is dropped here, leaving the list empty for the order under test.
    m_device->ClearCalls();
    Send(Server::PxaClientModeMsg(), 1, 7);
    // Dividing and multiplying by 100 drops the last two digits, so a variant such as 6123 also
    // counts as 6100.
    EXPECT_EQ(m_panel->GetCurrentLayout() / 100 * 100, 6100u);
    EXPECT_TRUE(m_device->Calls("PxaNotifyClientMode").empty());
    EXPECT_EQ(m_server->GetSubmode(), 1);
    // The user's own switch is.
    m_panel->SwitchLayout(6000, 0);
    EXPECT_EQ(m_device->Calls("PxaNotifyClientMode"),
              std::vector<std::string>{"PxaNotifyClientMode(7,0,0)"});
    EXPECT_EQ(m_server->GetSubmode(), 0);
}

TEST_F(PanelOemHostTest, ActivatingTheProgramTellsTheManagerItsSubmodeAgain)
{
    m_panel->SwitchLayout(6100, 0);
    m_device->ClearCalls();
    // The submode does not change between the two activations, yet both are reported: activation
    // skips the test for a change that layout switches go through.
    m_cmd->OnApplicationActivated();
    m_cmd->OnApplicationActivated();
    EXPECT_EQ(
        m_device->Calls("PxaNotifyClientMode"),
        (std::vector<std::string>{"PxaNotifyClientMode(7,1,0)", "PxaNotifyClientMode(7,1,0)"}));
}

// The device's off-hook key while a client program vetoes going off hook: the panel's switch to
// the phone layout is reported to the manager, whose answer repeats that submode; the answer
// orders nothing, so the veto is asked once for the key. An order of the manager's own after it
// still goes off hook.
TEST_F(PanelOemHostTest, AVetoedOffHookKeyIsAskedOnceWhenTheManagerAnswersTheSwitch)
{
    m_panel->SwitchLayout(6100, 0);
    m_device->ClearCalls();
    // A result of 1 from the call handler stands for the client program's veto.
    m_calls.result = 1;
    const auto asked = [this] {
        return std::count(m_calls.log.begin(), m_calls.log.end(), "GoHandsFree 1");
    };
    Send(Server::PhoneMsg(), 5, 0);
    EXPECT_EQ(m_device->Calls("PxaNotifyClientMode"),
              std::vector<std::string>{"PxaNotifyClientMode(7,0,0)"});
    // This is the manager's answer to the report above. It is the same message as the one sent
    // after it; it orders nothing because a report of submode 0 was still waiting for its answer,
    // so the count stays at 1.
    Send(Server::PxaClientModeMsg(), 0, 7);
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(m_server->GetSubmode(), 0);

    // No report is waiting now, so the same message is an order, although the submode is already
    // 0, and the count goes to 2.
    Send(Server::PxaClientModeMsg(), 0, 7);
    EXPECT_EQ(asked(), 2);
}
