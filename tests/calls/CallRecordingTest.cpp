// Whole calls over the virtual line with the far end of kexora-line: prompts heard in order,
// recordings that end at silence and at hang-up filed as one message of the active mailbox, and
// the streams' deadlines, digits and call screening around them, and a recording cut short by a
// full disk.
#include "platform/dsp/ToneGenerator.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/media/QRVLine.h"
#include "platform/sound/SoundFileReader.h"
#include "platform/sound/SoundFileWriter.h"
#include "store/CAudio.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "tests/calls/CallFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tools/kexora-line/CFarEndSession.h"

#include <QFile>
#include <algorithm>

namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

constexpr int kFirstPrompt = 100;
constexpr int kSecondPrompt = 182;

// Answers on the second ring, into mailbox 1.
class AnsweringState : public CCallState
{
public:
    // The first ring returns without touching the line, so the handler stays in this state for the
    // second one.
    int OnRing(CCallHandler& handler, WORD rings, QRVCall*) override
    {
        if (rings < 2)
            return kSuccess;
        EXPECT_EQ(handler.GetHost().GetKexoraLine()->Pickup(0), QRV_OK);
        // Direction and mailbox are set before the switch, because the next state's recordings are
        // filed in the active mailbox.
        handler.SetCallDirection(CCallHandler::kIncoming);
        EXPECT_TRUE(handler.SetActiveMailbox(1));
        handler.SwitchStates(CH_STATE_WAIT_FOR_FAX);
        return kSuccess;
    }
};

// Plays two prompts, then records two messages: the first ends at silence, the second at the
// caller's hang-up. The silence that ends a recording is not the end of the call; the two
// silences of the caller's hang-up after the last recording are.
class MessageState : public CCallState
{
public:
    explicit MessageState(Log& log) : m_log(log) {}
    int Begin(CCallHandler& handler) override
    {
        // FALSE starts the queue and returns at once. Its end arrives as a single OnStreamStopped
        // for both prompts, which starts the first recording.
        handler.QueuePrompt(kFirstPrompt);
        handler.QueuePrompt(kSecondPrompt);
        EXPECT_EQ(handler.OutputAudioQueue(FALSE), 0);
        return kSuccess;
    }
    int OnSilence(CCallHandler& handler) override
    {
        m_log.push_back("silence");
        // m_nStep is 0 during the prompts, 1 and 2 during the two recordings and 3 once the last
        // has stopped. Only then does a silence reach the base class, which may end the call.
        return m_nStep > 2 ? CCallState::OnSilence(handler) : kSuccess;
    }
    int OnStreamStopped(CCallHandler& handler, QRVStream*, WPARAM reason) override
    {
        m_log.push_back("stopped " + std::to_string(reason));
        // The first stop is that of the prompts, when there is no recording to save yet. FALSE
        // keeps the message open, so that the second recording joins the first in it.
        if (m_nStep > 0) {
            EXPECT_TRUE(handler.SaveAudioMsgComponent(FALSE));
        }
        // Stops at steps 0 and 1 each start a recording; the stop at step 2 only saves and leaves
        // m_nStep at 3. Saving comes before CreateAudioFilename because that call moves the
        // handler on to the next file's name.
        if (m_nStep++ < 2) {
            EXPECT_EQ(handler.CreateAudioFilename(), 0);
            EXPECT_EQ(handler.InputAudioFile(handler.GetAudioFilename(), TRUE), 0);
        }
        return kSuccess;
    }

private:
    Log& m_log;
    int m_nStep = 0;
};

class CallRecordingTest : public CallHandlerTest
{
protected:
    // A folder of mailbox 1 as the mailbox file on disk holds it (the test releases it again);
    // null when the mailbox was still open or has no such folder.
    const CFolder* reloadedFolder(DWORD type)
    {
        // An open mailbox would show its state in memory and prove nothing about the file, so it
        // counts as a failure.
        if (m_app->IsMailboxOpen(1))
            return nullptr;
        // The folder belongs to the opened mailbox: a caller must finish with it before calling
        // CloseMailbox(1).
        CMailboxDoc* mailbox = m_app->OpenMailbox(1, FALSE);
        return mailbox ? mailbox->GetFolder(type) : nullptr;
    }
};

} // namespace

TEST_F(CallRecordingTest, ACallHearsThePromptsInOrderAndLeavesOneMessageWithBothRecordings)
{
    Log log;
    // Both states are installed before Start, so the handler already begins in AnsweringState.
    // MessageState takes the place of the fax-waiting state that AnsweringState switches to.
    m_handler->InstallState(CH_STATE_WAITING_FOR_CALL, std::make_unique<AnsweringState>());
    m_handler->InstallState(CH_STATE_WAIT_FOR_FAX, std::make_unique<MessageState>(log));
    ASSERT_TRUE(m_handler->Start());
    WriteTone(dataPath("first.wav"), 440, 1000);
    WriteTone(dataPath("second.wav"), 700, 1000);

    FarEndScript script;
    script.m_strCallerNumber = "5550100";
    script.m_strCallerName = "Ada Lovelace";
    script.m_strRecordPath = m_dir.Path("heard.wav");
    using Step = FarEndStep;
    // The times fit the recordings: 4000 ms cover both prompts, and of the 7000 ms, 5 s of silence
    // end the first recording, leaving about 2 s for the second to start before its tone plays.
    script.m_steps = {
        {Step::Kind::Listen, {}, 4000, false},
        {Step::Kind::Play, m_dir.Path("first.wav"), 0, false},
        {Step::Kind::Listen, {}, 7000, false}, // the first recording ends after 5 s of silence
        {Step::Kind::Play, m_dir.Path("second.wav"), 0, false},
        {Step::Kind::Listen, {}, 500, false}, // then the caller hangs up during the second
    };
    CFarEndSession session(script);
    ASSERT_TRUE(session.start(socketPath()).ok());
    ASSERT_TRUE(kx::test::waitFor([&] { return session.isFinished(); }, 30s));
    EXPECT_EQ(session.outcome(), CFarEndSession::Outcome::Done)
        << session.failureText().toStdString();
    // The far end finishing is not enough: the handler must still file the message and let go of
    // the mailbox, which reloadedFolder needs closed.
    ASSERT_TRUE(
        kx::test::waitFor([&] { return m_handler->IsIdle() && !m_handler->GetActiveMailbox(); }));
    // In order: both prompts end, the silence and the stop of the first recording, the stop of the
    // second at the hang-up, and the silence that follows it.
    EXPECT_EQ(log, (Log{"stopped 0", "silence", "stopped 0", "stopped 0", "silence"}));
    EXPECT_TRUE(m_host->m_errors.empty()) << m_host->m_errors.front();

    const std::vector<std::int16_t> heard = ReadSamples(script.m_strRecordPath.toStdString());
    const std::size_t first = FindPrompt(heard, kFirstPrompt);
    const std::size_t second = FindPrompt(heard, kSecondPrompt);
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);

    // The mailbox as a fresh load from disk has it.
    const CFolder* inbox = reloadedFolder(CFolder::kInbox);
    ASSERT_NE(inbox, nullptr);
    ASSERT_EQ(inbox->GetChildList().size(), 1u);
    auto* message = dynamic_cast<CIncoming*>(inbox->GetChildList().front().get());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetIncomingRecord()->strCallerNumber, "5550100");
    EXPECT_EQ(message->GetIncomingRecord()->strCallerName, "Ada Lovelace");
    // The originator's name is the one the panel shows, while the incoming record above keeps the
    // name that came over the line.
    EXPECT_EQ(message->GetHeader()->originator.m_strName, "Shown Caller");
    EXPECT_EQ(message->GetHeader()->originator.m_dwType, CMsgAddress::kTypeVoice);
    ASSERT_EQ(message->GetChildList().size(), 2u);
    std::vector<DWORD> durations;
    for (const auto& child : message->GetChildList()) {
        auto* audio = dynamic_cast<CAudio*>(child.get());
        ASSERT_NE(audio, nullptr);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(audio->m_strWaveFilename)));
        durations.push_back(audio->m_nDuration);
    }
    // The first runs from its start through the caller's second of speech, without the 5 s of
    // silence that ended it; the second from its start to the hang-up, about 2 s later.
    EXPECT_GE(durations[0], 1u);
    EXPECT_LE(durations[0], 2u);
    EXPECT_LE(durations[1], 3u);
    // Releases what reloadedFolder opened; inbox and message point into that mailbox and are not
    // used after this.
    m_app->CloseMailbox(1);
}

TEST_F(CallRecordingTest, ARecordingWithoutSoundLeavesNoPartAndNoMessage)
{
    ASSERT_TRUE(m_handler->SetActiveMailbox(1));
    // CreateAudioFilename leaves an empty file behind, which is the first case as it stands. The
    // second replaces it with a sound file committed without samples.
    const std::vector<std::string> kinds = {"empty file", "header only"};
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(m_handler->CreateAudioFilename(), 0);
        const std::string file = m_handler->GetAudioFilename();
        if (kind == "header only") {
            auto writer = kx::sound::SoundFileWriter::create(file, kx::sound::RecordFormat::Pcm16);
            ASSERT_TRUE(writer.ok());
            ASSERT_TRUE(writer.value()->commit().ok());
        }
        // Dropping a recording without sound counts as success, unlike the missing file at the end
        // of the test, where the save returns FALSE.
        EXPECT_TRUE(m_handler->SaveAudioMsgComponent(TRUE));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
        EXPECT_EQ(m_handler->GetNewMessage(), nullptr);
    }
    EXPECT_TRUE(m_handler->GetActiveMailbox()->GetFolder(CFolder::kInbox)->GetChildList().empty());
    // A recording that vanished fails the save and leaves nothing.
    ASSERT_EQ(m_handler->CreateAudioFilename(), 0);
    QFile::remove(QString::fromStdString(m_handler->GetAudioFilename()));
    EXPECT_FALSE(m_handler->SaveAudioMsgComponent(TRUE));
}

TEST_F(CallRecordingTest, AMessageThatCannotBeFiledKeepsItsRecordingAndIsReported)
{
    ASSERT_TRUE(m_handler->SetActiveMailbox(1));
    CMailboxDoc* mailbox = m_handler->GetActiveMailbox();
    // Without an inbox the message has nowhere to go, though the recording itself is good.
    ASSERT_EQ(mailbox->DeleteFolder(mailbox->GetFolder(CFolder::kInbox)), 0);
    ASSERT_EQ(m_handler->CreateAudioFilename(), 0);
    const std::string file = m_handler->GetAudioFilename();
    // Removes the empty file that CreateAudioFilename made, so the tone can be written under the
    // same name.
    QFile::remove(QString::fromStdString(file));
    WriteTone(file, 440, 500);
    // The save still returns TRUE. The failure shows in the reported error, which names the file,
    // and the file stays on disk so the caller's words are not lost.
    EXPECT_TRUE(m_handler->SaveAudioMsgComponent(TRUE));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));
    ASSERT_EQ(m_host->m_errors.size(), 1u);
    EXPECT_NE(m_host->m_errors[0].find(file), std::string::npos);
}

TEST_F(CallRecordingTest, ARecordingCutShortByAFullDiskIsFiledWithWhatItHoldsAndReported)
{
    connectCall();
    // One generator feeds successive frames, so the tone runs on between them. A source other than
    // silence lets the check below tell kept sound from blank samples.
    kx::dsp::ToneGenerator tone(440, -10, 60000);
    m_far.source = [&tone] {
        LineAudioFrame frame{};
        tone.generate(frame);
        return frame;
    };
    ASSERT_TRUE(m_handler->SetActiveMailbox(1));
    ASSERT_EQ(m_handler->CreateAudioFilename(), 0);
    const std::string file = m_handler->GetAudioFilename();
    ASSERT_EQ(m_handler->InputAudioFile(file, FALSE), 0);
    ASSERT_TRUE(kx::test::waitFor([&] { return m_far.heard.size() > 8000; })); // a second
    {
        // Smaller than what is recorded already: the recording's next write fails outright.
        kx::FileSizeLimit full(4000);
        // Nothing else stops this recording, so the stream's end shows that the failed write was
        // noticed. The limit goes with this block, before the message is saved to the mailbox.
        ASSERT_TRUE(kx::test::waitFor([&] { return !m_handler->IsStreamInProgress(); }));
    }
    ASSERT_EQ(m_host->m_errors.size(), 1u);
    EXPECT_NE(m_host->m_errors[0].find(file), std::string::npos);
    const std::vector<std::int16_t> kept = ReadSamples(file);
    // The far end had heard over 8000 samples, a second, before the limit. Asking for half of that
    // leaves room for samples not yet written when the write failed.
    EXPECT_GE(kept.size(), 4000u);
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](std::int16_t s) { return s != 0; }));

    // What was written before the failure is still filed as an ordinary message with one part.
    EXPECT_TRUE(m_handler->SaveAudioMsgComponent(TRUE));
    const CFolder* inbox = m_handler->GetActiveMailbox()->GetFolder(CFolder::kInbox);
    ASSERT_EQ(inbox->GetChildList().size(), 1u);
    const auto& parts = inbox->GetChildList().front()->GetChildList();
    ASSERT_EQ(parts.size(), 1u);
    auto* audio = dynamic_cast<CAudio*>(parts.front().get());
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->m_strWaveFilename, file);
    EXPECT_GE(audio->m_nDuration, 1u);
}

TEST_F(CallRecordingTest, AStreamThatNeverReportsIsEndedByItsDeadline)
{
    connectCall();
    m_far.pacing = false; // the line's time stands still: the prompt never ends by itself
    // Replaces the deadline worked out from the stream's length with 20 ms, so the test need not
    // wait out a real one.
    m_handler->SetStreamDeadline([](std::chrono::milliseconds) { return 20ms; });
    m_handler->QueuePrompt(kFirstPrompt);
    // The synchronous call returns -1 when the deadline ends the prompt, and the stream is given
    // up rather than left in progress.
    EXPECT_EQ(m_handler->OutputAudioQueue(TRUE), -1);
    EXPECT_FALSE(m_handler->IsStreamInProgress());
    EXPECT_EQ(m_host->m_errors.size(), 1u);

    // The recording's stop waits likewise.
    ASSERT_TRUE(m_handler->SetActiveMailbox(1));
    ASSERT_EQ(m_handler->CreateAudioFilename(), 0);
    ASSERT_EQ(m_handler->InputAudioFile(m_handler->GetAudioFilename(), FALSE), 0);
    // Stopping a recording returns 0 even when the deadline has to end the wait, in contrast to
    // the prompt above.
    EXPECT_EQ(m_handler->StopAudioInput(TRUE), 0);
    EXPECT_FALSE(m_handler->IsStreamInProgress());
}

TEST_F(CallRecordingTest, DigitsPressedDuringASynchronousPromptAreHandledInOrderAfterIt)
{
    Log log;
    class DigitState : public CCallState
    {
    public:
        explicit DigitState(Log& l) : m_log(l) {}
        int OnDTMF(CCallHandler&, int digit) override
        {
            m_log.push_back("digit " + std::to_string(digit));
            return kSuccess;
        }
        Log& m_log;
    };
    m_handler->InstallState(CH_STATE_WAITING_FOR_CALL, std::make_unique<DigitState>(log));
    ASSERT_TRUE(m_handler->Start());
    connectCall();
    // Posted rather than sent, so both digits are still queued when the prompt starts and come up
    // while OutputAudioQueue(TRUE) waits for its end.
    m_handler->PostMessage(MSGID_QRV_DTMF, 4);
    m_handler->PostMessage(MSGID_QRV_DTMF, 12);
    m_handler->QueuePrompt(kFirstPrompt);
    EXPECT_EQ(m_handler->OutputAudioQueue(TRUE), 0);
    // Written as soon as the synchronous call returns: a digit handled during the prompt would
    // stand before it in the log.
    log.push_back("prompt ended");
    ASSERT_TRUE(kx::test::waitFor([&] { return log.size() == 3; }));
    EXPECT_EQ(log, (Log{"prompt ended", "digit 4", "digit 12"}));
    EXPECT_TRUE(m_host->m_errors.empty());
}

TEST_F(CallRecordingTest, CallScreeningSilencesThePromptsAndGivesTheUserTheCallerBack)
{
    connectCall();
    // AppCallHost returns this in place of the modem's own capability, so the result does not
    // depend on the line.
    m_host->m_lacksScreeningCap = FALSE;
    QRVLine* line = m_app->GetKexoraLine();
    // 40 * 65535 / 100 is 26214, or 0x6666. Multiplying by 0x10001 puts it in both 16-bit halves,
    // giving 0x66666666.
    const DWORD level40 = (40 * 65535 / 100) * 0x10001u;
    ASSERT_EQ(line->SetAudioMode(QRVAUDIO_MICROPHONE | QRVAUDIO_SPEAKER), QRV_OK);
    ASSERT_EQ(line->SetDeviceLevel(QRVAUDIO_SPEAKER, level40), QRV_OK);
    m_handler->SetCallScreening(TRUE);

    m_handler->QueuePrompt(kFirstPrompt);
    // Started without waiting, so the line's mode and level can be read while the prompt plays.
    ASSERT_EQ(m_handler->OutputAudioQueue(FALSE), 0);
    // The level starts at 1, so the 0 expected below has to come from the line and not from the
    // initial value.
    DWORD mode = 0, level = 1;
    ASSERT_EQ(line->GetAudioMode(&mode), QRV_OK);
    ASSERT_EQ(line->GetDeviceLevel(QRVAUDIO_SPEAKER, &level), QRV_OK);
    EXPECT_EQ(mode, QRVAUDIO_MICROPHONE);
    EXPECT_EQ(level, 0u);

    ASSERT_TRUE(m_handler->SetActiveMailbox(1));
    ASSERT_EQ(m_handler->CreateAudioFilename(), 0);
    // Starting the recording brings back the speaker with the mode and the 40 percent level set
    // before the prompt, so the user hears the caller.
    ASSERT_EQ(m_handler->InputAudioFile(m_handler->GetAudioFilename(), FALSE), 0);
    ASSERT_EQ(line->GetAudioMode(&mode), QRV_OK);
    ASSERT_EQ(line->GetDeviceLevel(QRVAUDIO_SPEAKER, &level), QRV_OK);
    EXPECT_EQ(mode, QRVAUDIO_MICROPHONE | QRVAUDIO_SPEAKER);
    EXPECT_EQ(level, level40);
}

TEST_F(CallRecordingTest, AConversationIsFiledAtOnceAndARecordingStartedMeanwhileEndsTheFirst)
{
    connectCall();
    ASSERT_EQ(m_handler->RecordConversation(1), 0);
    EXPECT_TRUE(m_handler->IsRecordingConversation());
    ASSERT_TRUE(kx::test::waitFor([&] { return m_far.heard.size() > 8000; })); // a second
    // The user dials out in the middle: the next recording is of an outgoing call.
    m_host->SetDialedNumber("5550142", "Charles Babbage");
    // The direction decides whom the message is from: the dialled name and number for an outgoing
    // call, the panel's caller for the first recording.
    m_handler->SetCallDirection(CCallHandler::kOutgoing);
    // No EndConversation comes in between: this call ends and files the running recording before
    // it starts its own.
    ASSERT_EQ(m_handler->RecordConversation(1), 0);
    // heard keeps growing from the start of the call, so the second recording's second is counted
    // from here.
    const std::size_t heardBefore = m_far.heard.size();
    ASSERT_TRUE(kx::test::waitFor([&] { return m_far.heard.size() > heardBefore + 8000; }));
    ASSERT_EQ(m_handler->EndConversation(), 0);
    EXPECT_FALSE(m_handler->IsRecordingConversation());
    // The first activity ends before the second starts, so the two recordings do not overlap in
    // the call log.
    EXPECT_EQ(m_host->m_activities,
              (std::vector<std::string>{"start 1", "end 1 0", "start 1", "end 1 0"}));

    const CFolder* conversations = reloadedFolder(CFolder::kConversation);
    ASSERT_NE(conversations, nullptr);
    ASSERT_EQ(conversations->GetChildList().size(), 2u);
    std::vector<std::string> originators;
    for (const auto& child : conversations->GetChildList()) {
        auto* message = dynamic_cast<CIncoming*>(child.get());
        ASSERT_NE(message, nullptr);
        ASSERT_EQ(message->GetChildList().size(), 1u);
        auto* audio = dynamic_cast<CAudio*>(message->GetChildList().front().get());
        ASSERT_NE(audio, nullptr);
        EXPECT_GE(audio->m_nDuration, 1u);
        originators.push_back(message->GetHeader()->originator.m_strName + "/" +
                              message->GetHeader()->originator.m_strAddress);
    }
    // Sorted so that the checks do not depend on the order of messages in the folder; "Charles"
    // comes before "Shown".
    std::sort(originators.begin(), originators.end());
    EXPECT_EQ(originators[0], "Charles Babbage/5550142");
    // Thirteen characters cover "Shown Caller/"; the address after the slash is left open.
    EXPECT_EQ(originators[1].substr(0, 13), "Shown Caller/");
    m_app->CloseMailbox(1);
}
