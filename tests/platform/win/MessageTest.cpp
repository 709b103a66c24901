// Messages, timers, the idle hook, the main window and waits inside one process.
#include "RecordingWnd.h"
#include "WinTestFixture.h"
#include "platform/win/CMainWndStack.h"
#include "platform/win/CMainWndStandIn.h"
#include "platform/win/Wait.h"

#include <QTimer>

using namespace std::chrono_literals;

namespace {

// Runs the loop until every message queued so far has been handled.
void Drain()
{
    // The marker window is new, and messages are handled in the order they were posted across all
    // windows. Once its own message arrives, everything queued before it has been dealt with. The
    // helper runs the loop itself, so timers and other events can fire during the call.
    CRecordingWnd marker;
    ASSERT_TRUE(marker.CreateHidden());
    marker.PostMessage(WM_USER + 999);
    // The received list already holds WM_CREATE after creation, so the check looks at the last
    // entry for the marker message. The 2 s limit turns a stuck queue into a test failure instead
    // of a hang.
    ASSERT_EQ(kx::WaitUntil(
                  [&] {
                      return !marker.m_received.empty() &&
                             marker.m_received.back().message == WM_USER + 999;
                  },
                  2s),
              kx::WaitResult::Satisfied);
}

} // namespace

using MessageTest = WinTest;

TEST_F(MessageTest, PostQueuesInOrderWhileSendAnswersAtOnce)
{
    CRecordingWnd a;
    CRecordingWnd b;
    ASSERT_TRUE(a.CreateHidden());
    ASSERT_TRUE(b.CreateHidden());
    EXPECT_TRUE(PostMessage(a.GetSafeHwnd(), WM_USER + 1, 0, 0));
    EXPECT_TRUE(PostMessage(b.GetSafeHwnd(), WM_USER + 2, 0, 0));
    EXPECT_TRUE(PostMessage(a.GetSafeHwnd(), WM_USER + 3, 0, 0));
    // Nothing has run the loop yet, so the posts must not have reached the window. The one entry
    // is the WM_CREATE that creation delivered directly.
    EXPECT_TRUE(a.m_received.size() == 1 && a.m_received[0].message == WM_CREATE);

    // The answer 42 matches 40 + 2, the two parameters passed in. The send overtakes the messages
    // posted earlier, which stay queued.
    EXPECT_EQ(SendMessage(a.GetSafeHwnd(), WM_USER + 4, 40, 2), 42);
    EXPECT_EQ(a.Messages(), std::vector<UINT>{WM_USER + 4});

    // One order across both windows: b's message is handled between a's two.
    std::vector<UINT> order;
    const auto note = [&order](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        order.push_back(message);
        return std::nullopt;
    };
    // The hooks are set only after the send, so the order list holds just the three posted
    // messages and not WM_USER + 4.
    a.m_onMessage = note;
    b.m_onMessage = note;
    ASSERT_EQ(kx::WaitUntil([&] { return order.size() == 3; }, 2s), kx::WaitResult::Satisfied);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
}

TEST_F(MessageTest, MessageToDestroyedWindowIsDropped)
{
    CRecordingWnd survivor;
    ASSERT_TRUE(survivor.CreateHidden());
    // The handle is kept outside the block because the window object is gone when its old value is
    // tested.
    HWND gone;
    {
        CRecordingWnd doomed;
        ASSERT_TRUE(doomed.CreateHidden());
        gone = doomed.GetSafeHwnd();
        EXPECT_TRUE(PostMessage(gone, WM_USER + 1, 0, 0)); // queued while it still lives
        EXPECT_TRUE(doomed.DestroyWindow());
        EXPECT_EQ(doomed.Messages(WM_DESTROY), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    }
    EXPECT_FALSE(IsWindow(gone));
    // With the window gone each call fails in its own way: the post reports FALSE, the send
    // answers 0 and the send with a timeout gives a false result, none of them waiting for an
    // answer.
    EXPECT_FALSE(PostMessage(gone, WM_USER + 2, 0, 0));
    EXPECT_EQ(SendMessage(gone, WM_USER + 3, 1, 1), 0);
    EXPECT_FALSE(SendMessageTimeout(gone, WM_USER + 3, 1, 1, 1s));

    // A new window never gets the old handle, so the late message cannot reach it.
    CRecordingWnd newcomer;
    ASSERT_TRUE(newcomer.CreateHidden());
    EXPECT_NE(newcomer.GetSafeHwnd(), gone);
    // Running the queue dry gives the message posted before the destruction its chance to turn up.
    // Neither the window that existed all along nor the one created later may receive it.
    Drain();
    EXPECT_TRUE(newcomer.Messages().empty());
    EXPECT_TRUE(survivor.Messages().empty());
}

TEST_F(MessageTest, CloseDestroysByDefaultAndWindowsEndWithTheirParent)
{
    CRecordingWnd parent;
    CRecordingWnd child;
    ASSERT_TRUE(parent.CreateHidden());
    ASSERT_TRUE(child.CreateHidden({}, parent.GetSafeHwnd()));
    // No hook is set on the parent, so WM_CLOSE gets the default handling, which destroys the
    // window and takes the child down with it.
    parent.SendMessage(WM_CLOSE);
    EXPECT_FALSE(parent.IsWindow());
    EXPECT_FALSE(child.IsWindow());
    EXPECT_EQ(child.Messages(WM_DESTROY), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(MessageTest, WindowAnsweringCreateWithMinusOneIsNotCreated)
{
    CRecordingWnd refusing;
    // Only WM_CREATE is answered with -1. An empty optional leaves the other messages to the
    // window's usual handling.
    refusing.m_onMessage = [](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CREATE)
            return -1;
        return std::nullopt;
    };
    const auto created = refusing.CreateHidden("refusing");
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error(), kx::WinError::CreateRefused);
    EXPECT_FALSE(refusing.IsWindow());
    // A refused window must not stay registered under its name either, or a later search would
    // find a window that does not exist.
    EXPECT_FALSE(FindWindow("refusing"));
    // The window did see WM_CREATE, so the failure comes from its answer and not from an earlier
    // step.
    EXPECT_EQ(refusing.Messages(WM_CREATE).front(), static_cast<UINT>(WM_CREATE));
}

TEST_F(MessageTest, TimerDeliversItsIdUntilKilled)
{
    CRecordingWnd window;
    ASSERT_TRUE(window.CreateHidden());
    EXPECT_EQ(window.SetTimer(7, 1), 7u);
    EXPECT_EQ(SetTimer(window.GetSafeHwnd(), 0, 1), 0u); // 0 is no timer id
    const auto timers = [&window] {
        return std::count_if(window.m_received.begin(), window.m_received.end(),
                             [](const MSG& m) { return m.message == WM_TIMER; });
    };
    // Three ticks from one SetTimer call show that the timer repeats until it is killed.
    ASSERT_EQ(kx::WaitUntil([&] { return timers() >= 3; }, 2s), kx::WaitResult::Satisfied);
    for (const MSG& msg : window.m_received) {
        if (msg.message == WM_TIMER) {
            EXPECT_EQ(msg.wParam, 7u);
        }
    }
    EXPECT_TRUE(window.KillTimer(7));
    // The second call finds no timer with this id any more and reports that.
    EXPECT_FALSE(window.KillTimer(7));
    const auto before = timers();
    Drain();
    CRecordingWnd other;
    ASSERT_TRUE(other.CreateHidden());
    // The 20 ms timer of another window measures out a stretch in which a 1 ms timer that was
    // still running would have ticked many times. An unchanged count then means that the kill took
    // effect.
    other.SetTimer(1, 20);
    ASSERT_EQ(kx::WaitUntil([&] { return other.Messages(WM_TIMER).size() >= 1; }, 2s),
              kx::WaitResult::Satisfied);
    EXPECT_EQ(timers(), before);
}

TEST_F(MessageTest, QueuedTimerMessageOfKilledTimerIsDroppedButPostedOneArrives)
{
    CRecordingWnd window;
    CRecordingWnd other;
    ASSERT_TRUE(window.CreateHidden());
    ASSERT_TRUE(other.CreateHidden());
    // At 1 ms this timer is due long before the 50 ms one that ends the wait, so a tick with id 3
    // is pending when the timer is killed.
    window.SetTimer(3, 1);
    other.SetTimer(1, 50);
    // Only other's messages go out meanwhile, so window's WM_TIMER waits in the queue.
    ASSERT_EQ(kx::WaitUntilForWindow(
                  other.GetSafeHwnd(), [&] { return !other.Messages(WM_TIMER).empty(); }, 2s),
              kx::WaitResult::Satisfied);
    window.KillTimer(3);
    // A posted WM_TIMER with an id that is no running timer is a work request like any message.
    window.PostMessage(WM_TIMER, 6, 0);
    Drain();
    std::vector<WPARAM> ids;
    for (const MSG& msg : window.m_received) {
        if (msg.message == WM_TIMER)
            ids.push_back(msg.wParam);
    }
    // The tick with id 3 is discarded although it was due before the kill, while the posted
    // message with id 6 comes through although no timer 6 exists.
    EXPECT_EQ(ids, std::vector<WPARAM>{6});
}

TEST_F(MessageTest, IdleHookRunsWhenQueueIsEmptyWithGrowingCount)
{
    CRecordingWnd window;
    ASSERT_TRUE(window.CreateHidden());
    std::vector<LONG> counts;
    // The start value 99 differs from the expected 2, so a hook that never ran could not pass the
    // check.
    size_t queuedAtIdle = 99;
    kx::SetIdleHook([&](LONG count) -> BOOL {
        counts.push_back(count);
        // Despite the variable's name this is the number of messages the window has received by
        // then, not the number still waiting. Each idle call overwrites it.
        queuedAtIdle = window.Messages().size();
        // A nonzero result asks for another idle call: counts 0 and 1 return TRUE, count 2 returns
        // FALSE. Later activity may start a new round, so the test compares only the first three
        // counts.
        return count < 2;
    });
    window.PostMessage(WM_USER + 1);
    window.PostMessage(WM_USER + 2);
    ASSERT_EQ(kx::WaitUntil([&] { return counts.size() >= 3; }, 2s), kx::WaitResult::Satisfied);
    EXPECT_EQ(queuedAtIdle, 2u); // both messages were handled before idle time
    EXPECT_EQ(std::vector<LONG>(counts.begin(), counts.begin() + 3), (std::vector<LONG>{0, 1, 2}));
}

TEST_F(MessageTest, DestroyingTheMainWindowEndsTheLoop)
{
    CRecordingWnd main;
    ASSERT_TRUE(main.CreateHidden());
    kx::SetMainWindow(main.GetSafeHwnd());
    main.m_onMessage = [&main](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 1)
            main.DestroyWindow();
        return std::nullopt;
    };
    main.PostMessage(WM_USER + 1);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If destroying the main window failed to end the loop, this would end it after 5 s with code
    // 99, and the expected 0 would not match.
    QObject::connect(&watchdog, &QTimer::timeout, [] { PostQuitMessage(99); });
    watchdog.start(5000);
    EXPECT_EQ(kx::RunMessageLoop(), 0);
    EXPECT_FALSE(main.IsWindow());
    EXPECT_FALSE(kx::GetMainWindow());
}

TEST_F(MessageTest, AStandInThatGivesTheMainWindowBackOnDestroyEndsAlone)
{
    CRecordingWnd handler;
    CRecordingWnd frame;
    ASSERT_TRUE(handler.CreateHidden());
    ASSERT_TRUE(frame.CreateHidden());
    kx::SetMainWindow(handler.GetSafeHwnd());
    CMainWndStandIn standIn;
    standIn.Take(frame.GetSafeHwnd());
    frame.m_onMessage = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The main window is handed back while the frame is still being destroyed. By the time the
        // frame is gone it is no longer the main window, so its end does not request a quit.
        if (message == WM_DESTROY)
            standIn.GiveBack(frame.GetSafeHwnd());
        return std::nullopt;
    };
    frame.DestroyWindow();
    EXPECT_EQ(kx::GetMainWindow(), handler.GetSafeHwnd());
    // No quit request is pending: a wait that follows runs to its goal.
    bool reached = false;
    QTimer::singleShot(0, [&] { reached = true; });
    EXPECT_EQ(kx::WaitUntil([&] { return reached; }, 2s), kx::WaitResult::Satisfied);
    kx::SetMainWindow({}); // the handler goes with the test, without ending the next one
}

// The mailbox window stands in, a viewer opened from it takes over and is closed, then the
// mailbox window is closed: the main window is the handler again at each step, whether or not
// the mailbox window was active again in between, and the program goes on.
TEST_F(MessageTest, AStandInThatTookOverFromAnotherGivesBackTheMainWindowBothStoodInFor)
{
    for (const bool bActiveAgain : {false, true}) {
        SCOPED_TRACE(bActiveAgain ? "active again" : "not active again");
        CRecordingWnd handler;
        CRecordingWnd mailbox;
        CRecordingWnd viewer;
        ASSERT_TRUE(handler.CreateHidden());
        ASSERT_TRUE(mailbox.CreateHidden());
        ASSERT_TRUE(viewer.CreateHidden());
        kx::SetMainWindow(handler.GetSafeHwnd());
        CMainWndStandIn mailboxStandIn;
        CMainWndStandIn viewerStandIn;
        mailboxStandIn.Take(mailbox.GetSafeHwnd());
        viewerStandIn.Take(viewer.GetSafeHwnd());
        EXPECT_EQ(kx::GetMainWindow(), viewer.GetSafeHwnd());
        // The viewer is the main window at this point, so giving back from the mailbox window must
        // leave it in place.
        mailboxStandIn.GiveBack(mailbox.GetSafeHwnd()); // deactivated by the viewer
        EXPECT_EQ(kx::GetMainWindow(), viewer.GetSafeHwnd());

        // The main window goes back to the handler, not to the mailbox window that held the place
        // when the viewer took over, because the mailbox window has already given it up.
        viewerStandIn.GiveBack(viewer.GetSafeHwnd());
        viewer.DestroyWindow();
        EXPECT_EQ(kx::GetMainWindow(), handler.GetSafeHwnd());
        if (bActiveAgain) {
            mailboxStandIn.Take(mailbox.GetSafeHwnd());
            EXPECT_EQ(kx::GetMainWindow(), mailbox.GetSafeHwnd());
        }
        // In the round without reactivation the handler is already the main window and this call
        // changes nothing. In the other round it takes the place back from the mailbox window.
        mailboxStandIn.GiveBack(mailbox.GetSafeHwnd());
        mailbox.DestroyWindow();
        EXPECT_EQ(kx::GetMainWindow(), handler.GetSafeHwnd());
        // No quit request is pending: a wait that follows runs to its goal.
        bool reached = false;
        QTimer::singleShot(0, [&] { reached = true; });
        EXPECT_EQ(kx::WaitUntil([&] { return reached; }, 2s), kx::WaitResult::Satisfied);
        kx::SetMainWindow({}); // the handler goes with the round, without ending the next one
    }
}

TEST_F(MessageTest, QuitEndsNestedWaitsOutwards)
{
    int inner = -1;
    QTimer::singleShot(0, [&] {
        // The condition is never true and there is no time limit, so only a quit request can end
        // this wait. It runs nested inside the message loop started below, and the 10 ms timer
        // fires while it is waiting.
        inner = static_cast<int>(kx::WaitUntil([] { return false; }, kx::kWaitForever));
    });
    QTimer::singleShot(10, [] { PostQuitMessage(3); });
    // The inner wait ends with Quit but leaves the request in force for the outer loop, which
    // returns its code 3.
    EXPECT_EQ(kx::RunMessageLoop(), 3);
    EXPECT_EQ(inner, static_cast<int>(kx::WaitResult::Quit));
    // The request was used up: the next wait runs normally.
    EXPECT_EQ(kx::WaitUntil([] { return true; }, 1s), kx::WaitResult::Satisfied);
}

TEST_F(MessageTest, MainWindowStackRestoresInOrder)
{
    CRecordingWnd handler;
    CRecordingWnd frame;
    CRecordingWnd viewer;
    ASSERT_TRUE(handler.CreateHidden());
    ASSERT_TRUE(frame.CreateHidden());
    ASSERT_TRUE(viewer.CreateHidden());
    const HWND h = handler.GetSafeHwnd();
    const HWND f = frame.GetSafeHwnd();
    const HWND v = viewer.GetSafeHwnd();
    struct Case
    {
        const char* name;
        std::function<void(CMainWndStack&)> steps;
        HWND main;
        size_t depth;
    };
    const std::vector<Case> cases{
        {"push swaps", [&](CMainWndStack& s) { s.Push(f); }, f, 1},
        {"pop null restores",
         [&](CMainWndStack& s) {
             s.Push(f);
             // A null window means the topmost entry: h is taken off and becomes the main window
             // again.
             s.Pop({});
         },
         h, 0},
        {"pop window restores the one below it",
         [&](CMainWndStack& s) {
             s.Push(f);
             s.Push(v);
             // The stack is [h, f] with v as main window. Popping f removes it together with h
             // below it, and h becomes the main window.
             s.Pop(f);
         },
         h, 0},
        {"pop of a window not in the stack does nothing",
         [&](CMainWndStack& s) {
             s.Push(f);
             s.Pop(v);
         },
         f, 1},
        {"pop with nothing below leaves the main window",
         [&](CMainWndStack& s) {
             s.Push(f);
             // The stack is [h]. The entry is removed, but with nothing under it there is no
             // window to restore, so f stays.
             s.Pop(h);
         },
         f, 0},
        {"empty pop does nothing", [&](CMainWndStack& s) { s.Pop({}); }, h, 0},
        {"a null entry pushed without a main window holds the swap",
         [&](CMainWndStack& s) {
             kx::SetMainWindow({});
             s.Push(f); // pushes null, main stays none
             kx::SetMainWindow(v);
             s.Push(f); // pushes v, f becomes main
             s.Pop({}); // takes v, but the null below it holds: no change
         },
         f, 1},
        {"a null entry above the window blocks its pop",
         [&](CMainWndStack& s) {
             s.Push(f); // [h], main f
             kx::SetMainWindow({});
             s.Push(v); // [h, null]
             // The null entry on top is met before h is reached, so both entries stay and there is
             // still no main window.
             s.Pop(h);
         },
         HWND{}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from h with a new stack, since the case before may have left f or no
        // main window at all.
        kx::SetMainWindow(h);
        CMainWndStack stack;
        c.steps(stack);
        EXPECT_EQ(kx::GetMainWindow(), c.main);
        EXPECT_EQ(stack.Entries().size(), c.depth);
    }
}

TEST_F(MessageTest, RestoringAWindowThatHasGoneLeavesNoMainWindow)
{
    CRecordingWnd frame;
    CRecordingWnd viewer;
    ASSERT_TRUE(frame.CreateHidden());
    ASSERT_TRUE(viewer.CreateHidden());
    kx::SetMainWindow(frame.GetSafeHwnd());
    CMainWndStack stack;
    stack.Push(viewer.GetSafeHwnd());
    // The frame is only a stack entry now and the viewer is the main window. The pop below then
    // finds a handle whose window is gone and must end with no main window, neither the old handle
    // nor the viewer.
    frame.DestroyWindow();
    stack.Pop({});
    EXPECT_FALSE(kx::GetMainWindow());
}
