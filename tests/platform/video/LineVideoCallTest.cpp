// The video stack's telephone line side on the real lines: a SIP line registered at kamailio
// (tests/platform/video/kamailio.cfg) whose voice call with baresip, registered there too, gains
// and loses video by re-INVITEs, the stack's levels acting on the line's call, and the virtual
// line, which carries no video. The lines are found as the panel names them, by their index in the
// telephony interface; the stack is driven through its exports, its notifications recorded as the
// panel's callback would get them.
#include "platform/line/CLineProvider.h"
#include "platform/line/sip/CSipLine.h"
#include "platform/tapi/CTapiApp.h"
#include "platform/tapi/CTapiLine.h"
#include "platform/video/CVideoStack.h"
#include "tests/platform/video/VideoPeers.h"

namespace {

using kx::test::CStackNotifications;
using kx::test::CVideoBaresip;
using kx::test::CVideoProvider;
using kx::test::expectBaresipSeesYellowAboveBlue;
using kx::test::kCallDeadline;
using kx::test::waitFor;
using kx::test::windowShowsBars;
using CallState = CLineDevice::CallState;

constexpr const char* kSipLineName = "SIP Provider";

class LineVideoCall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kx::test::useYellowAboveBluePicture(m_dir.filePath("me.png")));

        // The product's lines: the virtual line, and the SIP account at the provider.
        SipAccount account;
        account.m_strLineName = kSipLineName;
        account.m_strRegistrar = m_provider.address();
        account.m_strUser = "kexora";
        account.m_strLocalAddress = "127.0.0.1";
        account.m_nLocalPort = kx::test::freeLoopbackPort();
        auto line = std::make_unique<CSipLine>(account, "kexora-secret");
        m_pLine = line.get();
        ASSERT_TRUE(m_lines.addLine(std::move(line)));
        ASSERT_TRUE(m_pLine->open().ok());
        m_tapi.Initialize(&m_lines);

        m_stack.Resolve(m_jux2);
        const kxvideo::JUX2Identity who{"Alice", "Example", "alice@example.org", "1", "555",
                                        "0100",  ""};
        ASSERT_EQ(m_jux2.RegisterEx(HWND{}, &CStackNotifications::Record, &m_notifications, who),
                  0);
    }
    void TearDown() override
    {
        m_jux2.Deregister();
        m_tapi.Shutdown();
    }

    std::optional<CStackNotifications::Notification> next(WORD code)
    {
        return m_notifications.next(code);
    }
    // The telephony interface's index of the line.
    static int lineIndex(const char* name)
    {
        CTapiLine line;
        for (DWORD index = 0; line.FindLineIndex(index); ++index) {
            if (line.GetLineName() == name)
                return static_cast<int>(index);
        }
        return -1;
    }
    // The stack's telephone line side on the SIP line.
    DWORD registerSipLine()
    {
        DWORD stack = 0;
        EXPECT_EQ(m_jux2.InitializeH324Comm(lineIndex(kSipLineName), stack), 0);
        EXPECT_NE(m_jux2.QueryComm(2), 0);
        return stack;
    }
    // A voice call from the SIP line to baresip, connected.
    void callBaresip(CVideoBaresip& far)
    {
        ASSERT_TRUE(waitFor([&] { return far.log().contains("200 OK") && m_pLine->canDial(); },
                            kCallDeadline))
            << m_provider.log().toStdString() << far.log().toStdString();
        ASSERT_TRUE(m_pLine->dial("+15550100").ok());
        ASSERT_TRUE(
            waitFor([&] { return m_pLine->callState() == CallState::Connected; }, kCallDeadline))
            << m_provider.log().toStdString() << far.log().toStdString();
    }
    // The user takes the far end's offered video: each side sees the other's picture.
    void takeOffer(CVideoBaresip& far, DWORD call)
    {
        EXPECT_EQ(m_jux2.AnswerCall(call, kxvideo::kAnswerAccept), 0);
        const auto connected = next(kxvideo::kNotifyConnected);
        ASSERT_TRUE(connected) << far.log().toStdString();
        EXPECT_EQ(connected->field(4), call);
        EXPECT_TRUE(waitFor(windowShowsBars, kCallDeadline)) << far.log().toStdString();
        ASSERT_NO_FATAL_FAILURE(expectBaresipSeesYellowAboveBlue(far));
    }
    // The voice call is still up on both ends: the line hears baresip's tone for a while.
    void expectVoiceCallGoesOn(CVideoBaresip& far)
    {
        int heard = 0;
        m_pLine->setAudioHandler([&](const LineAudioFrame& frame) {
            const bool tone = std::any_of(frame.begin(), frame.end(), [](std::int16_t sample) {
                return std::abs(sample) > 1000;
            });
            heard += tone ? 1 : 0;
            return LineAudioFrame{};
        });
        EXPECT_TRUE(waitFor([&] { return heard >= 100; }, kCallDeadline));
        m_pLine->setAudioHandler({});
        EXPECT_EQ(m_pLine->callState(), CallState::Connected);
        EXPECT_FALSE(far.log().contains("session closed"));
    }

    QTemporaryDir m_dir;
    CVideoProvider m_provider;
    CLineProvider m_lines{m_dir.path()};
    CSipLine* m_pLine = nullptr;
    CTapiApp m_tapi;
    CVideoStack m_stack{nullptr};
    kxvideo::JUX2Exports m_jux2;
    CStackNotifications m_notifications;
};

TEST_F(LineVideoCall, TheVirtualLineLeavesTheTelephoneLineSideUnusable)
{
    DWORD stack = 0;
    ASSERT_EQ(m_jux2.InitializeH324Comm(lineIndex(kDefaultLineName), stack), 0);
    EXPECT_EQ(stack, CVideoStack::kH324Stack);
    EXPECT_EQ(m_jux2.QueryComm(2), 0);
    DWORD call = 0;
    EXPECT_NE(m_jux2.MakeCallEx(stack, "", "", "", "", "", kxvideo::kAddressTelephone,
                                kxvideo::kMediaAudioVideo, call, 3),
              0);
    // A line the interface does not have registers nothing.
    EXPECT_NE(m_jux2.InitializeH324Comm(99, stack), 0);
    EXPECT_EQ(m_jux2.QueryComm(2), 0);
}

TEST_F(LineVideoCall, ASipVoiceCallTurnsIntoAVideoCallAndBackToVoice)
{
    CVideoBaresip far("auto", m_provider.address());
    const DWORD stack = registerSipLine();
    DWORD call = 0;
    // Without a voice call there is nothing to add video to.
    EXPECT_NE(m_jux2.MakeCallEx(stack, "", "", "", "", "", kxvideo::kAddressTelephone,
                                kxvideo::kMediaAudioVideo, call, 3),
              0);
    ASSERT_NO_FATAL_FAILURE(callBaresip(far));

    m_jux2.ShowVideo(TRUE);
    ASSERT_EQ(m_jux2.MakeCallEx(stack, "", "", "", "", "", kxvideo::kAddressTelephone,
                                kxvideo::kMediaAudioVideo, call, 3),
              0);
    const auto connected = next(kxvideo::kNotifyConnected);
    ASSERT_TRUE(connected) << far.log().toStdString();
    EXPECT_EQ(connected->field(4), call);
    EXPECT_EQ(connected->field(8), DWORD(kxvideo::kMediaAudioVideo));
    EXPECT_TRUE(waitFor(windowShowsBars, kCallDeadline)) << far.log().toStdString();
    ASSERT_NO_FATAL_FAILURE(expectBaresipSeesYellowAboveBlue(far));
    // The call's sound is the line's: the stack's levels are those of the line's call.
    ASSERT_EQ(m_jux2.SetVolume(call, 16384), 0);
    ASSERT_EQ(m_jux2.SetMic(call, 8192), 0);
    ASSERT_EQ(m_jux2.SetMuteState(call, kxvideo::kMuted), 0);
    const CLineSoundLevels& levels = m_pLine->soundLevels();
    EXPECT_EQ(levels.volume(), 16384);
    EXPECT_EQ(levels.microphone(), 8192);
    EXPECT_TRUE(levels.muted());
    WORD volume = 0;
    WORD microphone = 0;
    EXPECT_EQ(m_jux2.GetVolume(call, volume), 0);
    EXPECT_EQ(m_jux2.GetMic(call, microphone), 0);
    EXPECT_EQ(volume, 16384);
    EXPECT_EQ(microphone, 8192);
    EXPECT_EQ(m_jux2.GetMuteState(), kxvideo::kMuted);
    // Another handle's are not.
    EXPECT_NE(m_jux2.SetVolume(call + 1, 0), 0);
    EXPECT_EQ(levels.volume(), 16384);

    // Back to voice: the video goes by baresip's leave, the call stays.
    const qsizetype updates = far.log().count("stream: update 'video'");
    EXPECT_EQ(m_jux2.EndCall(call), 0);
    EXPECT_TRUE(waitFor([&] { return far.log().count("stream: update 'video'") > updates; },
                        kCallDeadline));
    EXPECT_FALSE(windowShowsBars());
    ASSERT_NO_FATAL_FAILURE(expectVoiceCallGoesOn(far));
    EXPECT_FALSE(m_notifications.any(kxvideo::kNotifyEnded));
    // The voice call keeps its levels; the stack's handle has none any more.
    EXPECT_EQ(levels.volume(), 16384);
    EXPECT_NE(m_jux2.GetVolume(call, volume), 0);

    // And to video again, until the far end hangs up, which ends the video call with it.
    ASSERT_EQ(m_jux2.MakeCallEx(stack, "", "", "", "", "", kxvideo::kAddressTelephone,
                                kxvideo::kMediaAudioVideo, call, 3),
              0);
    ASSERT_TRUE(next(kxvideo::kNotifyConnected)) << far.log().toStdString();
    EXPECT_TRUE(waitFor(windowShowsBars, kCallDeadline)) << far.log().toStdString();
    far.command("/hangup");
    const auto ended = next(kxvideo::kNotifyEnded);
    ASSERT_TRUE(ended) << far.log().toStdString();
    EXPECT_EQ(ended->field(4), call);
    EXPECT_EQ(m_pLine->callState(), CallState::Idle);
}

TEST_F(LineVideoCall, BaresipsOwnVideoReInviteIsOfferedToTheUser)
{
    CVideoBaresip far("auto", m_provider.address());
    const DWORD stack = registerSipLine();
    ASSERT_NO_FATAL_FAILURE(callBaresip(far));
    m_jux2.ShowVideo(TRUE);
    const auto offered = [&] {
        far.command("/video_dir sendrecv");
        const auto offer = next(kxvideo::kNotifyOffer);
        EXPECT_TRUE(offer) << far.log().toStdString();
        if (!offer)
            return DWORD(0);
        EXPECT_EQ(offer->field(4), 1u);
        EXPECT_EQ(offer->field(8), DWORD(kxvideo::kMediaAudioVideo));
        EXPECT_EQ(offer->field(16), stack);
        return offer->field(20);
    };

    // Declined: the call stays a voice call.
    const DWORD declined = offered();
    ASSERT_NE(declined, 0u);
    EXPECT_EQ(m_jux2.AnswerCall(declined, kxvideo::kAnswerDecline), 0);
    ASSERT_NO_FATAL_FAILURE(expectVoiceCallGoesOn(far));
    EXPECT_FALSE(windowShowsBars());

    // Taken: each side's picture, until baresip stops its video; the voice call goes on.
    const DWORD call = offered();
    ASSERT_NE(call, 0u);
    EXPECT_NE(call, declined);
    ASSERT_NO_FATAL_FAILURE(takeOffer(far, call));
    far.command("/video_dir inactive");
    const auto ended = next(kxvideo::kNotifyEnded);
    ASSERT_TRUE(ended) << far.log().toStdString();
    EXPECT_EQ(ended->field(4), call);
    EXPECT_FALSE(windowShowsBars());
    ASSERT_NO_FATAL_FAILURE(expectVoiceCallGoesOn(far));
}

TEST_F(LineVideoCall, BaresipsCallWithVideoFromItsStartIsAnsweredAsVoiceAndItsVideoOffered)
{
    CVideoBaresip far("auto", m_provider.address());
    const DWORD stack = registerSipLine();
    m_jux2.ShowVideo(TRUE);
    ASSERT_TRUE(
        waitFor([&] { return far.log().contains("200 OK") && m_pLine->canDial(); }, kCallDeadline))
        << m_provider.log().toStdString() << far.log().toStdString();
    far.command("/dial sip:kexora@" + m_provider.address());
    ASSERT_TRUE(waitFor([&] { return m_pLine->callState() == CallState::Offering; }, kCallDeadline))
        << m_provider.log().toStdString() << far.log().toStdString();
    // Nothing is offered while the call only rings.
    EXPECT_FALSE(m_notifications.any(kxvideo::kNotifyOffer));
    ASSERT_TRUE(m_pLine->answer().ok());

    const auto offer = next(kxvideo::kNotifyOffer);
    ASSERT_TRUE(offer) << far.log().toStdString();
    EXPECT_EQ(offer->field(4), 1u);
    EXPECT_EQ(offer->field(8), DWORD(kxvideo::kMediaAudioVideo));
    EXPECT_EQ(offer->field(16), stack);
    // Until the user takes it, the call is a voice call.
    EXPECT_FALSE(windowShowsBars());
    ASSERT_NO_FATAL_FAILURE(expectVoiceCallGoesOn(far));

    ASSERT_NO_FATAL_FAILURE(takeOffer(far, offer->field(20)));
}

} // namespace
