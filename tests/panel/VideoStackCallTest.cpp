// The panel's video support on this system's own stack: the shipped module loaded by the
// installed loader from the stack's directory, and baresip as the far end. The panel around the
// support is the recording one of the other video tests; the stack, the module and the far end
// are real.
#include "VideoFixture.h"
#include "platform/kxhelp/kxhelp.h"
#include "tests/platform/video/VideoPeers.h"

#include <QImage>
#include <QPainter>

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
    void StartOwnStack(std::string_view directory = KX_BUILD_MODULE_DIR)
    {
        ASSERT_TRUE(
            kxhelpSetRegistryLocalString("\\ControlPanel", "VideoPhonePlatform", "Marbek JUX 2.0"));
        SetMachineString("SOFTWARE\\Marbek\\Video Phone", "StackDirectory", directory);
        m_video = std::make_unique<CVideoPhoneSupport>(m_fake, *m_users, [this] { return m_now; });
        m_video->InitVideoSupport();
    }

    quint16 m_nPort = 0;
};

TEST_F(VideoStackCall, AnInternetVideoCallFromThePanelReachesBaresipAndShowsItsPicture)
{
    CVideoBaresip far("auto");
    StartOwnStack();
    ASSERT_FALSE(m_video->MarbekVideoFailed())
        << (m_boxes.Shown().empty() ? std::string() : m_boxes.Shown().back().strText);
    ASSERT_TRUE(m_video->ConnectToInternet());
    ASSERT_TRUE(kxhelpSetConfigInt(kxhelpGetCurrentConfigurationName(), "EnableVPDirectDial", 1));
    m_fake.dialPromptResult = CVideoPhone::kDialVideo;
    CMsgAddress address;
    address.m_strName = "Bob";
    address.m_strAddress = far.address().toStdString();
    address.m_dwKind = 0x110000;
    ASSERT_TRUE(m_video->JUX2MakeH323Call(&address));
    ASSERT_TRUE(waitFor([&] { return m_video->IsInternetCallActive(); }, kCallDeadline))
        << far.log().toStdString();
    EXPECT_TRUE(waitFor(windowShowsBars, kCallDeadline));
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
