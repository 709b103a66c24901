// Whole calls over the virtual line, scripted at the far end with kexora-line's session logic:
// the system answers by itself and leads the caller through the real voice menu. Each scenario
// gives the keys the caller presses, the prompts the caller hears from the system, and what the
// mailboxes hold on disk afterwards.
#include "platform/dsp/ToneGenerator.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/sound/SoundFileWriter.h"
#include "store/CAudio.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/COutgoing.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/MailboxPassword.h"
#include "tests/calls/CallFixture.h"
#include "tests/support/FaxPages.h"
#include "tools/kexora-line/CFarEndSession.h"

#include <QDir>
#include <QFile>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// prepareMailbox turns each value into one incoming message with a single part. ReadVoice alone
// clears the unread flag, and UnreadFax alone gets a TIF file and a CFax part; the two voice kinds
// get a WAV file and a CAudio part.
enum class Stored
{
    UnreadVoice,
    ReadVoice,
    UnreadFax,
};

// Mailbox 1 and 2 as a fresh load from disk shows them after the call.
class Disk
{
public:
    // Build it only once the application has closed both mailboxes, as the test waits for; a
    // mailbox still open from the call would not be loaded afresh here.
    explicit Disk(CKexApp& app) : m_app(app)
    {
        // Mailbox numbers start at 1 and the array at 0, so mailbox 2 sits in m_boxes[1]. A
        // mailbox that does not open leaves a null entry.
        for (DWORD id : {1u, 2u})
            m_boxes[id - 1] = app.OpenMailbox(id, FALSE);
    }
    // Closes only what the constructor managed to open. Pass a Disk by reference, as the checks
    // do: a copy would hold the same pointers and close the same mailboxes a second time.
    ~Disk()
    {
        for (DWORD id : {1u, 2u})
            if (m_boxes[id - 1])
                m_app.CloseMailbox(id);
    }
    // The id must be 1 or 2 and the mailbox must have opened, since the pointer is followed
    // without a check.
    CMailboxDoc& Box(DWORD id) const { return *m_boxes[id - 1]; }
    std::vector<CMessage*> Messages(DWORD id, DWORD folder) const
    {
        // The pointers still belong to the folder's child list, so they are good only while this
        // Disk keeps the mailbox open. A folder that GetFolder does not find gives an empty list,
        // and children that are not messages are skipped.
        std::vector<CMessage*> out;
        if (const CFolder* f = Box(id).GetFolder(folder))
            for (const auto& child : f->GetChildList())
                if (auto* message = dynamic_cast<CMessage*>(child.get()))
                    out.push_back(message);
        return out;
    }
    // The parts of the one message of an Inbox: "audio" or "fax" each.
    std::vector<std::string> PartsOfOnlyMessage(DWORD id) const
    {
        std::vector<std::string> parts;
        const auto inbox = Messages(id, CFolder::kInbox);
        // A wrong number of messages comes back as text in place of the parts. The caller's
        // comparison then fails and prints the cause, for example "inbox holds 2", where a plain
        // empty list would hide it.
        if (inbox.size() != 1)
            return {"inbox holds " + std::to_string(inbox.size())};
        for (const auto& child : inbox[0]->GetChildList()) {
            // A recording without sound is reported as "silent", so a scenario that expects
            // "audio" fails for an empty recording as well as for a missing one. Children of other
            // types add nothing to the list.
            if (auto* audio = dynamic_cast<CAudio*>(child.get()))
                parts.push_back(CCallHandler::HoldsSound(audio->m_strWaveFilename) ? "audio"
                                                                                   : "silent");
            else if (dynamic_cast<CFax*>(child.get()))
                parts.push_back("fax");
        }
        return parts;
    }
    // The addresses of the outgoing messages of mailbox 1, wherever delivery took them.
    std::vector<std::string> ForwardedTo() const
    {
        // Each entry is the address type, a blank and the address, so a fax to 5551234 reads "4
        // 5551234". Both folders are searched because a forwarded message may or may not have been
        // delivered by the time the mailbox is read; what lies in the Outbox is listed first.
        std::vector<std::string> out;
        for (DWORD folder : {CFolder::kOutbox, CFolder::kSentMail})
            for (CMessage* message : Messages(1, folder))
                if (auto* outgoing = dynamic_cast<COutgoing*>(message))
                    for (const auto& address : outgoing->GetRecipients())
                        out.push_back(std::to_string(address->m_dwType) + " " +
                                      address->m_strAddress);
        return out;
    }
    // Counts from the record of each Inbox message, so it shows whether hearing a message over the
    // line was also saved as read.
    int Unread(DWORD id) const
    {
        int count = 0;
        for (CMessage* message : Messages(id, CFolder::kInbox))
            if (auto* incoming = dynamic_cast<CIncoming*>(message))
                count += incoming->GetIncomingRecord()->bUnread ? 1 : 0;
        return count;
    }

    // Lets a check build the expected address with FormatMailboxAddress, so that no scenario has
    // to spell out how a mailbox address is written.
    CStoreContext& Context() const { return m_app.GetStoreContext(); }

private:
    CKexApp& m_app;
    std::array<CMailboxDoc*, 2> m_boxes{};
};

// One call from set-up to result. The scenarios below use designated initialisers, which C++
// accepts only in the order of declaration, so a new field must take the same place here and in
// each scenario that sets it.
struct Scenario
{
    // Becomes the last part of the GoogleTest name, so it must be unique within the suite and made
    // of letters, digits and underscores only.
    const char* name;
    int operationMode; // 1 voice mail, 2 answering machine
    bool singleMailbox;
    const char* code; // the owner's code of mailbox 1; none when null
    // Handed to SetClosingPrompt. With true the owner hears prompt 4 after a message and presses a
    // key to go on; with false the next message follows by itself.
    bool manualAdvance;
    std::vector<Stored> stored; // messages in mailbox 1's Inbox before the call
    // What the caller does: L<ms> listens, K<keys> presses keys, S<ms> speaks, F sends a fax;
    // then the caller hangs up (unless the system did first).
    const char* caller;
    // What the caller hears, in this order: prompt numbers, or greeting files by name.
    std::vector<std::string> heard;
    // Searched for over the whole recording, from its start and in no order, unlike heard.
    std::vector<std::string> notHeard;
    // Runs last, on mailboxes loaded again after the call has ended.
    std::function<void(const Disk&)> check;
};

// LOGIN below spells the same digits inside a string literal, so the two must be changed together
// or the owner scenarios fail to log in.
constexpr const char* kCode = "1234";

// Sets up two mailboxes and the sound files once for each scenario. prepareMailbox then adds what
// the scenario wants stored, callerSteps turns its script into far-end steps, and find looks for
// the expected sounds in the recording.
class ScriptedCallTest : public CallHandlerTest, public ::testing::WithParamInterface<Scenario>
{
protected:
    // The base class goes first, because the data directory, the application and mailbox 1 used
    // below come from it.
    void SetUp() override
    {
        CallHandlerTest::SetUp();
        const std::string data = kxhelpGetDefaultDirectory();
        // find later reads the greetings from this same directory, so what it compares against is
        // exactly what the system was given to play.
        for (const char* file : {"Answering Machine Greeting.wav", "Default System Greeting.wav",
                                 "Default Mailbox Greeting.wav"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(KX_PROMPT_DIR "/") + file,
                                    QString::fromStdString(data + "/" + file)));
        addMailbox(2, "Alan");
        CMailboxDoc* first = m_app->OpenMailbox(1, FALSE);
        ASSERT_NE(first, nullptr);
        // Mailbox 1 gets a greeting of its own at the path its record names. QFile::copy never
        // overwrites, so the assertion also fails if a file is already there.
        ASSERT_TRUE(
            QFile::copy(QString::fromStdString(data + "/Default Mailbox Greeting.wav"),
                        QString::fromStdString(first->GetRecordPtr()->strGreetingFilename)));
        m_app->CloseMailbox(1);
        ASSERT_TRUE(kxhelpSetConfigInt("", "DefaultMailboxId", 1));
        // Must stay below the number of rings in the far end's script, which is 4, or the caller
        // gives up before the system answers.
        ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "AnswerRings", 2));
        ASSERT_TRUE(kxhelpSetConfigInt("", "InactivityPeriod", 60));
        // The files that the S and F steps send. callerSteps only passes their paths on, so they
        // have to exist before a session starts.
        WriteTone(dataPath("speech.wav"), 440, 1500);
        ASSERT_TRUE(kx::test::writeFaxTiff(dataPath("fax.tif"), 1));
    }

    // Writes the scenario's code, closing prompt and stored messages to mailbox 1 and closes it
    // again, so that the call starts from what is on disk. Call it before the handler starts. It
    // returns void because the ASSERT macros need that.
    void prepareMailbox(const Scenario& s)
    {
        CMailboxDoc* box = m_app->OpenMailbox(1, FALSE);
        ASSERT_NE(box, nullptr);
        // A null code leaves the mailbox with no password set, which is the case
        // NoCodeSetRefusesOwnerAccess is about.
        if (s.code)
            box->SetPassword(s.code);
        box->SetClosingPrompt(s.manualAdvance);
        int n = 0;
        for (Stored kind : s.stored) {
            MSG_HEADER header;
            header.dwMessageId =
                static_cast<DWORD>(box->Context().Host().GetMailboxData().NextMessageId());
            header.dwFolderId = CFolder::kInbox;
            header.dwMailboxId = 1;
            // Gives each stored message its own caller: the first has 5550100, the second 5550101.
            // The first number is also that of the scripted caller, so a check on the caller's
            // number tells the new message apart only when nothing was stored.
            header.originator.SetCallerIdNumber("5550" + std::to_string(100 + n++));
            INCOMING_RECORD record;
            record.bUnread = kind != Stored::ReadVoice;
            record.timeReceived = CTime::GetCurrentTime();
            auto message = std::make_unique<CIncoming>(box->Context(), header, record);
            COMPONENT_IDS ids;
            // Message and component numbers come from the mailbox data's own counters, so they do
            // not clash with those given out during the call. The component also carries its
            // message's number, which ties the two together.
            ids.dwComponentId =
                static_cast<DWORD>(box->Context().Host().GetMailboxData().NextComponentId());
            ids.dwMessageId = header.dwMessageId;
            const std::optional<std::string> file =
                box->GetUniqueFilename(kind == Stored::UnreadFax ? "TIF" : "WAV");
            ASSERT_TRUE(file);
            if (kind == Stored::UnreadFax) {
                // QFile::copy refuses to overwrite, so a file that already exists under the unique
                // name has to go first. The result is not checked, as having nothing to remove is
                // fine.
                QFile::remove(QString::fromStdString(*file));
                ASSERT_TRUE(QFile::copy(QString::fromStdString(dataPath("fax.tif")),
                                        QString::fromStdString(*file)));
                auto fax = std::make_unique<CFax>(ids);
                fax->SetPath(*file);
                message->AddChild(std::move(fax));
            } else {
                QFile::remove(QString::fromStdString(*file));
                WriteTone(*file, 600, 1000);
                auto audio = std::make_unique<CAudio>(ids);
                audio->m_strWaveFilename = *file;
                audio->UpdateDuration();
                message->AddChild(std::move(audio));
            }
            // AddMessage is given a variable, and a unique_ptr cannot be copied, so it takes the
            // pointer by reference. Moving into a pointer of the base type first gives it one to
            // bind to. A result of 0 means the message was filed.
            std::unique_ptr<CMessage> filed = std::move(message);
            ASSERT_EQ(box->AddMessage(filed), 0);
        }
        // The flag is set before the save so that the changes made above count as unsaved. The
        // mailbox is closed only after the save has succeeded, since the call opens it again.
        box->SetModifiedFlag();
        ASSERT_TRUE(box->SaveModified().ok());
        m_app->CloseMailbox(1);
    }

    // Splits the script at blanks; the first letter picks the step and the rest is its argument.
    // "L1500 K1234#" gives a Listen of 1500 ms and then Tones with "1234#". For S and F only the
    // letter counts: each plays or sends its whole file whatever follows.
    std::vector<FarEndStep> callerSteps(const std::string& text) const
    {
        std::vector<FarEndStep> steps;
        std::istringstream words(text);
        for (std::string word; words >> word;) {
            FarEndStep step;
            const QString rest = QString::fromStdString(word.substr(1));
            switch (word[0]) {
            case 'L':
                step.m_kind = FarEndStep::Kind::Listen;
                step.m_nMilliseconds = rest.toInt();
                break;
            case 'K':
                step.m_kind = FarEndStep::Kind::Tones;
                step.m_strArgument = rest;
                break;
            case 'S':
                step.m_kind = FarEndStep::Kind::Play;
                step.m_strArgument = QString::fromStdString(dataPath("speech.wav"));
                break;
            case 'F':
                step.m_kind = FarEndStep::Kind::SendFax;
                step.m_strArgument = QString::fromStdString(dataPath("fax.tif"));
                break;
            default:
                // Does not stop the test: the failure is noted and a step with its default values
                // is still added, so the call goes on and the report names the bad word.
                ADD_FAILURE() << "unknown step " << word;
            }
            steps.push_back(step);
        }
        return steps;
    }

    // Where a prompt number, or a greeting file by name, is heard after from.
    std::size_t find(const std::vector<std::int16_t>& heard, const std::string& what,
                     std::size_t from) const
    {
        // The first character decides: a digit means a prompt number, anything else a file in the
        // data directory. A greeting file whose name begins with a digit would therefore be taken
        // for a prompt.
        if (what[0] >= '0' && what[0] <= '9')
            return FindPrompt(heard, std::stoi(what), from);
        return FindSound(heard, ReadSamples(kxhelpGetDefaultDirectory() + "/" + what), 0, from);
    }
};

// Settings and mailbox contents are put in place first, then the handler starts, the far end plays
// its script, and both sides are left to finish. Only then are the recording and the mailboxes
// examined, because until that point either may still be changing.
TEST_P(ScriptedCallTest, TheCallerHearsTheMenuAndTheMailboxesKeepWhatTheCallLeft)
{
    const Scenario& s = GetParam();
    ASSERT_TRUE(kxhelpSetConfigInt("", "OperationMode", s.operationMode));
    ASSERT_TRUE(kxhelpSetConfigInt("", "SingleMailbox", s.singleMailbox ? 1 : 0));
    prepareMailbox(s);
    ASSERT_TRUE(m_handler->Start());

    FarEndScript script;
    script.m_strCallerNumber = "5550100";
    script.m_strCallerName = "Ada Lovelace";
    script.m_nRings = 4;
    script.m_strRecordPath = m_dir.Path("heard.wav");
    script.m_steps = callerSteps(s.caller);
    CFarEndSession session(script);
    // The far end reaches the system through the socket of this virtual line, so the handler must
    // be started before the session is.
    auto line = m_app->GetMediaApp()->GetLineProvider()->virtualLine(kDefaultLineName);
    ASSERT_TRUE(line.ok());
    ASSERT_TRUE(session.start(line.value()->socketPath()).ok());
    // The listening steps of one script add up to 52000 ms at most: 4000 in LOGIN, then 20000,
    // 20000 and 8000 in OwnerWithManualAdvanceMovesOnByKey. A longer script needs a longer limit
    // here.
    ASSERT_TRUE(kx::test::waitFor([&] { return session.isFinished(); }, 60s));
    EXPECT_EQ(session.outcome(), CFarEndSession::Outcome::Done)
        << CFarEndSession::toString(session.outcome()) << " "
        << session.failureText().toStdString();
    // The far end can be done while the system is still storing the message. Waiting until both
    // mailboxes are closed makes sure that Disk below reads finished files and does not share a
    // mailbox with the handler.
    ASSERT_TRUE(kx::test::waitFor([&] {
        return m_handler->IsIdle() && !m_handler->GetActiveMailbox() && !m_app->IsMailboxOpen(1) &&
               !m_app->IsMailboxOpen(2);
    }));

    const std::vector<std::int16_t> heard = ReadSamples(script.m_strRecordPath.toStdString());
    std::size_t at = 0;
    for (const std::string& what : s.heard) {
        const std::size_t found = find(heard, what, at);
        EXPECT_NE(found, std::string::npos) << what << " not heard in order";
        // The next search starts one sample later, so a prompt listed twice must really be heard
        // twice, as 182 and 351 are in ThreeWrongCodesHangUp. A sound that is not found leaves the
        // position alone, and the rest of the list is still checked.
        if (found != std::string::npos)
            at = found + 1;
    }
    if (HasFailure()) {
        // What was heard, for the report.
        std::vector<std::pair<std::size_t, int>> order;
        // Tries the numbers 1 to 699, which is slow, so it is done only after a failure. Going on
        // 400 samples past a match, 50 ms, keeps one playing of a prompt from being listed again
        // and again.
        for (int id = 1; id < 700; ++id)
            for (std::size_t found = FindPrompt(heard, id); found != std::string::npos;
                 found = FindPrompt(heard, id, found + 400))
                order.emplace_back(found, id);
        std::sort(order.begin(), order.end());
        std::string text;
        // The recording has 8 samples to the millisecond, so a prompt 35 found at sample 12000 is
        // listed as "35@1500ms".
        for (const auto& [where, id] : order)
            text += std::to_string(id) + "@" + std::to_string(where / 8) + "ms ";
        ADD_FAILURE() << "heard: " << text;
    }
    for (const std::string& what : s.notHeard)
        EXPECT_EQ(find(heard, what, 0), std::string::npos) << what << " heard";
    // Stays alive until the test ends, so the pointers the check gets from it hold throughout the
    // check; its destructor then closes the mailboxes.
    const Disk disk(*m_app);
    s.check(disk);
}

const std::vector<Stored> kTwoNew = {Stored::UnreadVoice, Stored::UnreadVoice};
// Entering the owner's menus from the greeting: 0, then the code.
#define LOGIN "L1000 K0 L1500 K1234# L1500 "

// LOGIN is a string literal that the compiler joins to the one after it; the blank at its end
// keeps its last word apart from the next. The scenarios with several mailboxes write the login
// out, because there the caller must first key 1 to choose a mailbox.
INSTANTIATE_TEST_SUITE_P(
    Calls, ScriptedCallTest,
    ::testing::Values(
        Scenario{.name = "AnsweringMachineMessageEndedByHangUp",
                 .operationMode = 2,
                 .singleMailbox = true,
                 .code = nullptr,
                 .manualAdvance = true,
                 .stored = {},
                 .caller = "L7500 S L500",
                 .heard = {"Answering Machine Greeting.wav"},
                 .notHeard = {},
                 .check =
                     [](const Disk& d) {
                         EXPECT_EQ(d.PartsOfOnlyMessage(1), (std::vector<std::string>{"audio"}));
                         auto* message =
                             dynamic_cast<CIncoming*>(d.Messages(1, CFolder::kInbox).front());
                         ASSERT_NE(message, nullptr);
                         // Nothing was stored beforehand, so this number can only have come from
                         // the far end's script.
                         EXPECT_EQ(message->GetIncomingRecord()->strCallerNumber, "5550100");
                     }},
        Scenario{.name = "VoiceMailNumberKeyedOverTheGreeting",
                 .operationMode = 1,
                 .singleMailbox = false,
                 .code = nullptr,
                 .manualAdvance = true,
                 .stored = {},
                 .caller = "L1000 K2 L1500 K1 L5500 S K# L2000 K1 L4000",
                 .heard = {"Default System Greeting.wav", "6", "7", "8", "351"},
                 .notHeard = {},
                 .check =
                     [](const Disk& d) {
                         EXPECT_EQ(d.PartsOfOnlyMessage(2), (std::vector<std::string>{"audio"}));
                         // Mailbox 1 is the default, so its empty Inbox shows that the 2 keyed
                         // over the greeting really decided where the message went.
                         EXPECT_TRUE(d.Messages(1, CFolder::kInbox).empty());
                     }},
        Scenario{.name = "InvalidMailboxNumberAsksAgain",
                 .operationMode = 1,
                 .singleMailbox = false,
                 .code = nullptr,
                 .manualAdvance = true,
                 .stored = {},
                 .caller = "L1000 K7 L3000 K1 L2000",
                 .heard = {"181", "2", "Default Mailbox Greeting.wav"},
                 .notHeard = {},
                 .check =
                     [](const Disk& d) {
                         // There is no mailbox 7, so prompt 181 is heard and the caller is asked
                         // again; the 1 keyed next leads to that mailbox's greeting. The caller
                         // hangs up without recording, and neither Inbox may gain a message.
                         EXPECT_TRUE(d.Messages(1, CFolder::kInbox).empty());
                         EXPECT_TRUE(d.Messages(2, CFolder::kInbox).empty());
                     }},
        Scenario{.name = "SingleMailboxReviewDiscarded",
                 .operationMode = 1,
                 .singleMailbox = true,
                 .code = nullptr,
                 .manualAdvance = true,
                 .stored = {},
                 .caller = "L1000 K1 L5500 S K# L2000 K# L3000",
                 .heard = {"6", "7", "351"},
                 .notHeard = {"8"},
                 .check =
                     [](const Disk& d) {
                         // Pressing # in the review drops the recording, where 1 keeps it in
                         // VoiceMailNumberKeyedOverTheGreeting.
                         EXPECT_TRUE(d.Messages(1, CFolder::kInbox).empty());
                         // The discarded recording leaves no file behind.
                         QStringList sounds =
                             QDir(QString::fromStdString(d.Box(1).GetRecordPtr()->strMailboxDir))
                                 .entryList({"*.WAV"});
                         // QDir matches name filters without regard to case unless told otherwise,
                         // so "*.WAV" also finds the greeting that SetUp copied. It has to be
                         // taken out before the list can be expected to be empty.
                         sounds.removeAll("Default Mailbox Greeting.wav");
                         EXPECT_TRUE(sounds.isEmpty()) << sounds.join(", ").toStdString();
                     }},
        Scenario{.name = "HangUpDuringTheReviewKeepsTheMessage",
                 .operationMode = 1,
                 .singleMailbox = true,
                 .code = nullptr,
                 .manualAdvance = true,
                 .stored = {},
                 .caller = "L1000 K1 L5500 S K# L1000",
                 .heard = {"6", "7"},
                 .notHeard = {},
                 .check =
                     [](const Disk& d) {
                         // The caller hangs up in the review without having chosen anything, and
                         // the recording must be kept: only an explicit # discards it.
                         EXPECT_EQ(d.PartsOfOnlyMessage(1), (std::vector<std::string>{"audio"}));
                     }},
        Scenario{
            .name = "VoiceMessageThenFaxInOneCall",
            .operationMode = 1,
            .singleMailbox = true,
            .code = nullptr,
            .manualAdvance = true,
            .stored = {},
            .caller = "L1000 K2 L1000 K1 L5500 S K# L1000 K1 L1000 F",
            .heard = {"9", "6", "7", "12"},
            .notHeard = {},
            .check =
                [](const Disk& d) {
                    // Both parts belong to one message, in the order they were sent; two separate
                    // messages would give "inbox holds 2".
                    EXPECT_EQ(d.PartsOfOnlyMessage(1), (std::vector<std::string>{"audio", "fax"}));
                }},
        Scenario{.name = "OwnerHearsNewMessagesOneAfterAnotherThenOldOnes",
                 .operationMode = 1,
                 .singleMailbox = true,
                 .code = kCode,
                 .manualAdvance = false,
                 .stored = kTwoNew,
                 .caller = LOGIN "K1 L40000 K2 L3000",
                 .heard = {"64", "21", "100", "101", "23", "21", "100"},
                 .notHeard = {},
                 .check = [](const Disk& d) { EXPECT_EQ(d.Unread(1), 0); }},
        Scenario{.name = "OwnerWithManualAdvanceMovesOnByKey",
                 .operationMode = 1,
                 .singleMailbox = true,
                 .code = kCode,
                 .manualAdvance = true,
                 .stored = kTwoNew,
                 .caller = LOGIN "K1 L20000 K1 L20000 K1 L8000",
                 .heard = {"100", "4", "101", "4", "23"},
                 .notHeard = {},
                 .check = [](const Disk& d) { EXPECT_EQ(d.Unread(1), 0); }},
        Scenario{
            .name = "ThreeWrongCodesHangUp",
            .operationMode = 1,
            .singleMailbox = true,
            .code = kCode,
            .manualAdvance = true,
            .stored = kTwoNew,
            .caller = "L1000 K0 L1500 K9999# L3000 K0 L1500 K9999# L3000 K0 L1500 K9999# L8000",
            .heard = {"182", "351", "182", "351", "182", "3"},
            .notHeard = {"21"},
            .check = [](const Disk& d) { EXPECT_EQ(d.Unread(1), 2); }},
        Scenario{.name = "NoCodeSetRefusesOwnerAccess",
                 .operationMode = 1,
                 .singleMailbox = true,
                 .code = nullptr,
                 .manualAdvance = true,
                 .stored = kTwoNew,
                 .caller = "L1000 K0 L7000 K1 L2000",
                 .heard = {"273", "351"},
                 .notHeard = {"64", "21"},
                 .check = [](const Disk& d) { EXPECT_EQ(d.Unread(1), 2); }},
        Scenario{
            .name = "DeletingTheLastMessageReturnsToTheOwnerMenu",
            .operationMode = 1,
            .singleMailbox = true,
            .code = kCode,
            .manualAdvance = true,
            .stored = {Stored::UnreadVoice},
            .caller = LOGIN "K1 L3000 K4 L4000",
            .heard = {"100", "38", "21"},
            .notHeard = {"39"},
            .check =
                [](const Disk& d) {
                    EXPECT_TRUE(d.Messages(1, CFolder::kInbox).empty());
                    EXPECT_EQ(d.Messages(1, 7).size(), 1u); // in Deleted
                }},
        Scenario{
            .name = "ForwardToAMailbox",
            .operationMode = 1,
            .singleMailbox = false,
            .code = kCode,
            .manualAdvance = true,
            .stored = {Stored::UnreadVoice},
            .caller = "L1000 K1 L1500 K0 L1500 K1234# L1500 K1 L3000 K2 L1500 K2 L1500 K2 L4000",
            .heard = {"30", "33", "47", "21"},
            .notHeard = {"181"},
            .check =
                [](const Disk& d) {
                    // The leading 1 is the address type as ForwardedTo prints it, not a mailbox
                    // number. The mailbox keyed, 2, is in the formatted address.
                    EXPECT_EQ(d.ForwardedTo(), (std::vector<std::string>{
                                                   "1 " + FormatMailboxAddress(d.Context(), 2)}));
                }},
        Scenario{
            .name = "ForwardAFaxToATelephoneNumber",
            .operationMode = 1,
            .singleMailbox = true,
            .code = kCode,
            .manualAdvance = true,
            .stored = {Stored::UnreadFax},
            .caller = LOGIN "K1 L3000 K2 L1500 K1 L1500 K5551234# L4000",
            .heard = {"30", "31", "47", "21"},
            .notHeard = {"271"},
            .check =
                [](const Disk& d) {
                    // The # only ends the caller's entry and must not become part of the number.
                    EXPECT_EQ(d.ForwardedTo(), (std::vector<std::string>{"4 5551234"}));
                }},
        Scenario{.name = "AVoiceMessageCannotGoToATelephoneNumber",
                 .operationMode = 1,
                 .singleMailbox = true,
                 .code = kCode,
                 .manualAdvance = true,
                 .stored = {Stored::UnreadVoice},
                 .caller = LOGIN "K1 L3000 K2 L1500 K1 L6000",
                 .heard = {"30", "271", "30"},
                 .notHeard = {"31"},
                 .check = [](const Disk& d) { EXPECT_TRUE(d.ForwardedTo().empty()); }},
        Scenario{
            // A number takes the faxes only, as its prompt (52) says.
            .name = "AutoForwardOfFaxesToANumberSet",
            .operationMode = 1,
            .singleMailbox = true,
            .code = kCode,
            .manualAdvance = true,
            .stored = {},
            .caller = LOGIN "K3 L1500 K2 L1500 K1 L1500 K5550199# L4000",
            .heard = {"51", "52", "47", "51"},
            .notHeard = {"271"},
            .check =
                [](const Disk& d) {
                    const MAILBOX_RECORD& r = *d.Box(1).GetRecordPtr();
                    EXPECT_TRUE(r.bAutoForward);
                    // As in forwarding a single fax, the stored number is what was keyed without
                    // the closing #.
                    EXPECT_EQ(r.addrForward.m_strAddress, "5550199");
                    EXPECT_EQ(r.addrForward.m_dwType, CMsgAddress::kTypeFax);
                }},
        Scenario{
            .name = "AutoForwardToAMailboxSet",
            .operationMode = 1,
            .singleMailbox = true,
            .code = kCode,
            .manualAdvance = true,
            .stored = {},
            .caller = LOGIN "K3 L1500 K2 L1500 K2 L1500 K2 L4000",
            .heard = {"51", "33", "47", "51"},
            .notHeard = {},
            .check =
                [](const Disk& d) {
                    const MAILBOX_RECORD& r = *d.Box(1).GetRecordPtr();
                    EXPECT_TRUE(r.bAutoForward);
                    // The address is stored in its formatted form, not as the bare digit the
                    // caller keyed.
                    EXPECT_EQ(r.addrForward.m_strAddress, FormatMailboxAddress(d.Context(), 2));
                    EXPECT_EQ(r.addrForward.m_dwType, CMsgAddress::kTypeMailbox);
                }},
        Scenario{
            .name = "AutoForwardSetThenCleared",
            .operationMode = 1,
            .singleMailbox = true,
            .code = kCode,
            .manualAdvance = true,
            .stored = {},
            .caller = LOGIN "K3 L1500 K2 L1500 K2 L1500 K2 L3000 K3 L3000",
            .heard = {"47", "68"},
            .notHeard = {},
            .check = [](const Disk& d) { EXPECT_FALSE(d.Box(1).GetRecordPtr()->bAutoForward); }},
        Scenario{
            .name = "NewGreetingRecorded",
            .operationMode = 1,
            .singleMailbox = false,
            .code = kCode,
            .manualAdvance = true,
            .stored = {},
            .caller = "L1000 K1 L1500 K0 L1500 K1234# L1500 K3 L1500 K1 L1500 K2 L5500 S K# L3000",
            .heard = {"42", "43", "42"},
            .notHeard = {},
            .check =
                [](const Disk& d) {
                    const std::string greeting = d.Box(1).GetRecordPtr()->strGreetingFilename;
                    // Recording must point the record at another file, so the greeting that SetUp
                    // copied is no longer the one in use.
                    EXPECT_EQ(greeting.find("Default Mailbox Greeting"), std::string::npos);
                    EXPECT_TRUE(CCallHandler::HoldsSound(greeting)) << greeting;
                    // The greeting is no message.
                    EXPECT_TRUE(d.Messages(1, CFolder::kInbox).empty());
                }},
        Scenario{
            .name = "NewCodeMismatchRefused",
            .operationMode = 1,
            .singleMailbox = true,
            .code = kCode,
            .manualAdvance = true,
            .stored = {},
            .caller = LOGIN "K3 L1500 K3 L1500 K3 L1500 K4321# L1500 K4322# L6000",
            .heard = {"64", "66", "55"},
            .notHeard = {"65"},
            .check =
                [](const Disk& d) {
                    // The two entries, 4321 and 4322, differ, so the old code must still match.
                    // The comparison goes through ComparePassword, so the check does not depend on
                    // how the password is stored.
                    EXPECT_TRUE(ComparePassword(d.Box(1).GetRecordPtr()->strPassword, kCode));
                }},
        Scenario{
            .name = "NewCodeStored",
            .operationMode = 1,
            .singleMailbox = true,
            .code = kCode,
            .manualAdvance = true,
            .stored = {},
            .caller = LOGIN "K3 L1500 K3 L1500 K3 L1500 K4321# L1500 K4321# L4000",
            .heard = {"66", "65"},
            .notHeard = {},
            .check =
                [](const Disk& d) {
                    // Both entries agree, so the new code replaces 1234. The mailbox was loaded
                    // again after the call, which shows that the change reached the disk.
                    EXPECT_TRUE(ComparePassword(d.Box(1).GetRecordPtr()->strPassword, "4321"));
                }}),
    [](const auto& param) { return std::string(param.param.name); });

#undef LOGIN

} // namespace
