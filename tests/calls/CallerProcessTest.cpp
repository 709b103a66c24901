// Calls from outside through the real program: what a caller hears, how long the line is held,
// and what the mailboxes keep afterwards.
#include "app/CKexApp.h"
#include "platform/calllog/CCallLog.h"
#include "platform/kxhelp/kxhelp.h"
#include "store/CFolder.h"
#include "store/CMailboxDoc.h"
#include "store/MailboxPassword.h"
#include "tests/calls/CallerProcessFixture.h"

namespace {

using kx::test::CallerReport;
using kx::test::TestMailbox;

class CallerProcessTest : public kx::test::CallerProcessFixture
{
};

// The owner's steps from the answering machine's greeting to a new greeting recorded by
// phone, ended with '#', and back to the owner menu.
QStringList RecordGreetingByPhone(const QString& voice)
{
    return {"--tones",  "0", "--listen", "1",   "--tones",  "1234#", "--listen", "1",
            "--tones",  "3", "--listen", "1",   "--tones",  "1",     "--listen", "1",
            "--tones",  "2", "--listen", "1.5", "--play",   voice,   "--tones",  "#",
            "--listen", "1", "--tones",  "#",   "--listen", "1"};
}

TEST_F(CallerProcessTest, AGreetingEndedWithPoundKeepsNoTouchToneForLaterCallers)
{
    Prepare(Mode::AnsweringMachine, {{0, "General Delivery", "1234"}});
    QProcess& kexora = StartKexora();

    const CallerReport owner = Call(RecordGreetingByPhone(Voice(2)));
    ASSERT_EQ(owner.exitCode, 0) << owner.output.toStdString();
    // The owner was let in and heard the greeting menu again after the recording.
    ASSERT_TRUE(owner.Heard("A43")) << owner.Tones().toStdString();

    const CallerReport next = Call({"--listen", "4"});
    EXPECT_EQ(next.exitCode, 0) << next.output.toStdString();
    // The greeting is the owner's voice alone: no tone of the shipped greeting, and no '#'.
    EXPECT_FALSE(next.Heard("D1")) << next.Tones().toStdString();
    EXPECT_FALSE(next.Heard("#")) << next.Tones().toStdString();
    Terminate(kexora);
}

TEST_F(CallerProcessTest, AMessageIsFiledUnderTheCallerAndSilenceIsNoMessage)
{
    Prepare(Mode::AnsweringMachine, {});
    QProcess& kexora = StartKexora();
    const CallerReport talker = Call({"--listen", "1", "--play", Voice(3), "--listen", "0"});
    EXPECT_EQ(talker.exitCode, 0) << talker.output.toStdString();
    const CallerReport silent = Call({"--listen", "0"});
    EXPECT_EQ(silent.exitCode, 0) << silent.output.toStdString();
    // The silent caller was recorded for the recorder's lead silence, then let go.
    EXPECT_LT(silent.lineSeconds, 20) << silent.Tones().toStdString();
    Terminate(kexora);

    const auto inbox = Stored(0, CFolder::kInbox);
    ASSERT_EQ(inbox.size(), 1u) << "the silent call left a message";
    EXPECT_EQ(inbox[0].subject, "Ada Lovelace (5550100)");
    EXPECT_GE(inbox[0].seconds, 3u);
    // Both calls are in the call log.
    CCallLog log(CKexApp::kProductName, m_dir.Path("data").toStdString() + '/');
    auto calls = log.View();
    ASSERT_TRUE(calls);
    EXPECT_EQ(calls.value().size(), 2u);
}

TEST_F(CallerProcessTest, WrongCodesLockTheTelephoneAccessAcrossCallsAndShortCodesAreRefused)
{
    Prepare(Mode::AnsweringMachine, {{0, "General Delivery", "1234"}});
    QProcess& kexora = StartKexora();
    // Each wrong code leads back to the greeting's menu, from which 0 asks for the code again.
    QStringList wrong;
    for (const char* code : {"1111#", "2222#", "3333#"})
        wrong << "--tones"
              << "0"
              << "--listen"
              << "1"
              << "--tones" << code << "--listen"
              << "1";
    wrong << "--listen"
          << "0";
    const CallerReport guesser = Call(wrong);
    EXPECT_EQ(guesser.Tones().count("A182"), 3) << guesser.Tones().toStdString();
    EXPECT_FALSE(guesser.Heard("A21"));

    // The next call may not try again for a while, not even with the right code.
    const QStringList login = {"--tones", "0",     "--listen", "1",
                               "--tones", "1234#", "--listen", "2"};
    const CallerReport locked = Call(login);
    EXPECT_TRUE(locked.Heard("A182")) << locked.Tones().toStdString();
    EXPECT_FALSE(locked.Heard("A21")) << locked.Tones().toStdString();

    // Once the lock has run out the owner gets in, and a new code of two digits is refused.
    ASSERT_TRUE(kxhelpSetRegistryUserString("\\Mailboxes\\00000000", "CodeLockedUntil", "1"));
    const CallerReport owner = Call(
        login + QStringList{"--tones", "3",   "--listen", "1", "--tones", "3",   "--listen", "1",
                            "--tones", "3",   "--listen", "1", "--tones", "12#", "--listen", "1",
                            "--tones", "12#", "--listen", "2"});
    EXPECT_TRUE(owner.Heard("A21")) << owner.Tones().toStdString();
    EXPECT_TRUE(owner.Heard("A67")) << owner.Tones().toStdString();
    EXPECT_FALSE(owner.Heard("A65")) << owner.Tones().toStdString();
    Terminate(kexora);

    CKexApp app;
    ASSERT_TRUE(app.InitInstance());
    CMailboxDoc* mailbox = app.OpenMailbox(0, FALSE);
    ASSERT_NE(mailbox, nullptr);
    EXPECT_TRUE(ComparePassword(mailbox->GetRecordPtr()->strPassword, "1234"));
    app.CloseMailbox(0);
    app.ExitInstance();
}

TEST_F(CallerProcessTest, VoiceMailLetsCallersWhoPressNothingGoWithinTheMenusTimeOuts)
{
    Prepare(Mode::VoiceMail, {{1, "Grace", "1234"}, {2, "Alan", "5678"}});
    QProcess& kexora = StartKexora();
    // A caller who keys nothing is taken for one without touch tones: asked to speak (prompt
    // 10) and recorded; saying nothing leaves no message.
    const CallerReport silent = Call({"--listen", "0"});
    EXPECT_EQ(silent.exitCode, 0) << silent.output.toStdString();
    EXPECT_EQ(silent.heard, (QStringList{"D3", "A2", "A10", "A3"}));
    EXPECT_LT(silent.lineSeconds, 40);
    // One who keys 0 and then only talks hears the main menu, and goodbye after its time-out.
    const CallerReport talker = Call(
        {"--listen", "0.5", "--tones", "0", "--listen", "1", "--play", Voice(30), "--listen", "0"});
    EXPECT_EQ(talker.exitCode, 0) << talker.output.toStdString();
    EXPECT_TRUE(talker.Heard("A351")) << talker.Tones().toStdString();
    EXPECT_EQ(talker.heard.back(), "A3") << talker.Tones().toStdString();
    EXPECT_LT(talker.lineSeconds, 30);
    Terminate(kexora);
    for (DWORD id : {0u, 1u, 2u})
        EXPECT_TRUE(Stored(id, CFolder::kInbox).empty()) << id;
}

} // namespace
