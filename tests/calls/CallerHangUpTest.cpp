// Callers who hang up while the program waits inside a call (a prompt played to its end before
// the menu goes on): the program lives on and answers the next call.
#include "tests/calls/CallerProcessFixture.h"

namespace {

using kx::test::CallerReport;

class CallerHangUpTest : public kx::test::CallerProcessFixture
{
};

// The way to a place where the menu plays a prompt to its end before it goes on, the key that
// starts the prompt, and the prompt.
struct HangUpCase
{
    const char* during;
    QStringList steps;
    const char* key;
    const char* prompt;
};

TEST_F(CallerHangUpTest, AHangUpWhileAPromptPlaysToItsEndLeavesTheProgramAnswering)
{
    Prepare(Mode::VoiceMail, {{1, "Grace", "1234"}, {2, "Alan", "5678"}});
    QProcess* kexora = &StartKexora();
    // A message for the owner's playback and its forward menu.
    const CallerReport message = Call(Keys({"1", "1"}) << "--play" << Voice(2));
    ASSERT_EQ(message.exitCode, 0) << message.output.toStdString();

    const auto recorded = [this](const char* choice) {
        return Keys({"1", choice}) << "--play" << Voice(1) << "--tones"
                                   << "#"
                                   << "--listen"
                                   << "1.5";
    };
    const QStringList owner = Keys({"1", "0", "1234#"});
    const QStringList settings = Keys({"1", "0", "1234#", "3"});
    const std::vector<HangUpCase> cases = {
        // The invalid key of every menu that says so.
        {"main menu", Keys({"1"}), "9", "A180"},
        {"message review", recorded("1"), "9", "A180"},
        {"voice and fax menu", Keys({"1", "2"}), "9", "A180"},
        {"voice part review",
         Keys({"1", "2", "1"}) << "--play" << Voice(1) << "--tones"
                               << "#"
                               << "--listen"
                               << "1.5",
         "9", "A180"},
        {"owner menu", owner, "9", "A180"},
        {"forward menu", Keys({"1", "0", "1234#", "1", "2"}), "9", "A180"},
        {"settings menu", settings, "9", "A180"},
        {"greeting menu", Keys({"1", "0", "1234#", "3", "1"}), "9", "A180"},
        {"forwarding menu", Keys({"1", "0", "1234#", "3", "2"}), "9", "A180"},
        {"code menu", Keys({"1", "0", "1234#", "3", "3"}), "9", "A180"},
        // The prompts a key's action asks for before the menu goes on.
        {"message saved", recorded("1"), "1", "A8"},
        {"no such mailbox", {"--listen", "1"}, "7", "A181"},
        {"forwarding off", Keys({"1", "0", "1234#", "3", "2"}), "3", "A68"},
        // Last: a wrong code counts towards the lock of telephone access.
        {"wrong code", Keys({"1", "0"}), "9999#", "A182"},
    };
    for (const HangUpCase& c : cases) {
        SCOPED_TRACE(c.during);
        // The caller hangs up a moment after the key, while the prompt plays.
        const CallerReport caller =
            Call(c.steps + QStringList{"--tones", c.key, "--listen", "0.3"});
        EXPECT_EQ(caller.exitCode, 0) << caller.output.toStdString();
        ASSERT_FALSE(caller.heard.isEmpty());
        EXPECT_TRUE(QString(c.prompt).startsWith(caller.heard.back()))
            << "the call did not end during " << c.prompt << ": " << caller.Tones().toStdString();
        const CallerReport next = Call({"--listen", "1"});
        EXPECT_EQ(next.exitCode, 0) << next.output.toStdString();
        EXPECT_TRUE(next.Heard("D3")) << next.Tones().toStdString();
        if (kexora->state() != QProcess::Running) {
            ADD_FAILURE() << "the program ended: " << Output(*kexora).toStdString();
            kexora = &StartKexora();
        }
    }
    Terminate(*kexora);
}

} // namespace
