// The call log over the virtual line: the call-log line that watches the product line writes each
// call with its direction, result, number, name and duration, and the activities logged on it.
#include "platform/calllog/CCallLog.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/media/QRVLine.h"
#include "tests/calls/CallFixture.h"
#include "tools/kexora-line/CFarEndSession.h"

#include <QFile>

namespace {

using namespace std::chrono_literals;

// Tests read front() of the log as the call just made, which holds as long as one call at a time
// is on the line.
class CallLogTest : public CallHandlerTest
{
protected:
    void SetUp() override
    {
        // The base has to run first: it fills m_app and m_handler, which are null until then.
        CallHandlerTest::SetUp();
        ASSERT_TRUE(m_app->GetCallLog()->IsOpen());
        ASSERT_TRUE(m_handler->Start());
    }

    // A call from the far end with the caller ID, answered, then hung up by the far end.
    void incomingCall(const QString& number, const QString& name)
    {
        PacingFarEnd far;
        ASSERT_TRUE(far.line.open(socketPath()).ok());
        ASSERT_TRUE(kx::test::waitFor([&] { return far.ready; }));
        // Counted before the ring, so the wait below sees this call's entry even when earlier
        // calls of the same test are already logged.
        const std::size_t before = loggedCalls().size();
        far.line.sendRing(1, kLineMediaInteractiveVoice);
        far.line.sendCallerId(number, name);
        ASSERT_TRUE(kx::test::waitFor([&] { return m_handler->IsRecentRing(); }));
        ASSERT_TRUE(kx::test::waitFor([&] { return loggedCalls().size() > before; }));
        EXPECT_EQ(m_handler->GoHandsFree(TRUE, FALSE), 0);
        ASSERT_TRUE(kx::test::waitFor([&] { return !m_app->GetKexoraLine()->IsOnHook(); }));
        // One silent frame opens the far end's audio; after it, PacingFarEnd sends only in answer
        // to frames it receives.
        far.line.sendAudio(LineAudioFrame{});
        far.line.sendHangup(LineDisconnectMode::Normal);
        ASSERT_TRUE(kx::test::waitFor([&] { return m_handler->IsIdle(); }));
        // An idle handler does not mean a finished entry. Waiting for the end time, and for the
        // line to be on hook, also lets the next call of a loop start on a free line.
        ASSERT_TRUE(kx::test::waitFor([&] {
            return loggedCalls().front().info.tEnd != 0 &&
                   loggedCalls().front().info.dwDuration < 60 && m_app->GetKexoraLine()->IsOnHook();
        }));
        far.line.close();
    }
};

} // namespace

TEST_F(CallLogTest, IncomingCallsAreLoggedWithTheirCallerAsCallerIdGivesIt)
{
    // Longer than the 36 characters the log keeps of a number. The expected value is cut before
    // the translation and again after it, as translated text may be longer than what went in.
    const std::string longNumber(45, '5');
    struct Case
    {
        QString number, name;
        std::string loggedNumber, loggedName;
    };
    // Expected numbers go through the same translation as the log's, so the table doesn't depend
    // on how it formats them. "P" and "O" leave the number empty and put a string resource in the
    // name.
    const std::vector<Case> cases = {
        {"5550100", "Ada Lovelace", kxhelpTranslateCallerIdNumber("5550100").substr(0, 36),
         "Ada Lovelace"},
        {"P", "", "", m_handler->LoadString(537)},
        {"O", "", "", m_handler->LoadString(538)},
        {QString::fromStdString(longNumber), "Long",
         kxhelpTranslateCallerIdNumber(longNumber.substr(0, 36)).substr(0, 36), "Long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        incomingCall(c.number, c.name);
        const CLOGINFO info = loggedCalls().front().info;
        EXPECT_EQ(info.dwDirection, kCallIncoming);
        EXPECT_EQ(info.dwResult, crAnswered);
        EXPECT_EQ(info.dwOtherApplication, 0u);
        EXPECT_EQ(std::string(info.szNumber), c.loggedNumber);
        EXPECT_EQ(std::string(info.szName), c.loggedName);
        // Checked before the duration, because the cast below would turn a negative difference
        // into a huge unsigned count.
        EXPECT_LE(info.tStart, info.tEnd);
        EXPECT_EQ(info.dwDuration, static_cast<DWORD>(info.tEnd - info.tStart));
        EXPECT_EQ(std::string(info.szApplication), kxhelpGetProductName().substr(0, 49));
    }
    EXPECT_EQ(loggedCalls().size(), cases.size());
}

TEST_F(CallLogTest, AnOutgoingCallIsLoggedWithTheNumberDialledAndItsActivity)
{
    // The far end answers, listens for 2000 ms and finishes its script. That ends the call; the
    // test itself does not hang up.
    FarEndScript script;
    script.m_role = FarEndScript::Role::Answer;
    script.m_steps = {{FarEndStep::Kind::Listen, {}, 2000, false}};
    CFarEndSession far(script);
    ASSERT_TRUE(far.start(socketPath()).ok());
    auto line = m_app->GetMediaApp()->GetLineProvider()->virtualLine(kDefaultLineName);
    // The far end has to be waiting on the line before Dial, since it is the one that answers.
    ASSERT_TRUE(kx::test::waitFor([&] { return line.value()->isFarEndWaiting(); }));

    // A recording asked for before the call exists waits for it to connect.
    m_host->SetDialedNumber("5550177", "Bureau");
    m_host->StartCallLogActivity(CCallHost::kActivityConversation);
    ASSERT_EQ(m_handler->Dial("5550177", FALSE, TRUE), 0);
    ASSERT_TRUE(kx::test::waitFor([&] { return !m_app->GetKexoraLine()->IsOnHook(); }));
    // The activity appears in the entry after the call connects. Ending it before then would not
    // test an activity that ran during the call.
    ASSERT_TRUE(kx::test::waitFor([&] {
        const auto all = loggedCalls();
        return !all.empty() && !all.front().activities.empty();
    }));
    m_host->EndCallLogActivity(CCallHost::kActivityConversation, 0);
    ASSERT_TRUE(kx::test::waitFor([&] { return far.isFinished(); }, 20s));
    ASSERT_TRUE(kx::test::waitFor([&] { return m_handler->IsIdle(); }));
    ASSERT_TRUE(kx::test::waitFor([&] { return loggedCalls().front().info.tEnd != 0; }));

    // Copied, because loggedCalls returns a temporary vector and a reference into it would dangle.
    const CCallLogEntry entry = loggedCalls().front();
    EXPECT_EQ(entry.info.dwDirection, kCallOutgoing);
    EXPECT_EQ(entry.info.dwResult, crCompleted);
    EXPECT_EQ(std::string(entry.info.szNumber), "5550177");
    EXPECT_EQ(std::string(entry.info.szName), "Bureau");
    EXPECT_EQ(entry.info.dwActivities, CCallHost::kActivityConversation);
    ASSERT_EQ(entry.activities.size(), 1u);
    EXPECT_EQ(entry.activities.front().dwActivity, CCallHost::kActivityConversation);
    EXPECT_EQ(entry.activities.front().dwResult, 0u);
    EXPECT_EQ(m_host->GetDialedNumber(), "") << "emptied at the end of the call";
}

// Unlike incomingCall, nothing here picks up for the user: the handler answers by itself or the
// caller gives up first.
TEST_F(CallLogTest, ACallAnsweredAtItsFirstRingOrNotAtAllIsLoggedOnceWithItsResult)
{
    // The greeting the answering machine plays.
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(KX_PROMPT_DIR "/Answering Machine Greeting.wav"),
        QString::fromStdString(kxhelpGetDefaultDirectory() + "/Answering Machine Greeting.wav")));
    struct Case
    {
        const char* name;
        int answerRings;
        DWORD result;
    };
    // Both calls ring once. With a setting of 1 that ring is enough to answer; with 4 the hang-up
    // comes first and the entry gets crNotAnswered.
    for (const Case& c : {Case{"answered at the first ring", 1, crAnswered},
                          Case{"hung up after one ring of four", 4, crNotAnswered}}) {
        SCOPED_TRACE(c.name);
        // Both settings get the same count, so the answering ring is the same whichever of them
        // applies.
        for (const char* setting : {"AnswerRings", "TollSaverRings"})
            ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, setting, c.answerRings));
        PacingFarEnd far;
        ASSERT_TRUE(far.line.open(socketPath()).ok());
        ASSERT_TRUE(kx::test::waitFor([&] { return far.ready; }));
        const std::size_t before = loggedCalls().size();
        far.line.sendRing(1, kLineMediaInteractiveVoice);
        far.line.sendCallerId("5550142", "Grace Hopper");
        ASSERT_TRUE(kx::test::waitFor([&] { return m_handler->IsRecentRing(); }));
        // The unanswered call stays on hook, so waiting for a pickup there would run into the
        // timeout.
        if (c.result == crAnswered) {
            ASSERT_TRUE(kx::test::waitFor([&] { return !m_app->GetKexoraLine()->IsOnHook(); }));
            far.line.sendAudio(LineAudioFrame{});
        }
        far.line.sendHangup(LineDisconnectMode::Normal);
        // The count is tested before the end time: until the new entry exists, front() is the
        // previous case's finished call, whose end time is already set, or the log is empty.
        ASSERT_TRUE(kx::test::waitFor([&] {
            const auto all = loggedCalls();
            return m_handler->IsIdle() && all.size() > before && all.front().info.tEnd != 0;
        }));
        const auto all = loggedCalls();
        EXPECT_EQ(all.size(), before + 1);
        EXPECT_EQ(all.front().info.dwDirection, kCallIncoming);
        EXPECT_EQ(all.front().info.dwResult, c.result);
        EXPECT_EQ(std::string(all.front().info.szName), "Grace Hopper");
        far.line.close();
    }
}
