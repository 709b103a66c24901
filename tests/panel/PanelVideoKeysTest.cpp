// The panel's keys during a video call: the real panel and its commands, a scripted second-
// generation stack with an Internet call up. The speaker keys and the volume operations act on
// the stack's call and leave the panel's own level; mute goes to the stack; the sliders, the
// microphone keys, hold, flash and record do nothing; the phone layout key ends the video call.
#include "PanelCommandsFixture.h"
#include "VideoFixture.h"
#include "panel/CPanelLevels.h"
#include "platform/win/ui/CDialogControls.h"
#include "tests/support/WaitFor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>

namespace kx::test {
namespace {

class PanelVideoKeys : public PanelCommandsFixture
{
protected:
    void SetUp() override
    {
        PanelCommandsFixture::SetUp();
        ASSERT_TRUE(
            kxhelpSetRegistryLocalString("\\ControlPanel", "VideoPhonePlatform", "Marbek JUX 2.0"));
        auto machine = kx::CRegistry::open(kx::Hive::Machine);
        ASSERT_TRUE(machine.ok());
        ASSERT_TRUE(machine.value()
                        ->setString("SOFTWARE\\Marbek\\Video Phone", "StackDirectory", "/opt/video")
                        .ok());
        m_panel->InitVideoSupport();
        CVideoPhoneSupport& video = m_panel->GetVideo();
        ASSERT_FALSE(video.MarbekVideoFailed());
        CMsgAddress address;
        address.m_strName = "Bob";
        address.m_strAddress = "sip:bob@example.org";
        address.m_dwKind = 0x110000; // a network address
        // The user appears as the directory's current user.
        QTimer::singleShot(0, [] {
            QWidget* dialog = nullptr;
            ASSERT_TRUE(waitFor([&] { return (dialog = QApplication::activeModalWidget()); }));
            if (auto* ok =
                    qobject_cast<QAbstractButton*>(CDialogControls::FindControl(dialog, IDOK)))
                ok->click();
        });
        ASSERT_TRUE(video.JUX2MakeH323Call(&address));
        ASSERT_NE(m_stack.callback, nullptr);
        // The connected record: the call's handle at 4, its media at 8.
        std::vector<BYTE> connected(12, 0);
        const DWORD fields[] = {m_stack.nextCall, DWORD(kxvideo::kMediaAudioVideo)};
        std::memcpy(connected.data() + 4, fields, sizeof(fields));
        m_stack.callback(kxvideo::kNotifyConnected, 0, connected.data(), connected.size(),
                         m_stack.context);
        ASSERT_EQ(video.GetMarbekVideoState(), CVideoPhoneSupport::MARBEKVIDEO_STARTED);
        m_stack.log.clear();
        m_calls.log.clear();
        m_panel->StoreSpeakerVolume(30);
    }

    FakeStack m_stack;
    FakeLoader m_loader{m_stack};
};

TEST_F(PanelVideoKeys, TheSpeakerKeysAndTheVolumeStepTheStacksCallAndLeaveThePanelsLevel)
{
    struct Case
    {
        const char* what;
        WORD before;
        UINT key;
        const char* sent;
    };
    const Case cases[] = {
        {"up near the top", 60000, 5006, "SetVolume 65535"},
        {"up", 10000, 5006, "SetVolume 16550"},
        {"down near the bottom", 6000, 5004, "SetVolume 0"},
        {"down just above a step", 6551, 5004, "SetVolume 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_stack.log.clear();
        m_stack.volume = c.before;
        Click(c.key);
        EXPECT_EQ(m_stack.log, std::vector<std::string>{c.sent});
    }
    CPanelLevels& levels = m_cmd->Levels();
    m_stack.log.clear();
    levels.SetSpeakerVolume(40);
    EXPECT_EQ(m_stack.log, std::vector<std::string>{"SetVolume 26214"});
    m_stack.volume = 32768;
    EXPECT_EQ(levels.GetSpeakerVolume(), 50);
    EXPECT_EQ(m_panel->GetSpeakerVolume(), 30);
}

TEST_F(PanelVideoKeys, MuteGoesToTheStackAndTheOtherCallKeysDoNothing)
{
    Click(5013);
    EXPECT_TRUE(m_stack.has("SetMuteState 2"));
    EXPECT_TRUE(m_panel->IsMuted());
    Click(5013);
    EXPECT_TRUE(m_stack.has("SetMuteState 1"));
    EXPECT_FALSE(m_panel->IsMuted());
    for (UINT key : {5017u, 5015u, 5078u, 5064u, 5007u, 5009u})
        Click(key);
    EXPECT_TRUE(m_calls.log.empty());
    EXPECT_EQ(m_panel->GetSpeakerVolume(), 30);
}

TEST_F(PanelVideoKeys, ThePhoneLayoutKeyEndsTheVideoCall)
{
    Click(5080);
    EXPECT_EQ(m_calls.log, std::vector<std::string>{"GoVideoPhone 0"});
    // Without a video call the key only shows the phone.
    m_panel->GetVideo().HangupH323Call();
    m_calls.log.clear();
    Click(5080);
    EXPECT_TRUE(m_calls.log.empty());
}

} // namespace
} // namespace kx::test
