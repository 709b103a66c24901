// The keyboard's server over the real phone panel and its sound playback: the play key plays
// the new messages of the shown mailbox one after another with prompt 375 between, each marked
// read and saved, and "NEW_MESSAGES" follows.
#include "OemTestDevice.h"
#include "app/main/AppInterfaces.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/media/QRVApp.h"
#include "servers/CKeyboardDialogServer.h"
#include "servers/CPanelOemServerHost.h"
#include "store/CAudio.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "tests/panel/PanelCommandsFixture.h"
#include "tests/support/FakeSoundDevice.h"
#include "tests/support/WaitFor.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kx::test;

namespace {

// Joins the real keyboard server, its panel host and the panel in one process, with only the sound
// device and the device library replaced. A posted key message reaches the server's window, the
// server plays through the host and the panel, and the end of each sound comes back through the
// command object given to SetOemServer. The test drives the fake sound device by hand, so playback
// advances only while it pumps. SetUp builds this chain from the device up, and TearDown cuts the
// links before destroying what they point to.
class KeyboardPanelSeamTest : public PanelMessageListFixture
{
protected:
    void SetUp() override
    {
        PanelMessageListFixture::SetUp();
        qputenv("KEXORA_PROMPT_DIR", KX_PROMPT_DIR);
        ASSERT_TRUE(m_app->StartTelephony());
        m_app->GetMediaApp()->SetSoundDevice(&m_sound);
        // Comes before LoadInfraredLibrary, which needs the test library in place.
        m_device =
            std::make_unique<COemTestDevice>(m_dir.Path("devices"), OemDeviceVariant::Complete);
        m_host = std::make_unique<CPanelOemServerHost>(*m_panel, *m_cmd);
        m_keyboard = std::make_unique<CKeyboardDialogServer>(OemServerAppOf(*m_app), *m_host);
        ASSERT_TRUE(m_keyboard->Create(CKeyboardDialogServer::kWindowName));
        m_keyboard->LoadInfraredLibrary(7);
        ASSERT_EQ(m_keyboard->GetModeId(), 7);
        m_cmd->SetOemServer(m_keyboard.get());
    }
    void TearDown() override
    {
        // The command object holds a plain pointer to the server, so it must let go before the
        // server is destroyed.
        m_cmd->SetOemServer(nullptr);
        // The library is unloaded while both the server and the test device still exist.
        m_keyboard->UnloadInfraredLibrary();
        m_keyboard.reset();
        m_host.reset();
        m_device.reset();
        // m_sound is destroyed before the base fixture's members, so the media app must not keep
        // its address.
        m_app->GetMediaApp()->SetSoundDevice(nullptr);
        qunsetenv("KEXORA_PROMPT_DIR");
        PanelMessageListFixture::TearDown();
    }
    CIncoming* AddSound(DWORD id, bool unread)
    {
        MSG_HEADER header;
        header.dwMessageId = id;
        header.dwFolderId = CFolder::kInbox;
        header.dwMailboxId = 0;
        INCOMING_RECORD record;
        record.bUnread = unread ? TRUE : FALSE;
        // Times grow with the id (1000, 2000, 3000), which gives the messages a definite order.
        record.timeReceived = CTime(1000 * id);
        auto message = std::make_unique<CIncoming>(m_app->GetStoreContext(), header, record);
        // Component ids start above the message ids: message 1 has component 11.
        auto audio = std::make_unique<CAudio>(COMPONENT_IDS{10 + id, id});
        audio->m_strWaveFilename = std::string(KX_PROMPT_DIR) + "/0002.wav";
        message->AddChild(std::move(audio));
        // Taken before the move empties the owner; the mailbox then owns the message, and the
        // returned pointer is only for looking at it.
        CIncoming* incoming = message.get();
        std::unique_ptr<CMessage> filed = std::move(message);
        EXPECT_EQ(m_panel->GetCurrentMailbox()->AddMessage(filed), 0);
        return incoming;
    }

    FakeSoundDevice m_sound;
    std::unique_ptr<COemTestDevice> m_device;
    std::unique_ptr<CPanelOemServerHost> m_host;
    std::unique_ptr<CKeyboardDialogServer> m_keyboard;
};

} // namespace

TEST_F(KeyboardPanelSeamTest, PlayKeyPlaysTheNewMessagesThroughThePanel)
{
    CIncoming* first = AddSound(1, true);
    CIncoming* old = AddSound(2, false);
    CIncoming* last = AddSound(3, true);
    m_cmd->UpdateMessageCount();

    ::PostMessage(m_keyboard->GetSafeHwnd(), CInfraredDialogServer::TamMsg(), 0, 2);
    // Each sound the panel plays runs dry in turn; the stop reaches the server, which goes on.
    ASSERT_TRUE(waitFor([&] { return m_sound.playing != nullptr; }));
    int streams = 0;
    // The limit of 12 ends the test if the server keeps starting sounds.
    while (m_sound.playing && streams < 12) {
        ++streams;
        // Feeds the current sound until it runs out; the wait below then lets the server's next
        // step run.
        while (m_sound.playing)
            m_sound.pump(8000);
        // The next sound starts, or the run is over.
        ASSERT_TRUE(waitFor([&] { return m_sound.playing || !m_keyboard->IsPlaying(); }));
    }
    // The prompt follows the last message too, so two new messages give 2 × 2 = 4 streams; playing
    // the old one as well would give 6.
    EXPECT_EQ(streams, 4); // message, prompt 375, message, prompt 375
    EXPECT_FALSE(first->GetIncomingRecord()->bUnread);
    EXPECT_FALSE(last->GetIncomingRecord()->bUnread);
    EXPECT_FALSE(old->GetIncomingRecord()->bUnread);
    EXPECT_FALSE(m_keyboard->IsPlaying());
    // The unread marks were saved, not just changed in memory.
    EXPECT_FALSE(m_panel->GetCurrentMailbox()->IsModified());
    const auto flag = kxhelpGetRegistryLocalBinary("\\QX_Keyboard_Module", "NEW_MESSAGES");
    EXPECT_EQ(flag, (std::vector<BYTE>{0, 0, 0, 0}));
}
