// The panel's video support on this system's own stack: the shipped module loaded by the
// installed loader from the stack's directory, and baresip as the far end. The panel around the
// support is the recording one of the other video tests; the stack, the module and the far end
// are real, and so is the SIP line that carries the telephone line side's calls.
#include "VideoFixture.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/line/CLineProvider.h"
#include "platform/line/sip/CSipStackServices.h"
#include "platform/tapi/CTapiApp.h"
#include "platform/tapi/CTapiLine.h"
#include "tests/platform/video/VideoPeers.h"

#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QSlider>
#include <QTest>

namespace kx::test {
namespace {

class VideoStackCall : public VideoFixture
{
protected:
    void SetUp() override
    {
        VideoFixture::SetUp();
        CVideoStackLoader::Install(nullptr); // the system's own loader
        m_nPort = freeLoopbackPort();
        ASSERT_TRUE(kxhelpSetRegistryLocalString("\\ControlPanel", "VideoSipAddress", "127.0.0.1"));
        ASSERT_TRUE(kxhelpSetRegistryLocalString("\\ControlPanel", "VideoSipPort",
                                                 std::to_string(m_nPort)));
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(Qt::magenta);
        const QString file = m_dir.Path("me.png");
        ASSERT_TRUE(picture.save(file));
        ASSERT_TRUE(
            kxhelpSetRegistryUserString("\\ControlPanel", "VideoPictureFile", file.toStdString()));
    }
    // The support on this system's stack, its module where the build puts it.
    // Without a directory the machine's settings name none.
    void StartOwnStack(std::optional<std::string_view> directory = KX_BUILD_MODULE_DIR)
    {
        ASSERT_TRUE(
            kxhelpSetRegistryLocalString("\\ControlPanel", "VideoPhonePlatform", "Marbek JUX 2.0"));
        if (directory)
            SetMachineString("SOFTWARE\\Marbek\\Video Phone", "StackDirectory", *directory);
        m_video =
            std::make_unique<CVideoPhoneSupport>(m_fake, *m_users, m_app->GetSettings(),
                                                 m_app->GetResources(), [this] { return m_now; });
        m_video->InitVideoSupport();
    }

    // An Internet video call from the panel to baresip, up and showing its picture.
    void CallWithVideo(CVideoBaresip& far)
    {
        StartOwnStack();
        ASSERT_FALSE(m_video->MarbekVideoFailed());
        ASSERT_TRUE(m_video->ConnectToInternet());
        ASSERT_TRUE(
            kxhelpSetConfigInt(kxhelpGetCurrentConfigurationName(), "EnableVPDirectDial", 1));
        m_fake.dialPromptResult = CVideoPhone::kDialVideo;
        CMsgAddress address;
        address.m_strName = "Bob";
        address.m_strAddress = far.address().toStdString();
        address.m_dwKind = 0x110000;
        ASSERT_TRUE(m_video->JUX2MakeH323Call(&address));
        ASSERT_TRUE(waitFor([&] { return m_video->IsInternetCallActive(); }, kCallDeadline))
            << far.log().toStdString();
        ASSERT_TRUE(waitFor(windowShowsBars, kCallDeadline)) << far.log().toStdString();
    }
    static std::optional<int> StoredPercent(const char* name)
    {
        const auto bytes = kxhelpGetRegistryUserBinary("\\ControlPanel", name);
        if (!bytes || bytes->size() != 2)
            return std::nullopt;
        return (*bytes)[0] | ((*bytes)[1] << 8);
    }

    quint16 m_nPort = 0;
};

TEST_F(VideoStackCall, AnInternetVideoCallFromThePanelReachesBaresipAndShowsItsPicture)
{
    CVideoBaresip far("auto");
    ASSERT_NO_FATAL_FAILURE(CallWithVideo(far));
    const QString snapshot = far.path("snapshot.png");
    far.command("/snapshot_recv " + snapshot);
    QImage received;
    ASSERT_TRUE(waitFor([&] { return received.load(snapshot); }, kCallDeadline));
    const QColor middle = received.pixelColor(received.width() / 2, received.height() / 2);
    EXPECT_GT(middle.red(), 180);
    EXPECT_LT(middle.green(), 80);
    EXPECT_GT(middle.blue(), 180);

    m_video->HangupH323Call();
    EXPECT_FALSE(m_video->HasH323Call());
    EXPECT_TRUE(waitFor([&] { return far.log().contains("session closed"); }, kCallDeadline));
    m_video->EndVideoSupport();
}

TEST_F(VideoStackCall, LevelsChangedInTheVideoWindowReachTheCallAndThePanel)
{
    CVideoBaresip far("auto");
    ASSERT_NO_FATAL_FAILURE(CallWithVideo(far));
    QWidget* window = videoWindow();
    ASSERT_NE(window, nullptr);
    QSlider* speaker = nullptr;
    QSlider* microphone = nullptr;
    for (auto* slider : window->findChildren<QSlider*>()) {
        if (slider->accessibleName() == "Speaker volume")
            speaker = slider;
        else if (slider->accessibleName() == "Microphone gain")
            microphone = slider;
    }
    auto* mute = window->findChild<QCheckBox*>();
    ASSERT_TRUE(speaker && microphone && mute);
    ASSERT_TRUE(speaker->isEnabled());

    // The panel's level reaches the window, and the window's the call and the panel.
    EXPECT_TRUE(m_video->SetMarbekVolume(32768));
    EXPECT_EQ(speaker->value(), 32768);
    QTest::keyClick(speaker, Qt::Key_End);
    EXPECT_EQ(m_video->GetMarbekVolume(), 65535u);
    EXPECT_EQ(StoredPercent("VideoSpeakerVolume"), 100);
    QTest::keyClick(microphone, Qt::Key_Home);
    EXPECT_EQ(m_video->GetMarbekMicGain(), 0u);
    EXPECT_EQ(StoredPercent("VideoMicrophoneGain"), 0);
    QTest::keyClick(microphone, Qt::Key_PageUp);
    EXPECT_EQ(StoredPercent("VideoMicrophoneGain"), 10);

    QTest::mouseClick(mute, Qt::LeftButton, Qt::NoModifier, QPoint(4, mute->height() / 2));
    EXPECT_TRUE(m_fake.muteShown);
    QTest::mouseClick(mute, Qt::LeftButton, Qt::NoModifier, QPoint(4, mute->height() / 2));
    EXPECT_FALSE(m_fake.muteShown);

    // Without a call the levels cannot be changed there.
    m_video->HangupH323Call();
    EXPECT_FALSE(speaker->isEnabled());
    m_video->EndVideoSupport();
}

TEST_F(VideoStackCall, TheFarEndStoppingItsVideoLeavesTheVoiceCallUp)
{
    CVideoBaresip far("auto");
    ASSERT_NO_FATAL_FAILURE(CallWithVideo(far));
    // baresip's re-INVITE that stops its video.
    far.command("/video_dir inactive");
    ASSERT_TRUE(waitFor([] { return videoWindow() == nullptr; }, kCallDeadline))
        << far.log().toStdString();
    EXPECT_TRUE(waitFor([&] { return m_fake.has("ShowVideoKeys 0"); }, kCallDeadline));
    EXPECT_TRUE(m_fake.has("Notice " + Text(IDS_VIDEO_NOTICE_AUDIO)));
    EXPECT_TRUE(m_video->IsInternetCallActive());
    EXPECT_FALSE(far.log().contains("session closed"));
    // The voice call goes on until the user ends it.
    m_video->HangupH323Call();
    EXPECT_TRUE(waitFor([&] { return far.log().contains("session closed"); }, kCallDeadline));
    m_video->EndVideoSupport();
}

TEST_F(VideoStackCall, OnASipLineTheVideoKeyAddsVideoToTheVoiceCallAndTheFarEndsIsAsked)
{
    CVideoProvider provider;
    CVideoBaresip far("auto", provider.address());
    // The product line: a SIP account at the provider, as the telephony interface lists it.
    SipAccount account;
    account.m_strLineName = "SIP Provider";
    account.m_strRegistrar = provider.address();
    account.m_strUser = "kexora";
    account.m_strLocalAddress = "127.0.0.1";
    account.m_nLocalPort = freeLoopbackPort();
    CLineProvider lines(m_dir.Root());
    auto made = CSipStackServices().makeLine(account, "kexora-secret");
    ASSERT_TRUE(made);
    CLineDevice* line = made.value().get();
    ASSERT_TRUE(lines.addLine(std::move(made.value())));
    ASSERT_TRUE(line->open().ok());
    CTapiApp tapi;
    tapi.Initialize(&lines);
    CTapiLine bound;
    ASSERT_TRUE(bound.FindLineName("SIP Provider"));
    m_fake.lineIndex = static_cast<int>(bound.GetLineIndex());
    ASSERT_TRUE(
        waitFor([&] { return far.log().contains("200 OK") && line->canDial(); }, kCallDeadline));
    ASSERT_TRUE(line->dial("+15550100").ok());
    ASSERT_TRUE(waitFor([&] { return line->callState() == CLineDevice::CallState::Connected; },
                        kCallDeadline))
        << provider.log().toStdString();

    // The voice call is up, as the call handler tells the support, and the line registered.
    StartOwnStack();
    ASSERT_FALSE(m_video->MarbekVideoFailed());
    m_video->RegisterVideoLine();
    EXPECT_TRUE(m_video->IsH324Initialized());
    m_video->SetVoiceCallState(TRUE);
    const auto state = [&] { return m_video->GetMarbekVideoState(); };
    using VideoState = CVideoPhoneSupport::VideoState;

    // The video key adds video to the call, and ends it again; the voice call goes on.
    m_video->OnOverlayVideo();
    ASSERT_TRUE(waitFor([&] { return state() == VideoState::MARBEKVIDEO_STARTED; }, kCallDeadline))
        << far.log().toStdString();
    EXPECT_TRUE(waitFor(windowShowsBars, kCallDeadline)) << far.log().toStdString();
    m_video->OnOverlayVideo();
    EXPECT_EQ(state(), VideoState::MARBEKVIDEO_LAUNCHED);
    EXPECT_EQ(videoWindow(), nullptr);
    EXPECT_EQ(line->callState(), CLineDevice::CallState::Connected);

    // baresip's own video is asked of the user, who takes it.
    m_fake.questionAnswers = {IDYES};
    far.command("/video_dir sendrecv");
    ASSERT_TRUE(waitFor([&] { return state() == VideoState::MARBEKVIDEO_STARTED; }, kCallDeadline))
        << far.log().toStdString();
    EXPECT_TRUE(m_fake.has("Question " + Text(IDS_VIDEO_RING_QUESTION)));
    EXPECT_TRUE(waitFor(windowShowsBars, kCallDeadline)) << far.log().toStdString();

    // The voice call's end ends its video.
    far.command("/hangup");
    EXPECT_TRUE(
        waitFor([&] { return state() == VideoState::MARBEKVIDEO_LAUNCHED; }, kCallDeadline));
    EXPECT_EQ(line->callState(), CLineDevice::CallState::Idle);
    m_video->SetVoiceCallState(FALSE);
    m_video->EndVideoSupport();
    tapi.Shutdown();
}

TEST_F(VideoStackCall, WithoutAStackDirectoryTheProgramsOwnModuleIsTheStack)
{
    StartOwnStack(std::nullopt);
    EXPECT_FALSE(m_video->MarbekVideoFailed());
    EXPECT_TRUE(m_video->IsMarbekJUX2());
    EXPECT_TRUE(m_boxes.Shown().empty());
}

TEST_F(VideoStackCall, WithoutTheModuleVideoIsUnavailableAsBefore)
{
    StartOwnStack(m_dir.Root().toStdString());
    EXPECT_TRUE(m_video->MarbekVideoFailed());
    ASSERT_FALSE(m_boxes.Shown().empty());
    EXPECT_EQ(m_boxes.Shown().back().strText,
              Text(IDS_VIDEO_NOT_AVAILABLE) + "\n\n" + Text(IDS_VIDEO_NOT_INSTALLED));
}

} // namespace
} // namespace kx::test
