/*
 * Tests the panel's video support against a recording stack and a recording panel. Each test
 * starts the support under a platform name. "Marbek H324 Video KXC" is the first generation, which
 * reports through OnKXCCallback and OnJUXCallback. "Marbek JUX 2.0" is the second, whose events
 * the tests send with Notify and Offer. The outcome is read from the video state, the logs of
 * m_stack and m_fake, and the message boxes in m_boxes. Time is moved by adding seconds to m_now,
 * so the ring limits are tested without waiting.
 */
#include "VideoFixture.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

class VideoSupport : public VideoFixture
{
protected:
    // Builds the two-part text the support shows in its boxes: the message, a blank line, then the
    // reason. The tests compare whole texts, so a changed separator in the support fails them.
    std::string Warning(UINT message, UINT detail) const
    {
        return Text(message) + "\n\n" + Text(detail);
    }
    // The second generation loaded with its line registered (launched), in a voice call.
    void StartJux2InCall()
    {
        Start("Marbek JUX 2.0");
        ASSERT_FALSE(m_video->MarbekVideoFailed());
        // Registering the line is what brings the state to MARBEKVIDEO_LAUNCHED, the state the
        // video call tests start from and return to.
        m_video->RegisterVideoLine();
        ASSERT_EQ(m_video->GetMarbekVideoState(), CVideoPhoneSupport::MARBEKVIDEO_LAUNCHED);
        m_video->SetVoiceCallState(TRUE);
    }
};

TEST_F(VideoSupport, WithoutAStackVideoIsUnavailableAndTheKeysSaySo)
{
    // The installed loader of this system finds no stack.
    CVideoStackLoader::Install(nullptr);
    // The lower-case name shows that the platform is matched by case: it is not taken for the
    // second generation, so video fails without a box.
    for (const char* platform : {"", "marbek jux 2.0"}) {
        SCOPED_TRACE(platform);
        Start(platform);
        EXPECT_TRUE(m_boxes.Shown().empty());
        EXPECT_TRUE(m_video->MarbekVideoFailed());
    }
    Start("Marbek JUX 2.0");
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_EQ(m_boxes.Shown()[0].strText,
              Warning(IDS_VIDEO_NOT_AVAILABLE, IDS_VIDEO_NOT_INSTALLED));
    EXPECT_TRUE(m_video->MarbekVideoFailed());
    // Each of the two keys adds one box to the one from starting, which makes three. Their reason
    // is IDS_VIDEO_NO_STACK, while starting gave IDS_VIDEO_NOT_INSTALLED.
    m_video->OnOverlayVideo();
    m_video->OnInternet();
    ASSERT_EQ(m_boxes.Shown().size(), 3u);
    EXPECT_EQ(m_boxes.Shown()[1].strText, Warning(IDS_VIDEO_NOT_AVAILABLE, IDS_VIDEO_NO_STACK));
    EXPECT_EQ(m_boxes.Shown()[2].strText, Warning(IDS_VIDEO_NOT_AVAILABLE, IDS_VIDEO_NO_STACK));
    EXPECT_FALSE(m_video->MakeH324Call("555"));
    EXPECT_FALSE(m_video->IsH324Initialized());
}

TEST_F(VideoSupport, SecondGenerationLoadsWithoutTheOptionalExportOnly)
{
    // Each case has one possible cause of failure: an export the stack lacks, or a nonzero result
    // from registering. Only JUX2_GetPauseVideoSetting may be absent without stopping the load.
    const struct
    {
        const char* missing;
        int registerResult;
        UINT detail; // 0: loads
    } cases[] = {{"JUX2_GetPauseVideoSetting", 0, 0},
                 {"JUX2_MoveVideo", 0, IDS_VIDEO_MISSING_EXPORT},
                 {"", 1, IDS_VIDEO_REGISTRATION_REFUSED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        m_stack.missing = {c.missing};
        m_stack.registerResult = c.registerResult;
        // Boxes of earlier cases stay in the list, so each case counts from here. The three cases
        // start at 0, 0 and 1 boxes and end at 0, 1 and 2.
        const std::size_t before = m_boxes.Shown().size();
        Start("Marbek JUX 2.0");
        EXPECT_EQ(m_video->MarbekVideoFailed(), c.detail != 0);
        if (c.detail == 0) {
            EXPECT_EQ(m_boxes.Shown().size(), before);
            EXPECT_TRUE(m_video->IsMarbekJUX2());
        } else {
            ASSERT_EQ(m_boxes.Shown().size(), before + 1);
            EXPECT_EQ(m_boxes.Shown().back().strText, Warning(IDS_VIDEO_NOT_AVAILABLE, c.detail));
            EXPECT_EQ(m_video->GetVideoPlatform(), 0);
        }
    }
}

TEST_F(VideoSupport, FirstGenerationWithoutAKxcExportLoadsNothingAndSaysNothing)
{
    // One absent KXC export is enough to fail the first generation, though JUX.DLL gets loaded
    // too. Unlike the second generation, it shows no box.
    m_stack.missing = {"KXC_SetMicGain"};
    Start("Marbek H324 Video KXC");
    EXPECT_TRUE(m_stack.has("Load KXC.DLL"));
    EXPECT_TRUE(m_stack.has("Load JUX.DLL"));
    EXPECT_TRUE(m_video->MarbekVideoFailed());
    EXPECT_EQ(m_video->GetVideoPlatform(), 0);
    EXPECT_TRUE(m_boxes.Shown().empty());
}

TEST_F(VideoSupport, LineRegistrationNeedsAnOpenLineAndKeepsNoOldOne)
{
    Start("Marbek JUX 2.0");
    // An index of -1 stands for no open line, and registration then leaves H.324 uninitialized.
    m_fake.lineIndex = -1;
    m_video->RegisterVideoLine();
    EXPECT_FALSE(m_video->IsH324Initialized());
    m_fake.lineIndex = 2;
    m_video->RegisterVideoLine();
    EXPECT_TRUE(m_stack.has("InitializeH324Comm 2"));
    EXPECT_TRUE(m_video->IsH324Initialized());
    m_fake.lineIndex = -1;
    m_video->RegisterVideoLine();
    EXPECT_TRUE(m_stack.has("DeinitializeComm 11"));
    EXPECT_FALSE(m_video->IsH324Initialized());
}

TEST_F(VideoSupport, H324CallsFollowTheStateTable)
{
    StartJux2InCall();
    // Placing: originating, connected: started, ended by the far end: launched.
    ASSERT_TRUE(m_video->MakeH324Call("555"));
    // The address fields are empty: the number 555 is not passed to the stack. The last number is
    // the media, 2 for video; the audio-only Internet call further down ends in 1.
    EXPECT_TRUE(m_stack.has("MakeCallEx 11 |||| 2 2"));
    EXPECT_EQ(m_video->GetMarbekVideoState(), CVideoPhoneSupport::MARBEKVIDEO_ORIGINATING);
    // A mute notice while the call is being set up changes nothing.
    Notify(kxvideo::kNotifyMute, 2);
    EXPECT_FALSE(m_fake.has("ShowMute 1"));
    // The record carries the call's handle, 77, and its media, 2 for video.
    Notify(kxvideo::kNotifyConnected, 0, Record({0, 77, 2}));
    EXPECT_EQ(m_video->GetMarbekVideoState(), CVideoPhoneSupport::MARBEKVIDEO_STARTED);
    EXPECT_TRUE(m_fake.has("ShowVideoKeys 1"));
    // The same notice that was ignored while originating now reaches the panel, because the state
    // is MARBEKVIDEO_STARTED.
    Notify(kxvideo::kNotifyMute, 2);
    EXPECT_TRUE(m_fake.has("ShowMute 1"));
    // A second H.324 offer while the call exists is declined at once.
    Offer(11, 78);
    // The second number of AnswerCall is the reply: 1 accepts the offer and 2 declines it.
    EXPECT_TRUE(m_stack.has("AnswerCall 78 2"));
    EXPECT_FALSE(m_fake.has("Question " + Text(IDS_VIDEO_RING_QUESTION)));
    Notify(kxvideo::kNotifyEnded, 0, Record({0, 77, 2, 1}));
    EXPECT_EQ(m_video->GetMarbekVideoState(), CVideoPhoneSupport::MARBEKVIDEO_LAUNCHED);
    EXPECT_EQ(m_video->GetActiveCallHandle(), 0u);
    // Hanging up our own video call: launched again, the voice call goes on.
    ASSERT_TRUE(m_video->MakeH324Call({}));
    // No connected notice was sent for this second call, yet the hangup names handle 77, so a call
    // can be ended while it is still being set up.
    ASSERT_TRUE(m_video->HangupH324Call());
    EXPECT_TRUE(m_stack.has("EndCall 77"));
    EXPECT_EQ(m_video->GetMarbekVideoState(), CVideoPhoneSupport::MARBEKVIDEO_LAUNCHED);
    // A refused start leaves the state as it was.
    m_stack.makeCallResult = -1;
    EXPECT_FALSE(m_video->MakeH324Call({}));
    EXPECT_EQ(m_video->GetMarbekVideoState(), CVideoPhoneSupport::MARBEKVIDEO_LAUNCHED);
}

TEST_F(VideoSupport, AVideoRingIsAskedOnceWithinSevenSeconds)
{
    StartJux2InCall();
    const std::string question = "Question " + Text(IDS_VIDEO_RING_QUESTION);
    // Counts the questions, since has() only tells that one was asked at some time.
    const auto asked = [&] { return std::count(m_fake.log.begin(), m_fake.log.end(), question); };
    Offer(11, 80); // answered No
    EXPECT_EQ(asked(), 1);
    EXPECT_TRUE(m_stack.has("AnswerCall 80 2"));
    // Five seconds after the question is within the limit, so call 81 gets the same refusal
    // without the user being asked again.
    m_now += 5;
    Offer(11, 81);
    EXPECT_EQ(asked(), 1);
    EXPECT_TRUE(m_stack.has("AnswerCall 81 2"));
    // Now 13 seconds after the first ring and 8 after the second, so the limit has passed
    // whichever of them it is counted from.
    m_now += 8;
    m_fake.questionAnswers = {IDYES};
    Offer(11, 82);
    EXPECT_EQ(asked(), 2);
    EXPECT_TRUE(m_stack.has("AnswerCall 82 1"));
    EXPECT_EQ(m_video->GetMarbekVideoState(), CVideoPhoneSupport::MARBEKVIDEO_ANSWERING);
}

TEST_F(VideoSupport, AnOfferWithdrawnWhileAskedEndsTheQuestion)
{
    StartJux2InCall();
    // Runs while the question for call 90 is still open: the inner offer has the same handle and a
    // last argument of 0, which withdraws it. When the question returns, the support must notice
    // that the call is gone and send neither reply.
    m_fake.duringQuestion = [this] { Offer(11, 90, 2, 0); };
    Offer(11, 90);
    EXPECT_FALSE(m_stack.has("AnswerCall 90 1"));
    EXPECT_FALSE(m_stack.has("AnswerCall 90 2"));
    EXPECT_EQ(m_video->GetActiveCallHandle(), 0u);
}

TEST_F(VideoSupport, OverlayKeyAnswersARecentRingElsePlacesAVideoCall)
{
    // The two ages lie on either side of the seven seconds: at 3 the ring can still be answered,
    // at 10 it has lapsed.
    for (const int age : {3, 10}) {
        SCOPED_TRACE(age);
        // Without this, the AnswerVideo of the first round would still be found in the second.
        m_stack.log.clear();
        Start("Marbek H324 Video KXC");
        m_video->SetVoiceCallState(TRUE);
        // The ring is asked about and answered No: it stays pending for seven seconds.
        m_boxes.Answer({IDNO});
        // The first generation asks in a message box, so the answer is queued in m_boxes; the
        // second asks through the panel, where m_fake.questionAnswers supplies it.
        m_video->OnKXCCallback(0, kxvideo::kKxcVideoRing);
        ASSERT_EQ(m_boxes.ShownIds().back(), UINT(IDS_VIDEO_RING_QUESTION));
        m_now += age;
        m_video->OnOverlayVideo();
        EXPECT_EQ(m_video->GetMarbekVideoState(), CVideoPhoneSupport::MARBEKVIDEO_LAUNCHING);
        // The first generation must launch before it can act. Only after this callback is it
        // checked whether the key answered the ring or placed a new call.
        m_video->OnJUXCallback(kxvideo::kJuxLaunched, 0);
        EXPECT_EQ(m_stack.has("AnswerVideo"), age == 3);
        EXPECT_EQ(m_stack.has("StartVideo"), age == 10);
        m_video->EndVideoSupport();
    }
}

TEST_F(VideoSupport, FirstGenerationStartFailingEndsOnlyADirectVideoCall)
{
    for (const BOOL direct : {TRUE, FALSE}) {
        SCOPED_TRACE(direct);
        m_fake.log.clear();
        Start("Marbek H324 Video KXC");
        ASSERT_TRUE(m_video->IsMarbekJUX1());
        // Decides what a failed start does to the telephone call. A direct video call is hung up
        // through OnHandsFree, while video added to a voice call leaves that call alone. Either
        // way the state goes back to MARBEKVIDEO_LAUNCHED.
        m_video->SetDirectVideo(direct);
        m_video->SetVoiceCallState(TRUE);
        ASSERT_TRUE(m_video->MakeH324Call("555"));
        EXPECT_EQ(m_video->GetMarbekVideoState(), CVideoPhoneSupport::MARBEKVIDEO_LAUNCHING);
        m_video->OnJUXCallback(kxvideo::kJuxLaunched, 0);
        EXPECT_EQ(m_video->GetMarbekVideoState(), CVideoPhoneSupport::MARBEKVIDEO_ORIGINATING);
        m_video->OnJUXCallback(kxvideo::kJuxStartFailed, 0);
        EXPECT_EQ(m_video->GetMarbekVideoState(), CVideoPhoneSupport::MARBEKVIDEO_LAUNCHED);
        EXPECT_EQ(m_fake.has("OnHandsFree"), direct != FALSE);
        m_video->EndVideoSupport();
    }
}

TEST_F(VideoSupport, ConnectingToTheInternetReportsEachFailure)
{
    // Connecting needs both a stack result of 0 and a directory that is not cancelled. Cancelling
    // leaves Internet mode off without a box, and UINT(-1) marks that case because 0 already means
    // connected.
    const struct
    {
        int stackResult;
        int directory;
        UINT detail; // 0: connected; -1: cancelled quietly
    } cases[] = {{0, IDOK, 0},
                 {0, IDCANCEL, UINT(-1)},
                 {-10, IDOK, IDS_VIDEO_FAIL_UNREACHABLE},
                 {-5, IDOK, IDS_VIDEO_FAIL_REGISTRATION},
                 {-3, IDOK, IDS_VIDEO_FAIL_STACK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stackResult);
        Start("Marbek JUX 2.0");
        m_stack.h323Result = c.stackResult;
        m_fake.directoryResult = c.directory;
        const std::size_t before = m_boxes.Shown().size();
        const BOOL connected = m_video->ConnectToInternet();
        EXPECT_EQ(connected, c.detail == 0);
        EXPECT_EQ(m_video->IsInternetMode(), c.detail == 0);
        if (c.detail == 0 || c.detail == UINT(-1)) {
            EXPECT_EQ(m_boxes.Shown().size(), before);
        } else {
            ASSERT_EQ(m_boxes.Shown().size(), before + 1);
            EXPECT_EQ(m_boxes.Shown().back().strText, Warning(IDS_VIDEO_NO_INTERNET, c.detail));
        }
        m_video->EndVideoSupport();
    }
    // With the line registered for H.324 the H.323 side refuses (-6).
    Start("Marbek JUX 2.0");
    // With the panel hands-free, InitH323 refuses with -6, a value that is none of the stack
    // results in the table.
    m_fake.handsFree = TRUE;
    EXPECT_EQ(m_video->InitH323(), -6);
}

TEST_F(VideoSupport, InternetCallsDialWhatTheAddressNames)
{
    Start("Marbek JUX 2.0");
    // A telephone address without ") " is not dialled directly: the dialog asks.
    CMsgAddress phone;
    // The closing ") " is what separates the area code from the number, so without it the address
    // cannot be split into its parts.
    phone.m_strAddress = "49 (30 12345";
    phone.m_dwKind = 0x120000;
    EXPECT_FALSE(m_video->JUX2MakeH323Call(&phone));
    EXPECT_TRUE(m_fake.has("VideoCallDialog"));
    // "EnableVPDirectDial" 0: a known address is called as audio only, without a prompt.
    phone.m_strAddress = "49 (30) 12345 - 7";
    ASSERT_TRUE(m_video->JUX2MakeH323Call(&phone));
    EXPECT_FALSE(m_fake.has("DialPrompt"));
    // The address is passed whole and then in parts: country 49, area 30, number 12345, extension
    // 7. The final 1 makes it audio only. Handle 12 is the H.323 side, where 11 was the H.324
    // line.
    EXPECT_TRUE(m_stack.has("MakeCallEx 12 49 (30) 12345 - 7|49|30|12345|7 2 1"));
    ASSERT_TRUE(m_fake.redial);
    // The redial entry gets this type even though the address called was a telephone address.
    EXPECT_EQ(m_fake.redial->m_dwType, CMsgAddress::kTypeEmailEntry);
    EXPECT_EQ(m_video->GetMarbekVideoState(), CVideoPhoneSupport::MARBEKVIDEO_ORIGINATING);

    // The far end asks for video during the audio call: the user is asked.
    Notify(kxvideo::kNotifyConnected, 0, Record({0, 77, 1}));
    ASSERT_TRUE(m_video->IsInternetCallActive());
    m_fake.questionAnswers = {IDYES};
    // The offer names the running call's own handle, 77, so it is a request to add video to that
    // call and not a second call to decline.
    Offer(12, 77, 2);
    EXPECT_TRUE(m_fake.has("Question " + Text(IDS_VIDEO_REMOTE_WANTS_VIDEO)));
    EXPECT_TRUE(m_stack.has("AnswerCall 77 1"));
    // An audio-only request is taken at once, with the notice.
    Offer(12, 77, 1);
    EXPECT_TRUE(m_fake.has("Notice " + Text(IDS_VIDEO_NOTICE_AUDIO)));
    // The far end dropping video keeps the call as audio.
    Notify(kxvideo::kNotifyConnected, 0, Record({0, 77, 2}));
    // The last field is 0 here, and only the video ends; the call itself must survive.
    Notify(kxvideo::kNotifyEnded, 0, Record({0, 77, 2, 0}));
    EXPECT_TRUE(m_video->HasH323Call());

    // Losing the connection leaves Internet mode with a message.
    Notify(kxvideo::kNotifyConnectionLost, 0);
    EXPECT_FALSE(m_video->IsInternetMode());
    EXPECT_FALSE(m_video->HasH323Call());
    EXPECT_EQ(m_boxes.Shown().back().strText,
              Text(IDS_VIDEO_CONNECTION_LOST) + "\n\n" + Text(IDS_VIDEO_CHECK_CONNECTION));
}

TEST_F(VideoSupport, AnInternetOfferWhileBusyShowsTheCallerAndDeclines)
{
    Start("Marbek JUX 2.0");
    ASSERT_TRUE(m_video->ConnectToInternet());
    // Hands-free makes the panel busy, so the offer is declined without a question and the user
    // only sees who called.
    m_fake.handsFree = TRUE;
    // The caller ID is cut at 255 characters.
    Offer(12, 60, 2, 1, std::string(300, 'x'));
    EXPECT_TRUE(m_stack.has("AnswerCall 60 2"));
    EXPECT_EQ(m_boxes.Shown().back().strText,
              std::string(255, 'x') + "\n\n" + Text(IDS_VIDEO_BUSY_OFFER));
    // A record cut short names no call: nothing is done with it.
    const std::size_t before = m_stack.log.size();
    Notify(kxvideo::kNotifyOffer, 0, Record({0, 1, 2, 0}));
    // An unchanged log proves that no stack call at all was made, not even a refusal to a handle
    // read from the short record.
    EXPECT_EQ(m_stack.log.size(), before);
}

TEST_F(VideoSupport, LevelsStepWithinTheirRanges)
{
    // First generation: stored percentages, converted to the stack's range.
    Start("Marbek H324 Video KXC");
    // Stores a percentage as four bytes, lowest first. Only the first is filled, which is enough
    // for 0 to 100.
    const auto store = [](const char* value, DWORD percent) {
        const BYTE bytes[4] = {BYTE(percent), 0, 0, 0};
        ASSERT_TRUE(kxhelpSetRegistryUserBinary("\\ControlPanel", value, bytes));
    };
    // Reads the optional without checking it, so a value must have been stored before this is
    // called.
    const auto stored = [] {
        return (*kxhelpGetRegistryUserBinary("\\ControlPanel", "VideoSpeakerVolume"))[0];
    };
    store("VideoSpeakerVolume", 95);
    m_video->IncMarbekVolume();
    EXPECT_EQ(stored(), 100);
    // The stored 100 percent becomes 200 in the stack's own range. The step up from 95 stops at
    // 100, and the step down from 5 stops at 0.
    EXPECT_TRUE(m_stack.has("SetVolumeControl 200"));
    store("VideoSpeakerVolume", 5);
    m_video->DecMarbekVolume();
    EXPECT_EQ(stored(), 0);
    // A range whose maximum is not above its minimum changes nothing.
    m_stack.rangeMax = 0;
    // With an empty range a level cannot be converted to or from a percentage, so both the step
    // and the stack's own report must leave the stored 40 alone.
    store("VideoSpeakerVolume", 40);
    m_video->IncMarbekVolume();
    m_video->OnAudioCallback(1, 10);
    EXPECT_EQ(stored(), 40);
    m_video->EndVideoSupport();

    // Second generation: the running call's 16-bit values.
    StartJux2InCall();
    // 65535 * 50 / 100 is 32767.5, cut to 32767.
    EXPECT_EQ(m_video->GetMarbekVolume(), 32767u); // the panel's 50 percent
    ASSERT_TRUE(m_video->MakeH324Call({}));
    Notify(kxvideo::kNotifyConnected, 0, Record({0, 77, 2}));
    const struct
    {
        WORD from;
        bool up;
        WORD to;
    } steps[] = {{60000, true, 65535}, {6000, false, 0}, {6551, false, 1}};
    for (const auto& s : steps) {
        m_stack.volume = s.from;
        s.up ? m_video->IncMarbekVolume() : m_video->DecMarbekVolume();
        EXPECT_EQ(m_stack.volume, s.to) << s.from;
    }
    for (const auto& [high, percent] : {std::pair{65535u, 100}, std::pair{32768u, 50}}) {
        // The level travels in the high 16 bits of the notice. It is stored as a percentage in two
        // bytes: 65535 gives 100, and 32768 * 100 / 65535 is just above 50, stored as 50.
        Notify(kxvideo::kNotifySpeakerVolume, DWORD(high) << 16);
        const auto bytes = kxhelpGetRegistryUserBinary("\\ControlPanel", "VideoSpeakerVolume");
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->size(), 2u);
        EXPECT_EQ((*bytes)[0], percent);
    }
}

} // namespace
} // namespace kx::test
