// Live calls over the virtual line: the speakerphone on a sound device the test drives and the
// call's sound levels, hold with its music, mute, the handset, the hang-up reset, dialling, and the
// call taken from the answering machine; each step read back from the line's audio mode and from
// what the far end hears.
#include "platform/kxhelp/kxhelp.h"
#include "platform/line/CLineProvider.h"
#include "platform/line/CLineSoundLevels.h"
#include "platform/line/CVirtualLine.h"
#include "platform/media/QRVBlock.h"
#include "platform/media/QRVLine.h"
#include "resources/module/CallIds.h"
#include "tests/calls/CallFixture.h"
#include "tests/support/FakeSoundDevice.h"
#include "tools/kexora-line/CFarEndSession.h"

#include <QFile>
#include <algorithm>
#include <functional>

namespace {

using namespace std::chrono_literals;

constexpr std::int16_t kVoice = 3000;    // what the computer's microphone hears
constexpr std::int16_t kFarVoice = 2000; // what the far end says, where a test has it speak

enum class Heard
{
    Voice,   // the microphone
    Silence, // nothing at all
    Music,   // the hold music
    Nothing, // not checked
};

class LiveCallTest : public CallHandlerTest
{
protected:
    void SetUp() override
    {
        CallHandlerTest::SetUp();
        m_app->GetMediaApp()->SetSoundDevice(&m_sound);
        ASSERT_TRUE(kxhelpSetConfigLineString("", 1, "HoldFilename",
                                              std::string(KX_PROMPT_DIR) + "/On-Hold Music.wav"));
        ASSERT_TRUE(m_handler->Start());
    }
    void TearDown() override
    {
        destroyHandler();
        m_app->GetMediaApp()->SetSoundDevice(nullptr);
        CallHandlerTest::TearDown();
    }
    DWORD mode() const
    {
        DWORD value = 0xFF;
        (void)m_app->GetKexoraLine()->GetAudioMode(&value);
        return value;
    }
    void ring()
    {
        ASSERT_TRUE(m_far.line.open(socketPath()).ok());
        ASSERT_TRUE(kx::test::waitFor([&] { return m_far.ready; }));
        m_far.line.sendRing(1, kLineMediaInteractiveVoice);
        ASSERT_TRUE(kx::test::waitFor([&] { return m_handler->IsRecentRing(); }));
    }
    // Two seconds of line time heard by the far end with the microphone speaking.
    std::vector<std::int16_t> listen()
    {
        m_far.heard.clear();
        m_far.line.sendAudio(LineAudioFrame{});
        const bool enough = kx::test::waitFor(
            [&] {
                m_sound.feed(std::vector<std::int16_t>(800, kVoice));
                m_sound.pump(160);
                return m_far.heard.size() >= 16000;
            },
            20s);
        EXPECT_TRUE(enough);
        return {m_far.heard.end() - 8000, m_far.heard.end()};
    }
    static Heard classify(const std::vector<std::int16_t>& samples)
    {
        // The microphone may run dry between two of its blocks: silence between the voice.
        const auto voice = std::count(samples.begin(), samples.end(), kVoice);
        const auto zero = std::count(samples.begin(), samples.end(), 0);
        const auto other = static_cast<long>(samples.size()) - voice - zero;
        if (voice > 0 && other == 0)
            return Heard::Voice;
        if (voice == 0 && other == 0)
            return Heard::Silence;
        return voice == 0 ? Heard::Music : Heard::Nothing;
    }

    kx::test::FakeSoundDevice m_sound;
    TestClock m_clock; // only where a test installs it
};

} // namespace

TEST_F(LiveCallTest, HandsFreeHoldMuteHandsetAndHangupSetTheLinesAudioMode)
{
    ring();
    struct Step
    {
        const char* what;
        std::function<int()> action;
        DWORD mode;
        WORD state;
        Heard heard;
    };
    CCallHandler& h = *m_handler;
    const std::vector<Step> steps = {
        {"hands-free answers", [&] { return h.GoHandsFree(TRUE, FALSE); }, 3, CH_STATE_HANDS_FREE,
         Heard::Voice},
        {"mute", [&] { return h.SetMute(TRUE); }, 2, CH_STATE_HANDS_FREE, Heard::Silence},
        {"unmute", [&] { return h.SetMute(FALSE); }, 3, CH_STATE_HANDS_FREE, Heard::Voice},
        {"hold", [&] { return h.GoHold(TRUE); }, 0, CH_STATE_ON_HOLD, Heard::Music},
        {"mute on hold is refused", [&] { return h.SetMute(FALSE) == 1 ? 0 : 1; }, 0,
         CH_STATE_ON_HOLD, Heard::Nothing},
        {"back from hold", [&] { return h.GoHold(FALSE); }, 3, CH_STATE_HANDS_FREE, Heard::Voice},
        {"mute again", [&] { return h.SetMute(TRUE); }, 2, CH_STATE_HANDS_FREE, Heard::Silence},
        {"hold while muted", [&] { return h.GoHold(TRUE); }, 0, CH_STATE_ON_HOLD, Heard::Music},
        {"back, still muted", [&] { return h.GoHold(FALSE); }, 2, CH_STATE_HANDS_FREE,
         Heard::Silence},
        {"the handset", [&] { return h.GoPickup(TRUE); }, 0, CH_STATE_PICKUP, Heard::Nothing},
        {"hold from the handset", [&] { return h.GoHold(TRUE); }, 0, CH_STATE_ON_HOLD,
         Heard::Music},
        {"back to the handset", [&] { return h.GoHold(FALSE); }, 0, CH_STATE_PICKUP,
         Heard::Silence},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.action(), 0);
        EXPECT_EQ(mode(), step.mode);
        EXPECT_TRUE(h.IsCurrentState(step.state));
        if (step.heard != Heard::Nothing) {
            EXPECT_EQ(classify(listen()), step.heard);
        }
    }
    EXPECT_EQ(h.GetCallDirection(), CCallHandler::kIncoming);

    h.SetIncomingLineIndex(2);
    EXPECT_EQ(h.GoHangup(), 0);
    EXPECT_TRUE(h.IsIdle());
    EXPECT_EQ(mode(), 0u);
    EXPECT_EQ(h.GetCallDirection(), CCallHandler::kNoDirection);
    EXPECT_EQ(h.GetIncomingLine(), 1);
    EXPECT_FALSE(h.IsMuted());
    EXPECT_FALSE(h.IsOnHold());
    EXPECT_EQ(h.GetActiveMailbox(), nullptr);
    EXPECT_TRUE(kx::test::waitFor([&] { return m_app->GetKexoraLine()->IsOnHook(); }));
}

TEST_F(LiveCallTest, EachCallsSoundLevelsActOnTheSpeakerphone)
{
    m_far.source = [] {
        LineAudioFrame frame;
        frame.fill(kFarVoice);
        return frame;
    };
    CLineSoundLevels& levels = m_app->GetMediaApp()
                                   ->GetLineProvider()
                                   ->virtualLine(kDefaultLineName)
                                   .value()
                                   ->soundLevels();
    // What the speaker plays of the far end's voice, once a second of the line's time brought
    // the far end's frames through: the one value of its samples but silence.
    auto played = [&] {
        m_sound.played.clear();
        const std::size_t from = m_far.heard.size();
        EXPECT_TRUE(kx::test::waitFor([&] {
            m_sound.feed(std::vector<std::int16_t>(160, kVoice));
            m_sound.pump(160);
            return m_far.heard.size() >= from + 8000 && m_sound.played.size() >= 4000;
        }));
        // The speaker plays silence where the line has not brought the next frame yet.
        const auto loud = std::find_if(m_sound.played.rbegin(), m_sound.played.rend(),
                                       [](std::int16_t sample) { return sample != 0; });
        return loud == m_sound.played.rend() ? std::int16_t{0} : *loud;
    };
    // What the far end hears of the microphone: the one value of its last samples but silence.
    auto heard = [&] {
        const std::vector<std::int16_t> samples = listen();
        const auto loud = std::find_if(samples.begin(), samples.end(),
                                       [](std::int16_t sample) { return sample != 0; });
        return loud == samples.end() ? std::int16_t{0} : *loud;
    };
    // What the last call left does not reach this one.
    levels.setVolume(0);
    levels.setMuted(true);
    ring();
    ASSERT_EQ(m_handler->GoHandsFree(TRUE, FALSE), 0);
    EXPECT_EQ(levels.volume(), CLineSoundLevels::kUnity);
    EXPECT_FALSE(levels.muted());
    struct Step
    {
        const char* what;
        std::uint16_t volume;
        std::uint16_t microphone;
        bool muted;
        std::int16_t played;
        std::int16_t heard;
    };
    const std::uint16_t unity = CLineSoundLevels::kUnity;
    const Step steps[] = {
        {"as they come", unity, unity, false, kFarVoice, kVoice},
        {"the speaker at half", unity / 2, unity, false, kFarVoice / 2, kVoice},
        {"the microphone at half", unity, unity / 2, false, kFarVoice, kVoice / 2},
        {"muted", unity, unity, true, kFarVoice, 0},
        {"silent speaker, loud microphone", 0, 65535, false, 0, 5999},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        levels.setVolume(step.volume);
        levels.setMicrophone(step.microphone);
        levels.setMuted(step.muted);
        EXPECT_EQ(heard(), step.heard);
        EXPECT_EQ(played(), step.played);
    }
}

TEST_F(LiveCallTest, WithoutASoundDeviceTheUserIsToldAndTheCallGoesOn)
{
    m_sound.present = false;
    ring();
    EXPECT_EQ(m_handler->GoHandsFree(TRUE, FALSE), 0);
    EXPECT_TRUE(m_handler->IsCurrentState(CH_STATE_HANDS_FREE));
    EXPECT_FALSE(m_handler->IsSpeakerphoneRunning());
    EXPECT_FALSE(m_app->GetKexoraLine()->IsOnHook());
    // The status line says so for the call; no error outlives it.
    EXPECT_TRUE(m_panel.has("status " + std::to_string(IDS_NO_SOUND_DEVICE)));
    EXPECT_TRUE(std::none_of(m_panel.m_log.begin(), m_panel.m_log.end(),
                             [](const std::string& line) { return line.rfind("error ", 0) == 0; }));
    m_panel.m_log.clear();
    EXPECT_EQ(m_handler->GoHandsFree(FALSE, FALSE), 0);
    EXPECT_TRUE(m_panel.has("clear status"));
}

TEST_F(LiveCallTest, ADialRequestDialsOnTheSpeakerphoneAndDigitsFollow)
{
    FarEndScript script;
    script.m_role = FarEndScript::Role::Answer;
    script.m_steps = {{FarEndStep::Kind::Listen, {}, 3000, false}};
    CFarEndSession far(script);
    ASSERT_TRUE(far.start(socketPath()).ok());
    auto line = m_app->GetMediaApp()->GetLineProvider()->virtualLine(kDefaultLineName);
    ASSERT_TRUE(kx::test::waitFor([&] { return line.value()->isFarEndWaiting(); }));

    m_handler->PostMessage(MSGID_QRV_DIAL_REQUEST, 0,
                           static_cast<LPARAM>(QRVBlock::AllocDialRequest("5550123", "Address book",
                                                                          "Ada Lovelace", "")));
    ASSERT_TRUE(kx::test::waitFor([&] { return m_handler->IsCurrentState(CH_STATE_HANDS_FREE); }));
    EXPECT_EQ(mode(), 3u);
    EXPECT_EQ(m_handler->GetCallDirection(), CCallHandler::kOutgoing);
    EXPECT_EQ(m_host->GetDialedName(), "Ada Lovelace");
    EXPECT_TRUE(m_panel.has("callerid Ada Lovelace/5550123"));
    ASSERT_TRUE(kx::test::waitFor([&] { return !m_app->GetKexoraLine()->IsOnHook(); }));
    EXPECT_EQ(m_handler->DialDigits("42"), 0);
    ASSERT_TRUE(kx::test::waitFor([&] { return far.isFinished(); }, 20s));
    EXPECT_EQ(far.dialledNumber(), "5550123");
    EXPECT_EQ(far.heardDigits(), "42");
}

TEST_F(LiveCallTest, TheHoldAudioRepeatsAsTheLineSays)
{
    // A short tone as the hold audio, so that one playing of it is told from several.
    const std::string tone = dataPath("hold.wav");
    WriteTone(tone, 700, 300);
    ASSERT_TRUE(kxhelpSetConfigLineString("", 1, "HoldFilename", tone));
    ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "HoldRepeatInterval", 3));
    m_handler->SetClock(&m_clock);
    ring();
    ASSERT_EQ(m_handler->GoHandsFree(TRUE, FALSE), 0);
    // The share of the next two seconds of line time that the far end heard the tone in: about
    // 0.15 for one playing, near 1 when it loops.
    const auto heardTone = [&] {
        m_far.heard.clear();
        m_far.line.sendAudio(LineAudioFrame{});
        EXPECT_TRUE(kx::test::waitFor(
            [&] {
                m_sound.feed(std::vector<std::int16_t>(800, kVoice));
                m_sound.pump(160);
                return m_far.heard.size() >= 16000;
            },
            20s));
        const auto loud = std::count_if(m_far.heard.begin(), m_far.heard.end(),
                                        [](std::int16_t s) { return std::abs(s) > 500; });
        return static_cast<double>(loud) / static_cast<double>(m_far.heard.size());
    };
    const auto holdTicks = [&](int n) {
        for (int i = 0; i < n; ++i)
            m_handler->SendMessage(WM_TIMER, CCallHandler::kHoldTimer);
    };
    struct Case
    {
        int repeat;
        bool loops; // the tone plays again at once, for as long as the hold lasts
        bool timer; // timer 2 runs, playing it again after the interval
    };
    for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{0, false, false}}) {
        SCOPED_TRACE("HoldRepeat " + std::to_string(c.repeat));
        ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "HoldRepeat", c.repeat));
        ASSERT_EQ(m_handler->GoHold(TRUE), 0);
        EXPECT_EQ(m_clock.m_running.count(CCallHandler::kHoldTimer), c.timer ? 1u : 0u);
        EXPECT_GT(heardTone(), c.loops ? 0.5 : 0.05) << "the first playing";
        EXPECT_EQ(heardTone() > 0.5, c.loops) << "still on hold";
        if (c.timer) {
            holdTicks(2);
            EXPECT_LT(heardTone(), 0.05) << "before the interval is up";
            holdTicks(1);
            EXPECT_GT(heardTone(), 0.05) << "played again after the interval";
        } else if (!c.loops) {
            holdTicks(3);
            EXPECT_LT(heardTone(), 0.05) << "played once";
        }
        ASSERT_EQ(m_handler->GoHold(FALSE), 0);
        EXPECT_TRUE(m_clock.m_running.empty()) << "taking the call back stops timer 2";
    }
}

TEST_F(LiveCallTest, TakingTheCallFromTheAnsweringMachineStopsWhatItWasDoing)
{
    // The machine answers at the first ring with the answering machine's greeting.
    const std::string greeting = "Answering Machine Greeting.wav";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(std::string(KX_PROMPT_DIR) + "/" + greeting),
                            QString::fromStdString(kxhelpGetDefaultDirectory() + "/" + greeting)));
    ASSERT_TRUE(kxhelpSetConfigInt("", "DefaultMailboxId", 1));
    ASSERT_TRUE(kxhelpSetConfigInt("", "OperationMode", 2));
    ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "AnswerRings", 1));
    QRVLine& line = *m_app->GetKexoraLine();

    // Where the call is when the user takes it; each stop there would otherwise start the next
    // step of the machine's own (the beep and the recording, the saved message and goodbye, the
    // fax reception).
    struct Case
    {
        const char* where;
        std::function<bool()> reach;
    };
    CCallHandler& h = *m_handler;
    const std::vector<Case> cases = {
        {"the greeting plays", [&] { return h.IsStreamInProgress() && !h.IsRecording(); }},
        {"the caller is recorded", [&] { return h.IsRecording() == TRUE; }},
        {"the fax prompt plays",
         [&] {
             h.SwitchStates(CH_STATE_WAIT_FOR_FAX);
             h.PerformStateTransition();
             return h.IsCurrentState(CH_STATE_WAIT_FOR_FAX) && h.IsStreamInProgress();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Each case is a call of its own from the far end.
        m_far.ready = false;
        ASSERT_TRUE(m_far.line.open(socketPath()).ok());
        ASSERT_TRUE(kx::test::waitFor([&] { return m_far.ready; }));
        m_far.line.sendRing(1, kLineMediaInteractiveVoice);
        ASSERT_TRUE(kx::test::waitFor([&] { return !line.IsOnHook() && h.IsStreamInProgress(); }));
        m_far.line.sendAudio(LineAudioFrame{}); // the line's time runs
        ASSERT_TRUE(kx::test::waitFor(c.reach, 20s));

        EXPECT_EQ(h.GoHandsFree(TRUE, FALSE), 0);
        EXPECT_TRUE(h.IsCurrentState(CH_STATE_HANDS_FREE));
        EXPECT_FALSE(h.IsRecording());
        EXPECT_TRUE(h.GetFaxFilename().empty());
        EXPECT_EQ(classify(listen()), Heard::Voice) << "the user, not the machine, is heard";
        EXPECT_FALSE(line.IsOnHook());

        EXPECT_EQ(h.GoHangup(), 0);
        ASSERT_TRUE(kx::test::waitFor([&] { return line.IsOnHook() && h.IsIdle(); }));
        m_far.line.close();
    }
}
