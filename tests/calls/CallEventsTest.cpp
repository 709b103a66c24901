// The call handler's line events: stream-stopped notices matched by handle only, caller-ID and
// remote-id blocks read within their bounds, digits queued while one is handled, and the remote
// hang-up by disconnect mode.
#include "calls/CCallWatch.h"
#include "calls/PromptIds.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/media/QRVBlock.h"
#include "platform/media/QRVLine.h"
#include "store/CMailboxDoc.h"
#include "store/CStoreContext.h"
#include "tests/calls/CallFixture.h"

#include <cstring>

namespace {

using Log = std::vector<std::string>;

// A state that writes down the events it receives.
class EventState : public CCallState
{
public:
    // The log belongs to the fixture and is shared by all the states, so its order is the order of
    // events across states.
    EventState(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}
    // Optional hooks: a test sets them to act from inside an event. The event is logged before its
    // hook runs, so whatever the hook causes appears after it in the log.
    std::function<void(CCallHandler&, int)> onDigit;
    std::function<void(CCallHandler&)> onSilence;

    // Writes the slot number as the state's name, which is how the expected logs tell one
    // transition from another.
    int Begin(CCallHandler&) override
    {
        m_log.push_back("begin " + m_name);
        return kSuccess;
    }
    int OnDTMF(CCallHandler& handler, int digit) override
    {
        m_log.push_back("digit " + std::to_string(digit));
        if (onDigit)
            onDigit(handler, digit);
        return kSuccess;
    }
    int OnSilence(CCallHandler& handler) override
    {
        m_log.push_back("silence");
        if (onSilence)
            onSilence(handler);
        return kSuccess;
    }
    int OnCNG(CCallHandler&) override
    {
        m_log.push_back("fax tone");
        return kSuccess;
    }
    int OnStreamStopped(CCallHandler&, QRVStream*, WPARAM) override
    {
        m_log.push_back("stream stopped");
        return kSuccess;
    }
    // Leaves no entry, so the expected logs show the states entered but not those left.
    int End(CCallHandler&) override { return kSuccess; }

private:
    std::string m_name;
    // A reference, so the log must outlive the state. TearDown destroys the handler, and with it
    // the states, while the fixture's members still exist.
    Log& m_log;
};

// Replaces four of the handler's states with recording ones. Slot 2 is the one the handler is in
// after Start, 10 is CH_STATE_PICKUP and 13 is CH_STATE_HANGUP.
class CallEventsTest : public CallHandlerTest
{
protected:
    void SetUp() override
    {
        CallHandlerTest::SetUp();
        for (WORD slot : {2, 8, 10, 13}) {
            auto state = std::make_unique<EventState>(std::to_string(slot), m_log);
            // The plain pointer is taken before ownership moves to the handler; it may be used
            // only as long as the handler lives.
            m_states[slot] = state.get();
            m_handler->InstallState(slot, std::move(state));
        }
        ASSERT_TRUE(m_handler->Start());
        // Drops what starting wrote, so each test's log begins with its own events.
        m_log.clear();
    }
    LPARAM ownLine() const { return m_app->GetKexoraLine()->GetHandle(); }

    Log m_log;
    std::map<WORD, EventState*> m_states;
};

// Puts the bytes in an allocated block and returns the value that stands for it in a message. The
// handler that receives the message frees the block, which the block count checks below.
WPARAM blockOf(std::vector<BYTE> bytes)
{
    return QRVBlock::Alloc(std::move(bytes));
}

} // namespace

// Had the notice reached the current state, the log would hold "stream stopped"; the result -1 and
// both empty logs show it was turned away before that.
TEST_F(CallEventsTest, AStreamStoppedNoticeOfAnUnknownHandleChangesNothing)
{
    EXPECT_EQ(m_handler->SendMessage(MSGID_QRV_STREAM_STOPPED, QRV_REASON_DONE, 0x7FFF1234), -1);
    EXPECT_TRUE(m_log.empty());
    EXPECT_TRUE(m_panel.m_log.empty());
}

TEST_F(CallEventsTest, CallerIdAndRemoteIdBlocksAreReadWithinTheirBounds)
{
    struct Case
    {
        const char* name;
        std::vector<BYTE> block;
        std::string number;
        std::string name_;
    };
    auto filled = [](std::size_t size, char c) { return std::vector<BYTE>(size, BYTE(c)); };
    // The number begins at offset 4, so this block of 7 bytes holds only its first three
    // characters, and reading has to end with the block.
    std::vector<BYTE> shortNumber = {0, 0, 0, 0, '5', '5', '5'}; // cut off inside the number
    // With no zero byte anywhere, only the field widths can end the texts: the number must stop
    // after 128 characters, at offset 132, where the name begins.
    std::vector<BYTE> noTerminators = filled(QRVBlock::kCallerIdSize, '7');
    std::vector<BYTE> cutName = filled(140, 0);
    std::memcpy(cutName.data() + 4, "123", 3);
    // 132 + 8 = 140, exactly the block's size, so no terminator follows the name.
    std::memcpy(cutName.data() + 132, "Ada Love", 8); // ends at the block's end, unterminated
    const std::vector<Case> cases = {
        {"a block that ends inside the number", shortNumber, "555", ""},
        {"a block shorter than the number's offset", {1, 2}, "", ""},
        {"fields without terminators stop at the next field and the block's end", noTerminators,
         std::string(128, '7'), std::string(128, '7')},
        {"an unterminated name at the end of a short block", cutName, "123", "Ada Love"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_panel.m_log.clear();
        // Sent rather than posted, so the handler has finished with the block when the checks
        // below run.
        m_handler->SendMessage(MSGID_QRV_CALLER_ID, blockOf(c.block));
        EXPECT_EQ(m_handler->GetCallerNumber(), c.number);
        EXPECT_EQ(m_handler->GetCallerName(), c.name_);
        EXPECT_EQ(m_panel.m_log, (Log{"callerid " + c.name_ + "/" + c.number}));
    }
    m_panel.m_log.clear();
    m_handler->SendMessage(MSGID_QRV_FAX_REMOTE_ID, blockOf(filled(30, 'F')));
    EXPECT_EQ(m_panel.m_log, (Log{"remote " + std::string(30, 'F')}));
    EXPECT_EQ(QRVBlock::Count(), 0u); // every block was freed
    // A block that is not (or no longer) allocated is no caller ID.
    m_handler->SendMessage(MSGID_QRV_CALLER_ID, 0x5A5A);
    // The name is still that of the last case above, so the unknown value neither changed nor
    // cleared it.
    EXPECT_EQ(m_handler->GetCallerName(), "Ada Love");
}

// Digit 1's handler lets digits 2 and 3 arrive before it returns. Both must wait until it is done,
// and the state change asked for at digit 2 must take place before digit 3 is delivered.
TEST_F(CallEventsTest, DigitsArrivingWhileOneIsHandledFollowInOrderEachWithItsTransitions)
{
    m_states[2]->onDigit = [&](CCallHandler& h, int digit) {
        if (digit == 1) {
            // A pump inside the state, as a synchronous prompt runs one.
            h.PostMessage(MSGID_QRV_DTMF, 2);
            h.PostMessage(MSGID_QRV_DTMF, 3);
            int pumped = 0;
            // The condition counts its own calls and holds at the fourth, so the wait turns a few
            // times and messages posted above can be dispatched while digit 1 is still being
            // handled; 200 ms is the limit.
            kx::WaitUntil([&] { return ++pumped > 3; }, std::chrono::milliseconds(200));
            m_log.push_back("digit 1 done");
        }
        if (digit == 2)
            h.SwitchStates(CH_STATE_PICKUP);
    };
    // By the time digit 3 is delivered, slot 10 is the current state; the hook does nothing for a
    // 3, so only the log entry remains.
    m_states[10]->onDigit = m_states[2]->onDigit;
    m_handler->SendMessage(MSGID_QRV_DTMF, 1);
    EXPECT_EQ(m_log, (Log{"digit 1", "digit 1 done", "digit 2", "begin 10", "digit 3"}));
    EXPECT_FALSE(m_handler->IsPulseAssumed());
}

// A watch ignores requests made by the code that holds it, and reports a move once an event
// handled inside one of its waits has asked for one. Here the outer watch lives in the digit's
// handler and the inner one in the silence's, which runs while the outer one waits.
TEST_F(CallEventsTest, AWatchSeesTheCallMovedOnlyByWhatEventsInsideItsWaitsAskFor)
{
    // The prompt needs a connected call to play into.
    connectCall();
    m_states[2]->onSilence = [&](CCallHandler& h) {
        // Inside the wait below: this handler's own request is no move for its own watch.
        CCallWatch inner(h);
        h.SwitchStates(CH_STATE_PICKUP);
        m_log.push_back(inner.GoesOn() ? "inner goes on" : "inner moved");
    };
    m_states[2]->onDigit = [&](CCallHandler& h, int) {
        CCallWatch watch(h);
        // Only a request: no state has begun yet, which is why "begin 13" appears in the log after
        // the silence.
        h.SwitchStates(CH_STATE_HANGUP); // asked for by the watching code itself
        m_log.push_back(watch.GoesOn() ? "own request goes on" : "own request moved");
        h.QueuePrompt(kPromptGoodbye);
        // Posted before the prompt starts, so it is handled during the playing that follows and
        // not before it.
        h.PostMessage(MSGID_QRV_SILENCE);
        (void)h.OutputAudioQueue(TRUE);
        m_log.push_back(watch.GoesOn() ? "after the prompt goes on" : "after the prompt moved");
    };
    m_handler->SendMessage(MSGID_QRV_DTMF, 1);
    // The silence's handler took both states the call asked for while the prompt played.
    EXPECT_EQ(m_log, (Log{"digit 1", "own request goes on", "silence", "inner goes on", "begin 13",
                          "begin 10", "after the prompt moved"}));

    // A watch outlived by its handler says so.
    CCallWatch watch(*m_handler);
    // The watch is on the stack and the handler is gone from here on, so its two questions must be
    // answerable without the handler.
    destroyHandler();
    EXPECT_FALSE(watch.HandlerLives());
    EXPECT_FALSE(watch.GoesOn());
}

// Each case first puts the handler in the wanted state, then sends the disconnect and compares the
// events and the redial notice.
TEST_F(CallEventsTest, ARemoteHangUpEndsTheCallByItsDisconnectMode)
{
    struct Case
    {
        const char* name;
        WORD state;
        WPARAM mode;
        Log expected;
        bool redialBusy;
    };
    const WPARAM normal = static_cast<WPARAM>(LineDisconnectMode::Normal);
    const WPARAM busy = static_cast<WPARAM>(LineDisconnectMode::Busy);
    const std::vector<Case> cases = {
        {"a normal hang-up in the voice menu's place is two silences",
         2,
         normal,
         {"silence", "silence"},
         false},
        {"a normal hang-up of a hands-free call hangs up", 8, normal, {"begin 13"}, false},
        {"a busy line always hangs up and tells the redial", 2, busy, {"begin 13"}, true},
        {"mode 0 does nothing", 8, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A switch is only a request; performing the transition here makes the state current
        // before the logs are cleared, so its "begin" does not mix with the case's events.
        m_handler->SwitchStates(c.state);
        m_handler->PerformStateTransition();
        m_log.clear();
        m_panel.m_log.clear();
        m_handler->SendMessage(MSGID_QRV_DISCONNECTED, c.mode, ownLine());
        EXPECT_EQ(m_log, c.expected);
        EXPECT_EQ(m_panel.has("redial busy"), c.redialBusy);
        // Another line's disconnect is not the call handler's business.
        m_log.clear();
        // Any handle other than the own line's will do. The normal mode is used, which would have
        // logged something for the first two cases.
        m_handler->SendMessage(MSGID_QRV_DISCONNECTED, normal, ownLine() + 8);
        EXPECT_TRUE(m_log.empty());
    }
}

TEST_F(CallEventsTest, TheInactivityOfACallRunsOutIntoASilence)
{
    // Three seconds: two line seconds pass, the digit resets the count, and two more pass without
    // effect although that makes four in all. The fifth is the third since the digit and brings
    // the silence.
    ASSERT_TRUE(kxhelpSetConfigInt("", "InactivityPeriod", 3));
    m_handler->SendMessage(MSGID_QRV_LINE_SECOND, 1);
    EXPECT_TRUE(m_log.empty()); // no call: the clock does not count
    m_handler->SwitchStates(CH_STATE_PICKUP);
    m_handler->PerformStateTransition();
    m_log.clear();
    // The call's time is line time: the wall clock's tick does not count it.
    for (int second = 0; second < 5; ++second)
        m_handler->SendMessage(WM_TIMER, CCallHandler::kTickTimer);
    for (int second = 0; second < 2; ++second)
        m_handler->SendMessage(MSGID_QRV_LINE_SECOND, second + 1);
    m_handler->SendMessage(MSGID_QRV_DTMF, 5); // a digit starts the count again
    for (int second = 0; second < 2; ++second)
        m_handler->SendMessage(MSGID_QRV_LINE_SECOND, second + 3);
    EXPECT_EQ(m_log, (Log{"digit 5"}));
    m_handler->SendMessage(MSGID_QRV_LINE_SECOND, 5);
    EXPECT_EQ(m_log, (Log{"digit 5", "silence"}));
}

// The log shows the hang-up state begun by the destruction itself, since nothing else here asks
// for it.
TEST_F(CallEventsTest, DestroyingTheCallHandlerHangsUpACallInProgress)
{
    m_handler->SwitchStates(CH_STATE_PICKUP);
    m_handler->PerformStateTransition();
    destroyHandler();
    EXPECT_EQ(m_log, (Log{"begin 10", "begin 13"}));
}

TEST_F(CallEventsTest, TheMessageStoreAsksTheCallHandlerAboutItsCall)
{
    CStoreServices& services = m_app->GetStoreContext().Services();
    EXPECT_TRUE(services.IsCallHandlerIdle());
    m_handler->SwitchStates(CH_STATE_PICKUP);
    m_handler->PerformStateTransition();
    EXPECT_FALSE(services.IsCallHandlerIdle());
    // Takes effect at once: "begin 13" is expected without the test performing a transition.
    services.StopTransmission();
    EXPECT_EQ(m_log, (Log{"begin 10", "begin 13"}));
    services.ReportError("the fax could not be sent");
    EXPECT_TRUE(m_panel.has("error the fax could not be sent"));
}

// A fax tone reaches the state only once a mailbox is active, and the handler makes the default
// one active itself when the tone comes.
TEST_F(CallEventsTest, AFaxToneNeedsAMailboxToReceiveInto)
{
    // The default mailbox (0) does not exist: the tone is dropped.
    m_handler->SendMessage(MSGID_QRV_CNG);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(m_handler->GetActiveMailbox(), nullptr);
    ASSERT_TRUE(kxhelpSetConfigInt("", "DefaultMailboxId", 1));
    m_handler->SendMessage(MSGID_QRV_CNG);
    EXPECT_EQ(m_log, (Log{"fax tone"}));
    ASSERT_NE(m_handler->GetActiveMailbox(), nullptr);
    EXPECT_EQ(m_handler->GetActiveMailbox()->GetMailboxId(), 1u);
    // Lets the active mailbox go before TearDown closes the store.
    m_handler->SetActiveMailbox(CCallHandler::kNoMailbox);
}
