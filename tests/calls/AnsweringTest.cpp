// Answering: the rings counted with the toll saver, the alerts, the caller's phone-book record,
// the operation mode, a fax call, a full disk and a client's veto, over the virtual line with the
// real waiting state and voice menu; and the choice of the ring sound and the greeting.
#include "calls/CStateSoft.h"
#include "calls/CStateWaitingForCall.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/media/QRVLine.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/CallIds.h"
#include "store/CMailboxIndex.h"
#include "store/CMailboxIndexEntry.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "tests/calls/CallFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

using namespace std::chrono_literals;

// Sent as the media of every ring in the fax case; the other cases send 0.
constexpr DWORD kFaxMedia = 0x20;

// Person-record flags a case sets.
enum PersonFlag : unsigned
{
    // With this value the test leaves the panel's person untouched instead of setting a record
    // with cleared flags.
    kNoPerson = 0,
    // The two flags below are separate bits, because the test picks each out with a mask and
    // writes it to its own field of the record.
    kNoAutoAnswer = 1,
    kGreetingOnly = 2,
};

// One row of the table below. The rows fill the fields by position, so a field added or moved here
// has to be added or moved in every row too.
struct AnswerCase
{
    // Becomes the suffix of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    // In the rows, 1 ends in menu 1002 and 2 in menu 2000, while 3 leaves the call ringing.
    int operationMode;
    // As the rows show with a call answered at the fourth ring: 1 sounds the first ring only, 2
    // every ring up to the answer (four), 3 just once, when the call is answered.
    int ringSoundWhen; // "PAFWhen"
    bool unreadMail;
    unsigned person;
    DWORD media;
    bool diskFull;
    // Handed to the scripted servers; 0 lets the call be answered, and the one veto row uses 2.
    int vetoCode;
    // An upper limit: the test stops ringing once the line is off hook, so a row with 6 rings
    // answered at the fourth sends four.
    int rings;          // rings sent
    int answeredAt;     // 0: never answered
    int expectedState;  // the call state, or the voice-menu id, after the answer
    int ringSounds;     // rings the panel sounded
    bool reportedError; // the auto-answer failure, once
};

// Runs each row against a fresh application, handler and virtual line. A test writes its settings
// first, then starts the handler and only then opens the line, so that the first ring already
// meets the finished set-up.
class AnsweringTest : public CallHandlerTest, public ::testing::WithParamInterface<AnswerCase>
{
protected:
    void SetUp() override
    {
        // The base comes first: it makes the data directory's application and the mailbox that the
        // steps below rely on.
        CallHandlerTest::SetUp();
        // The greetings start-up copies into the data directory.
        for (const char* file : {"Answering Machine Greeting.wav", "Default System Greeting.wav"})
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(KX_PROMPT_DIR "/") + file,
                            QString::fromStdString(kxhelpGetDefaultDirectory() + "/" + file)));
        // Mailbox 1 is the one the base set-up creates; calls need a default mailbox that exists.
        ASSERT_TRUE(kxhelpSetConfigInt("", "DefaultMailboxId", 1));
    }

    // Connects the test's far end to the socket of the application's virtual line and waits until
    // it reports ready, so that no ring is sent into a half-open connection. A failed assertion
    // leaves only this method; the calling test runs on.
    void openLine()
    {
        auto line = m_app->GetMediaApp()->GetLineProvider()->virtualLine(kDefaultLineName);
        ASSERT_TRUE(line.ok());
        ASSERT_TRUE(m_far.line.open(line.value()->socketPath()).ok());
        ASSERT_TRUE(kx::test::waitFor([&] { return m_far.ready; }));
    }
    // Sends ring n and waits until the waiting state has seen it.
    bool ring(int n, DWORD media)
    {
        // The panel's log gains one such entry for a ring the waiting state has handled, so the
        // number of entries serves as the acknowledgement.
        const auto seen = [&] {
            return std::count(m_panel.m_log.begin(), m_panel.m_log.end(), "status 116");
        };
        // Counted before the ring goes out. The entries of earlier rings stay in the log, so only
        // a growing count proves that this ring was seen; the mere presence of an entry would let
        // ring 2 pass on ring 1's.
        const auto before = seen();
        m_far.line.sendRing(n, media);
        return kx::test::waitFor([&] { return seen() > before; });
    }
    bool offHook() const { return !m_app->GetKexoraLine()->IsOnHook(); }
    // Gives one number for where the call is: the slot of the current state or, when that is the
    // voice menu, the menu's own id, such as 2000. This lets a row name either kind in its
    // expected state. The result is -1 when no slot is current.
    int currentState() const
    {
        for (WORD slot = 0; slot < CH_STATE_COUNT; ++slot)
            if (m_handler->IsCurrentState(slot))
                return slot == CH_STATE_SOFT
                           ? static_cast<CStateSoft*>(m_handler->GetState(slot))->GetCurrentId()
                           : slot;
        return -1;
    }
};

// Rings until the line is picked up or the row's rings run out, then compares the ring of the
// answer, the place the call reached, the sounds and the reports. In the toll saver row the line
// is still on hook after ring 1 and off hook after ring 2, so the loop ends there with 2, although
// the row allows 6.
TEST_P(AnsweringTest, DecidesWhetherAndHowToAnswer)
{
    const AnswerCase& c = GetParam();
    ASSERT_TRUE(kxhelpSetConfigInt("", "OperationMode", c.operationMode));
    ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "PAFWhen", c.ringSoundWhen));
    // The unread mark on mailbox 1 is what the toll saver goes by: with it the answer comes at the
    // second ring instead of the fourth.
    m_app->GetStoreContext().Host().GetMailboxIndex().FindEntry(1)->m_bUnread = c.unreadMail;
    if (c.person != kNoPerson) {
        ADDR_RECORD person;
        // Both flags are written, as 0 or 1, so the record states each explicitly whichever one
        // the row sets.
        person.SetDword(AddrRecordLayout::kNoAutoAnswer, (c.person & kNoAutoAnswer) ? 1 : 0);
        person.SetDword(AddrRecordLayout::kGreetingAndHangup, (c.person & kGreetingOnly) ? 1 : 0);
        m_panel.m_person = person;
    }
    m_servers.m_nVetoCode = c.vetoCode;
    // Copied so that the lambda below can hold its own value: the handler keeps the state until
    // TearDown, when this function's variables are gone.
    const bool diskFull = c.diskFull;
    // A real waiting state takes the slot, with only its disk check replaced by the row's answer.
    // It has to be in place before Start, which begins the waiting.
    m_handler->InstallState(CH_STATE_WAITING_FOR_CALL, std::make_unique<CStateWaitingForCall>(
                                                           [diskFull] { return diskFull; }));
    ASSERT_TRUE(m_handler->Start());
    openLine();

    int answeredAt = 0;
    for (int n = 1; n <= c.rings && !answeredAt; ++n) {
        ASSERT_TRUE(ring(n, c.media)) << "ring " << n;
        // Read once per ring, after the waiting state has seen it, so the number kept is that of
        // the ring that led to the answer.
        if (offHook())
            answeredAt = n;
    }
    EXPECT_EQ(answeredAt, c.answeredAt);
    // An unanswered call must leave the handler idle; the expected state of such a row is a mere
    // filler 0 and is not compared.
    if (c.answeredAt)
        EXPECT_EQ(currentState(), c.expectedState);
    else
        EXPECT_TRUE(m_handler->IsIdle());
    EXPECT_EQ(std::count(m_panel.m_log.begin(), m_panel.m_log.end(), "ring"), c.ringSounds);
    // The count is compared rather than the presence, so a veto repeated at each of the row's
    // later rings would fail the test.
    const auto errors = std::count(m_panel.m_log.begin(), m_panel.m_log.end(),
                                   "error The call could not be answered automatically.");
    EXPECT_EQ(errors, c.reportedError ? 1 : 0);
    // Unanswered for the full disk: each ring from the answer count (the fourth) on says so on
    // the status line; the report comes once.
    const auto diskFullRings = std::count(m_panel.m_log.begin(), m_panel.m_log.end(),
                                          "status " + std::to_string(IDS_STATUS_DISK_FULL));
    // Matched by its beginning only, which leaves the rest of the sentence free to change.
    const auto diskFullReports = std::count_if(
        m_host->m_errors.begin(), m_host->m_errors.end(), [](const std::string& text) {
            return text.starts_with("A call rang unanswered: the disk");
        });
    // With 6 rings the fourth, fifth and sixth give the notice, hence 6 - 3 = 3.
    EXPECT_EQ(diskFullRings, c.diskFull ? c.rings - 3 : 0);
    EXPECT_EQ(diskFullReports, c.diskFull ? 1 : 0);
}

// Defaults: 4 answer rings, 2 with the toll saver, the ring sound on every ring.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnsweringTest,
    ::testing::Values(AnswerCase{"AnsweringMachineAtTheFourthRing", 2, 2, false, kNoPerson, 0,
                                 false, 0, 6, 4, 2000, 4, false},
                      AnswerCase{"TollSaverAnswersAtTheSecondWithUnreadMail", 2, 2, true, kNoPerson,
                                 0, false, 0, 6, 2, 2000, 2, false},
                      AnswerCase{"VoiceMailGoesToTheSingleMailboxGreeting", 1, 2, false, kNoPerson,
                                 0, false, 0, 6, 4, 1002, 4, false},
                      AnswerCase{"NoAutoAnswerLeavesItRinging", 3, 2, false, kNoPerson, 0, false, 0,
                                 6, 0, 0, 6, false},
                      AnswerCase{"RingSoundOnTheFirstRingOnly", 2, 1, false, kNoPerson, 0, false, 0,
                                 6, 4, 2000, 1, false},
                      AnswerCase{"RingSoundOnlyWhenAnswered", 2, 3, false, kNoPerson, 0, false, 0,
                                 6, 4, 2000, 1, false},
                      AnswerCase{"CallerNeverAnsweredAutomatically", 2, 2, false, kNoAutoAnswer, 0,
                                 false, 0, 6, 0, 0, 6, false},
                      AnswerCase{"CallerGetsTheGreetingAndHangUpInVoiceMail", 1, 2, false,
                                 kGreetingOnly, 0, false, 0, 6, 4, 2100, 4, false},
                      AnswerCase{"FaxCallGoesToFaxReception", 1, 2, false, kNoPerson, kFaxMedia,
                                 false, 0, 6, 4, CH_STATE_RECEIVE_FAX, 4, false},
                      AnswerCase{"FullDiskLeavesItRingingAndSaysWhy", 2, 2, false, kNoPerson, 0,
                                 true, 0, 6, 0, 0, 6, false},
                      AnswerCase{"ClientVetoIsReportedOnceAndItRingsOn", 2, 2, false, kNoPerson, 0,
                                 false, 2, 7, 0, 0, 7, true}),
    [](const auto& param) { return std::string(param.param.name); });

// Asks the handler directly which file it would play, with no call and without starting it. The
// person is set on the panel, the rest comes from the configuration.
class GreetingChoiceTest : public CallHandlerTest
{
protected:
    // The four bytes are no playable sound, which is enough here: the choice depends on the file
    // being there, and nothing is played.
    std::string makeFile(const char* name)
    {
        const std::string path = dataPath(name);
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        return path;
    }
    void setPerson(std::size_t flag, std::size_t pathOffset, const std::string& path)
    {
        // Starts from a new record each time, so a flag or path set by an earlier call does not
        // linger.
        ADDR_RECORD person;
        person.SetDword(flag, 1);
        SetRecordText(person, pathOffset, AddrRecordLayout::kPathWidth, path);
        m_panel.m_person = person;
    }
};

TEST_F(GreetingChoiceTest, RingSoundFollowsTheCallersRecordElseTheLine)
{
    const std::string standard = kxhelpGetDefaultDirectory() + "/ModRing.wav";
    EXPECT_EQ(m_handler->GetRingFilename(), standard);
    // The silent flag gives an empty name rather than the standard ring.
    ADDR_RECORD silent;
    silent.SetDword(AddrRecordLayout::kSilentRing, 1);
    m_panel.m_person = silent;
    EXPECT_EQ(m_handler->GetRingFilename(), "");

    const std::string own = makeFile("own ring.wav");
    setPerson(AddrRecordLayout::kUsePersonalRing, AddrRecordLayout::kPersonalRing, own);
    EXPECT_EQ(m_handler->GetRingFilename(), own);

    setPerson(AddrRecordLayout::kUsePersonalRing, AddrRecordLayout::kPersonalRing,
              dataPath("gone.wav"));
    // The line now names a file that exists, so the result shows that a missing personal ring
    // falls back to the line's setting and not straight to the standard ring.
    ASSERT_TRUE(kxhelpSetConfigLineString("", 1, "RingFilename", own));
    EXPECT_EQ(m_handler->GetRingFilename(), own);
    EXPECT_TRUE(m_panel.has("error The ring sound gone.wav chosen for Shown Caller was not found; "
                            "the usual ring sounds instead."));
}

TEST_F(GreetingChoiceTest, GreetingFollowsTheCallerTheModeAndTheLine)
{
    const std::string system = kxhelpGetDefaultDirectory() + "/Default System Greeting.wav";
    ASSERT_TRUE(kxhelpSetConfigInt("", "OperationMode", 1));
    EXPECT_EQ(m_handler->GetGreetingFilename(), system);

    // The answering machine's greeting, written under the name the recording uses, is found
    // under the name answering reads: the registry folds the case.
    ASSERT_TRUE(kxhelpSetConfigInt("", "OperationMode", 2));
    EXPECT_EQ(m_handler->GetGreetingFilename(), system); // its file does not exist
    const std::string tam = makeFile("tam.wav");
    ASSERT_TRUE(kxhelpSetConfigString("", "TAMGreeting", tam));
    EXPECT_EQ(kxhelpGetConfigString("", "TamGreeting", ""), tam);
    EXPECT_EQ(m_handler->GetGreetingFilename(), tam);

    // With the mode still 2 and its greeting still set, the personal greeting wins over both.
    const std::string personal = makeFile("for ada.wav");
    setPerson(AddrRecordLayout::kUsePersonalGreeting, AddrRecordLayout::kPersonalGreeting,
              personal);
    EXPECT_EQ(m_handler->GetGreetingFilename(), personal);
    setPerson(AddrRecordLayout::kUsePersonalGreeting, AddrRecordLayout::kPersonalGreeting,
              dataPath("missing.wav"));
    // The fallback is the mode's greeting, not the system's, because the setting made above still
    // holds.
    EXPECT_EQ(m_handler->GetGreetingFilename(), tam);
    EXPECT_TRUE(m_panel.has("error The greeting missing.wav chosen for Shown Caller was not "
                            "found; the usual greeting plays instead."));
}

// Reads the ids from the header's source text at run time, so a newly defined string is checked
// without touching this test.
TEST_F(GreetingChoiceTest, EveryStringTheCallHandlingAsksForIsInTheShippedModule)
{
    QFile header(QStringLiteral(KX_SOURCE_DIR "/resources/module/CallIds.h"));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    // The multiline option lets the caret match at each line's start; without it only the first
    // line could match. Only plain decimal ids are picked up.
    const QRegularExpression define(QStringLiteral("^#define (IDS_\\w+) (\\d+)"),
                                    QRegularExpression::MultilineOption);
    const CResourceModule& module = CResourceModuleStack::Process().Current();
    int count = 0;
    for (auto it = define.globalMatch(QString::fromUtf8(header.readAll())); it.hasNext();) {
        const auto match = it.next();
        // The word-order markers exist only in the modules of languages that speak that order.
        if (match.captured(1).startsWith(QLatin1String("IDS_ORDER_")))
            continue;
        ++count;
        // Does not stop at the first gap, so one run names all the missing strings.
        EXPECT_TRUE(module.HasString(match.captured(2).toUInt()))
            << match.captured(1).toStdString();
    }
    // Keeps the test from passing on nothing, should the header's layout change so that the
    // pattern no longer matches.
    EXPECT_GT(count, 20);
}

} // namespace
