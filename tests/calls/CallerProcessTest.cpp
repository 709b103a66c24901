// Calls from outside through the real program: what a caller hears, how long the line is held,
// and what the mailboxes keep afterwards.
#include "app/CKexApp.h"
#include "calls/CCallHost.h"
#include "platform/calllog/CCallLog.h"
#include "platform/kxhelp/kxhelp.h"
#include "store/CFolder.h"
#include "store/CMailboxDoc.h"
#include "store/CMsgAddress.h"
#include "store/COutgoing.h"
#include "store/CTime.h"
#include "store/MailboxPassword.h"
#include "tests/calls/CallerProcessFixture.h"
#include "tests/support/FaxPages.h"

#include <algorithm>
#include <optional>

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
    // Another hangs up in silence while the recorder waits: the recording is judged after the
    // call has gone.
    const CallerReport gone = Call({"--listen", "5"});
    EXPECT_EQ(gone.exitCode, 0) << gone.output.toStdString();
    Terminate(kexora);

    const auto inbox = Stored(0, CFolder::kInbox);
    ASSERT_EQ(inbox.size(), 1u) << "a silent call left a message";
    EXPECT_EQ(inbox[0].subject, "Ada Lovelace (5550100)");
    EXPECT_GE(inbox[0].seconds, 3u);
    // The calls are in the call log, newest first: the talker's message recorded, the silent
    // callers' none.
    CCallLog log(m_dir.Path("data").toStdString() + '/');
    auto calls = log.View();
    ASSERT_TRUE(calls);
    ASSERT_EQ(calls.value().size(), 3u);
    const auto messageResult = [](const CCallLogEntry& entry) {
        for (const CLOGACTIVITYINFO& activity : entry.activities) {
            if (activity.dwActivity == CCallHost::kActivityMessage)
                return std::optional<DWORD>(activity.dwResult);
        }
        return std::optional<DWORD>();
    };
    EXPECT_EQ(messageResult(calls.value()[2]), arDone);
    EXPECT_EQ(messageResult(calls.value()[1]), arNothingKept);
    EXPECT_EQ(messageResult(calls.value()[0]), arNothingKept);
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

    // The next call may not try again for a while, not even with the right code, and is told
    // so, not that the code is wrong.
    const QStringList login = {"--tones", "0",     "--listen", "1",
                               "--tones", "1234#", "--listen", "2"};
    const CallerReport locked = Call(login);
    EXPECT_TRUE(locked.Heard("A183")) << locked.Tones().toStdString();
    EXPECT_FALSE(locked.Heard("A182")) << locked.Tones().toStdString();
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
    QFile log(m_dir.Path("data/KEXORA.ERR"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(
        "Telephone access to mailbox 0 is locked for 1 minute after 3 wrong codes in a row."));

    CKexApp app;
    ASSERT_TRUE(app.InitInstance());
    CMailboxDoc* mailbox = app.OpenMailbox(0, FALSE);
    ASSERT_NE(mailbox, nullptr);
    EXPECT_TRUE(ComparePassword(mailbox->GetRecordPtr()->strPassword, "1234"));
    app.CloseMailbox(0);
    app.ExitInstance();
}

// The lock fails closed: with the configuration disk full no wrong code can be counted, so the
// first one locks telephone access from memory and ends the call; the right code keyed after it,
// in that call or the next, is not let in.
TEST_F(CallerProcessTest, WithTheConfigurationDiskFullTheFirstWrongCodeLocksTheTelephoneAccess)
{
    Prepare(Mode::AnsweringMachine, {{0, "General Delivery", "1234"}});
    const QString diskFull = m_dir.Path("configuration-disk-full");
    m_env.insert("LD_PRELOAD", KX_WRITE_FAULT_SHIM);
    m_env.insert("KX_FAULT_FOLDER", m_dir.Path("config"));
    m_env.insert("KX_FAULT_FULL_WHILE", diskFull);
    QProcess& kexora = StartKexora();
    QFile marker(diskFull);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    const QStringList login = {"--tones", "0",     "--listen", "1",
                               "--tones", "1234#", "--listen", "2"};
    const CallerReport guesser = Call(
        QStringList{"--tones", "0", "--listen", "1", "--tones", "1111#", "--listen", "1"} + login);
    EXPECT_EQ(guesser.Tones().count("A182"), 1) << guesser.Tones().toStdString();
    EXPECT_FALSE(guesser.Heard("A21")) << guesser.Tones().toStdString();
    EXPECT_EQ(guesser.heard.back(), "A3") << guesser.Tones().toStdString();
    const CallerReport owner = Call(login);
    EXPECT_TRUE(owner.Heard("A183")) << owner.Tones().toStdString();
    EXPECT_FALSE(owner.Heard("A21")) << owner.Tones().toStdString();
    ASSERT_TRUE(QFile::remove(diskFull));
    Terminate(kexora);

    QFile log(m_dir.Path("data/KEXORA.ERR"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        log.readAll().contains("The lock of telephone access to mailbox 0 could not be stored"));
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

// The fax machine received the pages sent, behind the mailbox's cover page.
testing::AssertionResult ArrivedAfterACoverPage(const QString& sent, const QString& received)
{
    const std::vector<int> pages = kx::test::blackRowsPerPage(sent.toStdString());
    std::vector<int> arrived = kx::test::blackRowsPerPage(received.toStdString());
    if (arrived.size() != pages.size() + 1 ||
        !std::equal(pages.begin(), pages.end(), arrived.begin() + 1))
        return testing::AssertionFailure()
               << "the fax machine received " << arrived.size() << " pages for " << pages.size();
    return testing::AssertionSuccess();
}

TEST_F(CallerProcessTest, AFaxForwardedByPhoneToANumberIsSentAndLoggedUnderThatNumber)
{
    Prepare(Mode::AnsweringMachine, {{0, "General Delivery", "1234"}});
    const QString pages = m_dir.Path("pages.tif");
    ASSERT_TRUE(kx::test::writeFaxTiff(pages.toStdString(), 1));
    QProcess& kexora = StartKexora();
    const CallerReport fax = Call({"--send-fax", pages}, {"--fax"});
    ASSERT_EQ(fax.exitCode, 0) << fax.output.toStdString();

    // The fax machine at 5550199 waits for the forwarded copy.
    const QString received = m_dir.Path("received.tif");
    QProcess& far = Start(KEXORA_LINE_PROGRAM, {"answer", "--receive-fax", received});
    // The owner hears the new fax announced, forwards it (2), to a telephone number (1).
    const CallerReport owner =
        Call({"--tones", "0", "--listen", "1",   "--tones", "1234#",    "--listen", "1",
              "--tones", "1", "--listen", "0.5", "--tones", "2",        "--listen", "1",
              "--tones", "1", "--listen", "1",   "--tones", "5550199#", "--listen", "2"});
    EXPECT_EQ(owner.exitCode, 0) << owner.output.toStdString();
    EXPECT_TRUE(owner.Heard("A47")) << owner.Tones().toStdString();
    ASSERT_TRUE(WaitForExit(far));
    EXPECT_EQ(far.exitCode(), 0) << Output(far).toStdString();
    EXPECT_TRUE(ArrivedAfterACoverPage(pages, received));
    Terminate(kexora);

    const auto sent = Stored(0, CFolder::kSentMail);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].recipients, std::vector<std::string>{"5550199/5550199"});
    CCallLog log(m_dir.Path("data").toStdString() + '/');
    auto calls = log.View();
    ASSERT_TRUE(calls);
    const auto& entries = calls.value();
    const auto dialled = std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.info.dwDirection == kCallOutgoing;
    });
    ASSERT_NE(dialled, entries.end());
    EXPECT_STREQ(dialled->info.szName, "5550199");
}

// The README's step for a message on voice mail, word for word, with the spoken prompts: the
// mailbox's number over the system greeting, 1 over the mailbox's greeting, the message after the
// tone, and the hang-up that keeps it. At the fast pace: the steps count line time at either.
TEST_F(CallerProcessTest, TheReadmesVoiceMailStepLeavesAMessageInTheMailboxKeyed)
{
    UseShippedPrompts();
    Prepare(Mode::VoiceMail, {{1, "Grace", ""}, {2, "Alan", ""}});
    QProcess& kexora = StartKexora();
    const CallerReport caller = Call({"--listen", "2", "--tones", "1", "--listen", "2", "--tones",
                                      "1", "--listen", "6", "--play", Voice(5)});
    EXPECT_EQ(caller.exitCode, 0) << caller.output.toStdString();
    Terminate(kexora);
    // The caller hung up after the message, before the menu that follows it could play: no
    // prompt failed, and the error log says none did.
    QFile log(m_dir.Path("data/KEXORA.ERR"));
    if (log.open(QIODevice::ReadOnly)) {
        const QByteArray errors = log.readAll();
        EXPECT_FALSE(errors.contains("voice prompt")) << errors.toStdString();
    }
    const auto kept = Stored(1, CFolder::kInbox);
    ASSERT_EQ(kept.size(), 1u) << "no message in mailbox 1";
    EXPECT_GE(kept[0].seconds, 4u);
    EXPECT_TRUE(Stored(0, CFolder::kInbox).empty());
    EXPECT_TRUE(Stored(2, CFolder::kInbox).empty());
}

// The recipient of the first (and only) outgoing message of a folder.
CMsgAddress* OnlyRecipient(CMailboxDoc& mailbox, DWORD folder)
{
    const CFolder* f = mailbox.GetFolder(folder);
    if (!f || f->GetChildList().size() != 1)
        return nullptr;
    const auto* message = dynamic_cast<const COutgoing*>(f->GetChildList().front().get());
    return message && message->GetRecipients().size() == 1 ? message->GetRecipients().front().get()
                                                           : nullptr;
}

TEST_F(CallerProcessTest, AFaxToABusyNumberIsRetriedAfterTheMailboxsIntervalAndThenDelivered)
{
    Prepare(Mode::AnsweringMachine, {});
    // Received faxes go on to Bob's fax machine; a failed attempt is tried again a minute later,
    // twice in all.
    EditMailbox(0, [](CMailboxDoc& mailbox) {
        MAILBOX_RECORD record;
        mailbox.GetRecord(record);
        record.bAutoForward = TRUE;
        record.addrForward.m_strName = "Bob";
        record.addrForward.m_strAddress = "5550199";
        record.addrForward.m_dwType = CMsgAddress::kTypeFax;
        record.bFaxRetry = TRUE;
        record.wFaxRetries = 2;
        record.wFaxRetryInterval = 1;
        mailbox.SetRecord(record);
    });
    const QString pages = m_dir.Path("pages.tif");
    ASSERT_TRUE(kx::test::writeFaxTiff(pages.toStdString(), 2));

    QProcess* kexora = &StartKexora();
    const std::int64_t before = CTime::GetCurrentTime().GetTime();
    QProcess& busy = Start(KEXORA_LINE_PROGRAM, {"answer", "--busy"});
    const CallerReport fax = Call({"--send-fax", pages}, {"--fax"});
    ASSERT_EQ(fax.exitCode, 0) << fax.output.toStdString();
    ASSERT_TRUE(WaitForExit(busy)) << "the forwarded fax was not dialled";
    // The program notes the failed attempt once it has read the busy signal, which may be a
    // moment after the far end has gone, or at its own end if that came first: before it ended.
    Terminate(*kexora);
    const std::int64_t after = CTime::GetCurrentTime().GetTime();

    // The attempt failed and the next is due a minute after it; the program is then started
    // again with that minute passed.
    EditMailbox(0, [&](CMailboxDoc& mailbox) {
        CMsgAddress* address = OnlyRecipient(mailbox, CFolder::kOutbox);
        ASSERT_NE(address, nullptr) << "the forwarded fax is not in the Outbox";
        EXPECT_EQ(address->m_wStatus, COutgoing::kStatusQueued);
        EXPECT_EQ(address->m_wRetries, 1);
        EXPECT_GE(address->GetSendTime().GetTime(), before + 60);
        EXPECT_LE(address->GetSendTime().GetTime(), after + 60);
        address->SetSendTime(CTime(address->GetSendTime().GetTime() - 60));
        mailbox.UpdateNextSendTime();
    });
    // The program looks at its Outbox a few seconds after it starts, when the fax machine
    // waits on the line.
    kexora = &StartKexora();
    const QString received = m_dir.Path("received.tif");
    QProcess& machine = Start(KEXORA_LINE_PROGRAM, {"answer", "--receive-fax", received});
    ASSERT_TRUE(WaitForExit(machine)) << "the fax was not tried again";
    EXPECT_EQ(machine.exitCode(), 0) << Output(machine).toStdString();
    EXPECT_TRUE(ArrivedAfterACoverPage(pages, received));
    Terminate(*kexora);

    EditMailbox(0, [](CMailboxDoc& mailbox) {
        EXPECT_EQ(OnlyRecipient(mailbox, CFolder::kOutbox), nullptr);
        const CMsgAddress* address = OnlyRecipient(mailbox, CFolder::kSentMail);
        ASSERT_NE(address, nullptr) << "the fax is not in Sent Mail";
        EXPECT_EQ(address->m_wStatus, COutgoing::kStatusSent);
        EXPECT_EQ(address->m_wRetries, 2);
    });
}

} // namespace
