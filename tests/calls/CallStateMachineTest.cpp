// The call-state machine: requests queue, the drain runs End then Begin, what an End asks for is
// dropped, what a Begin asks for runs in the same drain, nested drains return, and the ids with
// side effects (waiting for a call, the owner menus, voice-menu ids) do what they must.
#include "calls/CCallMenuState.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/media/QRVBlock.h"
#include "tests/calls/CallFixture.h"

#include <functional>
#include <map>

namespace {

using Log = std::vector<std::string>;

// A state that writes down its Begin and End and runs what a case asks of it there.
class ScriptedState : public CCallState
{
public:
    // The log is held by reference, so the entries of several states and the menu land in one list
    // in the order they happened.
    ScriptedState(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}
    // Both hooks are optional. An empty one is skipped, since calling an empty std::function
    // throws.
    std::function<void(CCallHandler&)> onBegin;
    std::function<void(CCallHandler&)> onEnd;

    int Begin(CCallHandler& handler) override
    {
        m_log.push_back("begin " + m_name);
        // The hook runs after the log line, so whatever it writes or sets off appears after this
        // state's own entry.
        if (onBegin)
            onBegin(handler);
        return kSuccess;
    }
    int End(CCallHandler& handler) override
    {
        m_log.push_back("end " + m_name);
        if (onEnd)
            onEnd(handler);
        return kSuccess;
    }

private:
    std::string m_name;
    Log& m_log;
};

// Logs ResetMenu and SetNextMenuId besides Begin and End, so a case can check where the handler
// makes these calls between leaving one state and beginning the next.
class ScriptedMenu : public CCallMenuState
{
public:
    explicit ScriptedMenu(Log& log) : m_log(log) {}
    int Begin(CCallHandler&) override
    {
        m_log.push_back("begin menu");
        return kSuccess;
    }
    int End(CCallHandler&) override
    {
        m_log.push_back("end menu");
        return kSuccess;
    }
    void ResetMenu() override { m_log.push_back("reset menu"); }
    void SetNextMenuId(WORD id) override { m_log.push_back("menu id " + std::to_string(id)); }

private:
    Log& m_log;
};

class CallStateMachineTest : public CallHandlerTest
{
protected:
    void SetUp() override
    {
        CallHandlerTest::SetUp();
        // Slot 2 is the waiting state: a switch to CH_STATE_WAITING_FOR_CALL shows up in the log
        // as "begin 2".
        for (WORD slot : {2, 3, 4, 5, 13}) {
            auto state = std::make_unique<ScriptedState>(std::to_string(slot), m_log);
            // The raw pointer is taken before the move, as the unique_ptr is empty afterwards. The
            // map only borrows the state, and a case scripts it through this pointer after it is
            // installed.
            m_states[slot] = state.get();
            m_handler->InstallState(slot, std::move(state));
        }
        m_handler->InstallMenuState(std::make_unique<ScriptedMenu>(m_log));
        // Hang-up goes back to waiting, as the real one does.
        m_states[13]->onBegin = [](CCallHandler& h) { h.SwitchStates(CH_STATE_WAITING_FOR_CALL); };
        ASSERT_TRUE(m_handler->Start());
        // What Start logged is dropped, so each expected list begins with the first move the case
        // makes itself.
        m_log.clear();
    }
    // SwitchStates only queues the id; PerformStateTransition drains the queue. Tests that must
    // look at the handler between the two steps call them separately.
    void go(WORD id)
    {
        m_handler->SwitchStates(id);
        m_handler->PerformStateTransition();
    }

    Log m_log;
    std::map<WORD, ScriptedState*> m_states;
};

} // namespace

// The cases share one handler, so each relies on the loop's last steps to bring it back to state 2
// with an empty log.
TEST_F(CallStateMachineTest, TransitionsRunInTheOrderTheTableGives)
{
    struct Case
    {
        const char* name;
        std::function<void()> act;
        Log expected;
        // The state that must be current once the drain is over. Every voice-menu id shares state
        // 1, so 1005 leaves 1 here, not 1005.
        WORD current;
    };
    const std::vector<Case> cases = {
        {"a plain transition ends the old state, then begins the new one",
         [&] { go(3); },
         {"end 2", "begin 3"},
         3},
        {"a state queued in End is dropped",
         [&] {
             // State 5 must appear nowhere in the log: the request made while 2 ends is lost, and
             // 3 still begins.
             m_states[2]->onEnd = [](CCallHandler& h) { h.SwitchStates(5); };
             go(3);
         },
         {"end 2", "begin 3"},
         3},
        {"a state queued in Begin runs in the same drain",
         [&] {
             m_states[3]->onBegin = [](CCallHandler& h) { h.SwitchStates(4); };
             go(3);
         },
         {"end 2", "begin 3", "end 3", "begin 4"},
         4},
        {"a nested transition returns and the outer drain runs what it queued",
         [&] {
             // State 3 queues 4 and then tries to drain the queue from inside its own Begin. The
             // inner call must come back with 3 still current, which puts "nested returned" before
             // "end 3"; the outer drain then moves on to 4.
             m_states[3]->onBegin = [&](CCallHandler& h) {
                 h.SwitchStates(4);
                 EXPECT_TRUE(h.IsTransitionPending());
                 h.PerformStateTransition();
                 m_log.push_back(h.IsCurrentState(3) ? "nested returned" : "nested switched");
             };
             go(3);
         },
         {"end 2", "begin 3", "nested returned", "end 3", "begin 4"},
         4},
        {"hang-up runs waiting for the call in the same drain",
         [&] { go(13); },
         {"end 2", "begin 13", "end 13", "begin 2"},
         2},
        {"a voice-menu id from another state resets the menu first",
         [&] { go(1005); },
         {"end 2", "reset menu", "menu id 1005", "begin menu"},
         1},
        {"a voice-menu id inside the menu does not reset it; leaving it does",
         [&] {
             go(1005);
             // Entering the menu from state 2 does reset it, as the case above shows, so those
             // entries are dropped to leave just the move to 1006 and the move out.
             m_log.clear();
             go(1006);
             go(3);
         },
         {"end menu", "menu id 1006", "begin menu", "end menu", "reset menu", "begin 3"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(m_log, c.expected);
        EXPECT_TRUE(m_handler->IsCurrentState(c.current));
        // Back to waiting with clean states for the next case.
        for (auto& [slot, state] : m_states)
            state->onBegin = state->onEnd = nullptr;
        // The loop above also cleared the hook from SetUp that leads from 13 back to waiting.
        // Without it go(13) would stop in 13, and the next case's log would begin with "end 13".
        // Clearing comes before go(13) so that no hook of the finished case runs on the way back
        // or in a later case.
        m_states[13]->onBegin = [](CCallHandler& h) { h.SwitchStates(CH_STATE_WAITING_FOR_CALL); };
        go(13);
        m_log.clear();
    }
}

// The countdown is read after SwitchStates and before the drain, so the right period must be in
// place as soon as the id is queued: 7 from the setting, 60 inside the owner menus, and 7 again
// once they are left.
TEST_F(CallStateMachineTest, TheOwnerMenusHaveALongerInactivityPeriodUntilTheMainMenu)
{
    ASSERT_TRUE(kxhelpSetConfigInt("", "InactivityPeriod", 7));
    m_handler->SwitchStates(3);
    EXPECT_EQ(m_handler->GetInactivityCountdown(), 7);
    m_handler->PerformStateTransition();

    go(CH_MENU_OWNER);
    EXPECT_TRUE(m_handler->IsOwnerMenus());
    EXPECT_EQ(m_host->m_activities, (std::vector<std::string>{"start 16"}));
    m_handler->SwitchStates(1015);
    EXPECT_EQ(m_handler->GetInactivityCountdown(), 60);
    m_handler->PerformStateTransition();

    go(CH_MENU_LEAVE_OWNER);
    EXPECT_FALSE(m_handler->IsOwnerMenus());
    m_handler->SwitchStates(1005);
    EXPECT_EQ(m_handler->GetInactivityCountdown(), 7);
}

TEST_F(CallStateMachineTest, WaitingForACallForgetsTheCallerAndRefreshesThePanelAfterBegin)
{
    m_handler->SendMessage(MSGID_QRV_CALLER_ID, QRVBlock::AllocCallerId("5550100", "Ada"));
    // Makes sure a caller was known, or "Unknown caller" below would prove nothing.
    ASSERT_EQ(m_handler->GetCallerName(), "Ada");
    go(3);
    m_log.clear();
    m_panel.m_log.clear();
    // The caller is read inside Begin, so the name and number must be gone before the waiting
    // state begins, not merely by the end of the drain. Nothing follows the slash in the expected
    // entry because the number is empty.
    m_states[2]->onBegin = [&](CCallHandler& h) {
        m_log.push_back("caller " + h.GetCallerName() + "/" + h.GetCallerNumber());
    };
    go(CH_STATE_WAITING_FOR_CALL);
    EXPECT_EQ(m_log, (Log{"end 3", "begin 2", "caller Unknown caller/"}));
    EXPECT_EQ(m_panel.m_log, (Log{"refresh status"}));
}
