// A greeting recorded by telephone becomes the greeting in use only once its recording holds
// sound; one that cannot start keeps the old greeting and leaves no file. Which greeting it is
// follows the operation mode: the mailbox's, the line's in single-mailbox mode, the answering
// machine's (written as "TAMGreeting" and read back as "TamGreeting").
#include "calls/CStateSoft.h"
#include "platform/dsp/ToneGenerator.h"
#include "platform/kxhelp/kxhelp.h"
#include "store/CMailboxDoc.h"
#include "tests/calls/CallFixture.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>

namespace {

enum class Greeting
{
    Mailbox,
    Line,
    AnsweringMachine,
};

struct GreetingCase
{
    const char* name;
    int operationMode;
    int single;
    Greeting greeting;
    bool recordingStarts;
};

class GreetingRecordingTest : public CallHandlerTest,
                              public ::testing::WithParamInterface<GreetingCase>
{
protected:
    void SetUp() override
    {
        CallHandlerTest::SetUp();
        addMailbox(2, "Alan");
    }
    std::string greetingInUse(Greeting greeting)
    {
        switch (greeting) {
        case Greeting::Mailbox: {
            CMailboxDoc* box = m_app->OpenMailbox(1, FALSE);
            const std::string name = box ? box->GetRecordPtr()->strGreetingFilename : "";
            m_app->CloseMailbox(1);
            return name;
        }
        case Greeting::Line:
            return kxhelpGetConfigLineString("", 1, "Greeting", "");
        case Greeting::AnsweringMachine:
            return kxhelpGetConfigString("", "TamGreeting", "");
        }
        return {};
    }
    QStringList soundFiles() const
    {
        QStringList files;
        for (const QString& dir : {QString::fromStdString(kxhelpGetDefaultDirectory()),
                                   QString::fromStdString(dataPath("data/00000001.mbx"))})
            for (const QString& file : QDir(dir).entryList({"*.WAV"}, QDir::Files))
                files << file;
        return files;
    }
};

TEST_P(GreetingRecordingTest, TheNewGreetingIsTakenOnlyWhenItWasRecorded)
{
    const GreetingCase& c = GetParam();
    ASSERT_TRUE(kxhelpSetConfigInt("", "OperationMode", c.operationMode));
    ASSERT_TRUE(kxhelpSetConfigInt("", "SingleMailbox", c.single));
    const std::string before = greetingInUse(c.greeting);
    const QStringList filesBefore = soundFiles();
    ASSERT_TRUE(m_handler->Start());
    connectCall();
    // The owner speaks: a greeting of silence would be no greeting.
    kx::dsp::ToneGenerator voice(600, -15, 60000);
    m_far.source = [&] {
        LineAudioFrame frame;
        voice.generate(frame);
        return frame;
    };
    ASSERT_TRUE(m_handler->SetActiveMailbox(1));
    {
        std::optional<kx::FileSizeLimit> full;
        if (!c.recordingStarts)
            full.emplace(10); // not even a sound file's header fits
        m_handler->SwitchStates(1025);
        m_handler->PerformStateTransition();
    }
    EXPECT_EQ(m_handler->IsRecording(), c.recordingStarts);
    if (c.recordingStarts) {
        ASSERT_TRUE(kx::test::waitFor([&] { return m_far.heard.size() > 16000; }));
    }
    m_handler->SendMessage(MSGID_QRV_DTMF, 12); // # ends the greeting
    EXPECT_FALSE(m_handler->IsRecording());
    EXPECT_EQ(static_cast<CStateSoft*>(m_handler->GetState(CH_STATE_SOFT))->GetCurrentId(), 1022);
    m_handler->GoHangup();
    ASSERT_TRUE(kx::test::waitFor([&] { return !m_app->IsMailboxOpen(1); }));

    const std::string after = greetingInUse(c.greeting);
    if (c.recordingStarts) {
        EXPECT_NE(after, before);
        EXPECT_TRUE(CCallHandler::HoldsSound(after)) << after;
        EXPECT_EQ(soundFiles().size(), filesBefore.size() + 1);
    } else {
        EXPECT_EQ(after, before);
        EXPECT_EQ(soundFiles(), filesBefore);
    }
    // The greeting is no part of a message of the call.
    CMailboxDoc* box = m_app->OpenMailbox(1, FALSE);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetFolder(CFolder::kInbox)->GetChildList().empty());
    m_app->CloseMailbox(1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GreetingRecordingTest,
    ::testing::Values(
        GreetingCase{"MailboxGreeting", 1, 0, Greeting::Mailbox, true},
        GreetingCase{"MailboxGreetingThatCannotStart", 1, 0, Greeting::Mailbox, false},
        GreetingCase{"LineGreetingInSingleMailboxMode", 1, 1, Greeting::Line, true},
        GreetingCase{"LineGreetingThatCannotStart", 1, 1, Greeting::Line, false},
        GreetingCase{"AnsweringMachineGreeting", 2, 0, Greeting::AnsweringMachine, true},
        GreetingCase{"AnsweringMachineGreetingThatCannotStart", 2, 0, Greeting::AnsweringMachine,
                     false}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
