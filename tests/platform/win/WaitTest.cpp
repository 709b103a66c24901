// The wait helper: conditions, deadlines, nested waits, waits for one window's messages, and the
// wait for the work queued before it.
#include "platform/win/Wait.h"

#include "RecordingWnd.h"
#include "WinTestFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTimer>

using namespace std::chrono_literals;

using WaitTest = WinTest;

TEST_F(WaitTest, EndsWhenConditionHoldsOrDeadlinePasses)
{
    bool flag = false;
    QTimer::singleShot(5, [&flag] { flag = true; });
    EXPECT_EQ(kx::WaitUntil([&] { return flag; }, 5s), kx::WaitResult::Satisfied);

    QDeadlineTimer started(10s);
    EXPECT_EQ(kx::WaitUntil([] { return false; }, 30ms), kx::WaitResult::TimedOut);
    EXPECT_GE(10000 - started.remainingTime(), 25);
    EXPECT_EQ(kx::WaitUntil([] { return true; }, 0ms), kx::WaitResult::Satisfied);
}

TEST_F(WaitTest, ANestedWaitThatTimesOutGivesTheOuterOneBack)
{
    kx::WaitResult inner = kx::WaitResult::Satisfied;
    bool innerDone = false;
    QTimer::singleShot(0, [&] {
        inner = kx::WaitUntil([] { return false; }, 5ms);
        innerDone = true;
    });
    EXPECT_EQ(kx::WaitUntil([&] { return innerDone; }, 5s), kx::WaitResult::Satisfied);
    EXPECT_EQ(inner, kx::WaitResult::TimedOut);
    // Nothing of the inner wait stays behind: the next one runs to its goal.
    EXPECT_EQ(kx::WaitUntil([] { return true; }, 1s), kx::WaitResult::Satisfied);
}

TEST_F(WaitTest, WaitForOneWindowLeavesOthersQueuedInOrder)
{
    CRecordingWnd target;
    CRecordingWnd bystander;
    ASSERT_TRUE(target.CreateHidden());
    ASSERT_TRUE(bystander.CreateHidden());
    bystander.PostMessage(WM_USER + 1);
    target.PostMessage(WM_USER + 10);
    bystander.PostMessage(WM_USER + 2);
    target.PostMessage(WM_USER + 11);
    bystander.PostMessage(WM_USER + 3);

    EXPECT_EQ(kx::WaitUntilForWindow(
                  target.GetSafeHwnd(), [&] { return target.Messages().size() == 2; }, 2s),
              kx::WaitResult::Satisfied);
    EXPECT_EQ(target.Messages(), (std::vector<UINT>{WM_USER + 10, WM_USER + 11}));
    // Held back, not lost: a short wait for the target alone still leaves them queued.
    EXPECT_EQ(kx::WaitUntilForWindow(
                  target.GetSafeHwnd(), [] { return false; }, 20ms),
              kx::WaitResult::TimedOut);
    EXPECT_TRUE(bystander.Messages().empty());

    EXPECT_EQ(kx::WaitUntil([&] { return bystander.Messages().size() == 3; }, 2s),
              kx::WaitResult::Satisfied);
    EXPECT_EQ(bystander.Messages(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
}

TEST_F(WaitTest, SentMessageHandlerMayWaitForItsOwnMessages)
{
    CRecordingWnd window;
    ASSERT_TRUE(window.CreateHidden());
    window.m_onMessage = [&window](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_USER + 1)
            return std::nullopt;
        window.PostMessage(WM_USER + 2);
        const auto result = kx::WaitUntilForWindow(
            window.GetSafeHwnd(), [&] { return window.Messages().back() == WM_USER + 2; }, 2s);
        return result == kx::WaitResult::Satisfied ? 1 : -1;
    };
    EXPECT_EQ(window.SendMessage(WM_USER + 1), 1);
}

namespace {

// Counts the events Qt delivers to it, as a widget counts its repaints.
class CCountingObject : public QObject
{
public:
    int m_nEvents = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QObject::event(event);
        ++m_nEvents;
        return true;
    }
};

// A repaint request as Qt queues one for a widget: at low priority.
void requestRepaint(CCountingObject& target)
{
    QCoreApplication::postEvent(&target, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

} // namespace

TEST_F(WaitTest, AWaitForQueuedWorkEndsWithTheMessagesAndRepaintsBeforeItDone)
{
    CRecordingWnd window;
    ASSERT_TRUE(window.CreateHidden());
    CCountingObject widget;
    window.m_onMessage = [&widget](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 2)
            requestRepaint(widget); // the message's handler asks for a repaint
        return std::nullopt;
    };
    requestRepaint(widget);
    window.PostMessage(WM_USER + 1);
    window.PostMessage(WM_USER + 2);

    EXPECT_EQ(kx::WaitForQueuedWork(), kx::WaitResult::Satisfied);
    EXPECT_EQ(window.Messages(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(widget.m_nEvents, 2);
}
