// Outside converters: how a run ends is the result, and a hung converter is killed at its deadline.
#include "platform/faxutil/CConverterProcess.h"
#include "platform/win/WinApi.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace kx;
using namespace std::chrono_literals;

TEST(ConverterProcess, HowTheConverterEndsIsTheResult)
{
    const QString sh = CConverterProcess::Find("sh");
    ASSERT_FALSE(sh.isEmpty());
    struct Case
    {
        QString program;
        QStringList arguments;
        bool ok;
        RenderError error;
    };
    const Case cases[] = {
        {sh, {"-c", "exit 0"}, true, {}},
        {sh, {"-c", "exit 3"}, false, RenderError::ConverterFailed},
        {sh, {"-c", "kill -9 $$"}, false, RenderError::ConverterFailed},
        {"/no/such/converter", {}, false, RenderError::ConverterFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.program + " " + c.arguments.join(' ')).toStdString());
        const auto run = CConverterProcess::Run(c.program, c.arguments, 10s);
        ASSERT_EQ(run.ok(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(run.error(), c.error);
        }
    }
}

TEST(ConverterProcess, AHungConverterIsKilledAtItsDeadline)
{
    const QString sh = CConverterProcess::Find("sh");
    ASSERT_FALSE(sh.isEmpty());
    // The converter would run for a minute and then succeed; killed at its deadline, the run
    // times out instead.
    const auto run = CConverterProcess::Run(sh, {"-c", "exec sleep 60"}, 100ms);
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error(), RenderError::TimedOut);
}

TEST(ConverterProcess, AConverterStillRunningWhenTheProgramQuitsIsKilledAndFails)
{
    const QString sh = CConverterProcess::Find("sh");
    ASSERT_FALSE(sh.isEmpty());
    // The quit comes while the converter runs; its run must not count as a converted document.
    // Left to run, the converter would end well after a minute and succeed.
    QTimer::singleShot(20, [] { PostQuitMessage(0); });
    const auto run = CConverterProcess::Run(sh, {"-c", "exec sleep 60"}, 30s);
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error(), RenderError::ConverterFailed);
    // The wait took the quit request: later waits run normally.
    EXPECT_TRUE(CConverterProcess::Run(sh, {"-c", "exit 0"}, 10s).ok());
}
