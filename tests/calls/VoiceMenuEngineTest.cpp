// The voice-menu engine on small hand-built records, over the real call handler and line:
// priorities and condition flags, error responses, invalid keys, the digit captures; and the
// lookup order and the checks of the tables.
#include "calls/CStateSoft.h"
#include "calls/PromptIds.h"
#include "calls/SoftRecordBuilder.h"
#include "platform/kxhelp/kxhelp.h"
#include "store/CMailboxData.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "tests/calls/CallFixture.h"

namespace {

using namespace softmenu;
using E = SoftEvent;
using Ids = std::vector<int>;

// The menu, noting every record it enters.
class TracingSoft : public CStateSoft
{
public:
    // The list is held by reference, so it must stay alive for as long as the handler can call
    // Begin; the fixture passes its own member.
    TracingSoft(CSettings& settings, const SoftTables& tables, Ids& entered)
        : CStateSoft(settings, tables), m_entered(entered)
    {
    }
    // The base class runs first, so GetCurrentId() is read once the record has begun. A record
    // that begins again is noted a second time, which is why some cases below expect {5000, 5000}
    // instead of {5000}.
    int Begin(CCallHandler& handler) override
    {
        const int result = CStateSoft::Begin(handler);
        m_entered.push_back(GetCurrentId());
        return result;
    }

private:
    Ids& m_entered;
};

// Turns a key into the code that the DTMF message carries. 1 to 9 stand for themselves: '7' - '0'
// gives 7. 0 needs its own case, because the subtraction would give 0 where the handler is sent
// 10. A character that is no phone key is not caught and would go out as a meaningless code.
WPARAM DigitCode(char key)
{
    switch (key) {
    case '0':
        return 10;
    case '*':
        return 11;
    case '#':
        return 12;
    default:
        return static_cast<WPARAM>(key - '0');
    }
}

// Records every test can switch to: they answer nothing.
SoftTable Targets()
{
    SoftTable table;
    // Their empty response lists mean that a menu which arrives here switches no further, so the
    // target stays the last id in m_entered. A test that goes to a new id needs that id in this
    // list, or the table check in enter() reports a go to nowhere.
    for (int id : {5001, 5002, 5003, 5008, 5009})
        table.push_back(Record(id, SOFT_KEYS_IGNORE, {}));
    return table;
}

class VoiceMenuEngineTest : public CallHandlerTest
{
protected:
    void SetUp() override
    {
        CallHandlerTest::SetUp();
        addMailbox(2, "Alan");
        // SF_SINGLE_MAILBOX starts out clear for each test here. The invalid-key cases rely on
        // this to make their only slot's condition fail; ConditionTest sets its own value
        // afterwards.
        ASSERT_TRUE(kxhelpSetConfigInt("", "SingleMailbox", 0));
        // With this length a mailbox-number capture ends by itself at the third digit: "12" is
        // still open, "123" is complete.
        ASSERT_TRUE(m_app->GetStoreContext().Host().GetMailboxData().SetMailboxNumberLength(3));
    }

    // Runs the menu over the record (and the targets), on a connected call.
    void enter(SOFT_STATE_RECORD record)
    {
        // The tables are a member and not a local, because the menu is given them by reference and
        // goes on working after this function returns, when press() sends it keys. The record
        // under test stands in the first table and the targets in the second.
        m_tables = {SoftTable{std::move(record)}, Targets(), {}};
        // A record with a mistake in it stops here with the check's verdict, before it can show up
        // as puzzling menu behaviour.
        ASSERT_TRUE(CSoftStateTables::Check(m_tables).empty());
        auto menu = std::make_unique<TracingSoft>(m_app->GetSettings(), m_tables, m_entered);
        // The plain pointer has to be taken before the move, which leaves the local unique_ptr
        // null. The handler owns the menu from then on, and m_menu only looks at it.
        m_menu = menu.get();
        m_handler->InstallMenuState(std::move(menu));
        ASSERT_TRUE(m_handler->Start());
        connectCall();
        // The two calls together bring the connected call into record 5000, so each expected list
        // of entered ids starts with 5000.
        m_handler->SwitchStates(5000);
        m_handler->PerformStateTransition();
    }
    void press(const std::string& keys)
    {
        // The keys go out one message at a time, so a key can end a capture or switch records
        // before the next one is sent.
        for (char key : keys)
            m_handler->SendMessage(MSGID_QRV_DTMF, DigitCode(key));
    }

    SoftTables m_tables;
    // Record ids in the order they were entered, repeats included.
    Ids m_entered;
    TracingSoft* m_menu = nullptr;
};

// --- Priorities and conditions --------------------------------------------------------------

struct ConditionCase
{
    // Becomes the suffix of the test's name, so it has to be unique within its suite and made of
    // letters and digits, as GoogleTest demands. The same holds for the name field of the other
    // case types.
    const char* name;
    int single;
    Ids entered;
    bool capturing;
};

class ConditionTest : public VoiceMenuEngineTest,
                      public ::testing::WithParamInterface<ConditionCase>
{
};

// Both slots answer key 1 at priority 1, so only their order and conditions decide. With the flag
// set, the go to comes first and its condition holds: the menu enters 5001 and the capture does
// not start. With the flag clear, the go to is passed over and the capture runs, leaving the menu
// in 5000.
TEST_P(ConditionTest, TheFirstSlotOfALevelWhoseConditionsHoldRunsAlone)
{
    const ConditionCase& c = GetParam();
    // Replaces the 0 from SetUp, and does so before enter(), so the record never runs under the
    // old value.
    ASSERT_TRUE(kxhelpSetConfigInt("", "SingleMailbox", c.single));
    enter(Record(
        5000, SOFT_KEYS_IGNORE,
        {{E::Digit1, {GoTo(5001).If(SF_SINGLE_MAILBOX).At(1), Capture(CAPTURE_NUMBER).At(1)}}}));
    press("1");
    EXPECT_EQ(m_entered, c.entered);
    EXPECT_EQ(m_menu->IsCapturing(), c.capturing);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConditionTest,
                         ::testing::Values(ConditionCase{"FlagSet", 1, {5000, 5001}, false},
                                           ConditionCase{"FlagClear", 0, {5000}, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// --- Error responses --------------------------------------------------------------------------

struct ErrorCase
{
    const char* name;
    BYTE response;
    // Read only by the two switching responses; the other cases pass kSoftNoTarget.
    std::int32_t target;
    Ids entered;
    bool lowerLevelRan; // the capture of priority 2
    bool hungUp;
};

class ErrorResponseTest : public VoiceMenuEngineTest,
                          public ::testing::WithParamInterface<ErrorCase>
{
};

// Selecting by the entry fails because no digits were captured before. Prompt 182 is the failure
// prompt, and the slot's error response then decides whether the capture one level down still gets
// its turn. Of the responses tried, only ERR_IGNORE lets it run; ERR_NONE and ERR_END_RESPONSE
// both stop in 5000 without a further step.
TEST_P(ErrorResponseTest, AFailedActionPlaysItsFailurePromptAndAppliesItsErrorResponse)
{
    const ErrorCase& c = GetParam();
    // The mailbox-number entry is empty: it selects no mailbox.
    enter(Record(
        5000, SOFT_KEYS_IGNORE,
        {{E::Digit1,
          {Mailbox(MBXCMD_SELECT, MBXSEL_ENTRY).Prompts(0, 182).OnError(c.response, c.target),
           Capture(CAPTURE_NUMBER)}}}));
    press("1");
    EXPECT_EQ(m_entered, c.entered);
    // The menu is asked even after a hangup, so this relies on the handler keeping the menu object
    // once the call is over.
    EXPECT_EQ(m_menu->IsCapturing(), c.lowerLevelRan && !c.hungUp);
    EXPECT_EQ(m_handler->IsIdle(), c.hungUp);
    // Exactly once under each response. ERR_BEGIN_AGAIN enters the record a second time, but key 1
    // is not pressed again, so the action does not fail twice.
    EXPECT_EQ(CountPrompt(m_far.heard, 182), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorResponseTest,
    ::testing::Values(
        ErrorCase{"Ignore", ERR_IGNORE, kSoftNoTarget, {5000}, true, false},
        ErrorCase{"None", ERR_NONE, kSoftNoTarget, {5000}, false, false},
        ErrorCase{"EndResponse", ERR_END_RESPONSE, kSoftNoTarget, {5000}, false, false},
        ErrorCase{"BeginAgain", ERR_BEGIN_AGAIN, kSoftNoTarget, {5000, 5000}, false, false},
        // The targets stand in slots 0 and 1, which are not active themselves.
        ErrorCase{"ForceSwitch", ERR_FORCE_SWITCH, 5001, {5000, 5001}, false, false},
        ErrorCase{"ErrorSwitch", ERR_ERROR_SWITCH, 5003, {5000, 5003}, false, false},
        ErrorCase{"Hangup", ERR_HANGUP, kSoftNoTarget, {5000}, false, true}),
    [](const auto& param) { return std::string(param.param.name); });

// --- Invalid keys -----------------------------------------------------------------------------

struct KeyCase
{
    const char* name;
    WORD mode;
    // A string because press() takes one; each case sends a single key.
    const char* key;
    Ids entered;
    int invalidPrompts;
};

class InvalidKeyTest : public VoiceMenuEngineTest, public ::testing::WithParamInterface<KeyCase>
{
};

// A key whose slots all fail their conditions is treated like a key with no slots at all: key 1
// and keys 7 and 8 give the same results. In reprompt mode the caller hears the invalid-key prompt
// once and the record begins again, hence {5000, 5000}; in ignore mode nothing is heard and
// nothing is entered.
TEST_P(InvalidKeyTest, AKeyWithoutAResponseFollowsTheRecordsMode)
{
    const KeyCase& c = GetParam();
    // Key 1 has a response, but its only slot's condition does not hold.
    enter(Record(5000, c.mode, {{E::Digit1, {GoTo(5001).If(SF_SINGLE_MAILBOX)}}}));
    press(c.key);
    EXPECT_EQ(m_entered, c.entered);
    EXPECT_EQ(CountPrompt(m_far.heard, kPromptInvalidKey), c.invalidPrompts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidKeyTest,
    ::testing::Values(KeyCase{"RepromptNoSlotRan", SOFT_KEYS_REPROMPT, "1", {5000, 5000}, 1},
                      KeyCase{"RepromptKeyFiveToNine", SOFT_KEYS_REPROMPT, "7", {5000, 5000}, 1},
                      KeyCase{"IgnoredNoSlotRan", SOFT_KEYS_IGNORE, "1", {5000}, 0},
                      KeyCase{"IgnoredKeyFiveToNine", SOFT_KEYS_IGNORE, "8", {5000}, 0}),
    [](const auto& param) { return std::string(param.param.name); });

// --- Digit captures ---------------------------------------------------------------------------

struct CaptureCase
{
    const char* name;
    WORD mode;
    const char* keys;
    Ids entered;
    // True also for "1#": the Pound response moves the menu to 5008, yet the capture stays open.
    bool stillCapturing;
    // The digits as stored, which can differ from the keys pressed: "1*" gives "0", and "5*60#"
    // gives "5,60" because the star becomes a comma and the closing # is dropped.
    std::string entry;
};

class CaptureTest : public VoiceMenuEngineTest, public ::testing::WithParamInterface<CaptureCase>
{
};

// The DtmfString response goes to 5009, so 5009 among the entered ids shows that the capture ended
// by its own rule. The same key means different things by mode: a star picks mailbox 0 in a
// mailbox number, is an ordinary character in a code ("*17") and a pause in a number. A code has
// no fixed length, so "1279" waits for its #.
TEST_P(CaptureTest, TheCaptureEndsAsItsModeSaysAndFillsItsEntry)
{
    const CaptureCase& c = GetParam();
    // The mailbox-number capture's # runs the Pound response; the other modes end with #
    // although the record has no Pound response.
    if (c.mode == CAPTURE_MAILBOX)
        enter(Record(5000, SOFT_KEYS_IGNORE,
                     {{E::Begin, {Capture(c.mode)}},
                      {E::Pound, {GoTo(5008)}},
                      {E::DtmfString, {GoTo(5009)}}}));
    else
        enter(Record(5000, SOFT_KEYS_IGNORE,
                     {{E::Begin, {Capture(c.mode)}}, {E::DtmfString, {GoTo(5009)}}}));
    press(c.keys);
    EXPECT_EQ(m_entered, c.entered);
    EXPECT_EQ(m_menu->IsCapturing(), c.stillCapturing);
    // Each mode fills an entry of its own. A mode added to the cases needs a branch here, or it is
    // compared with the number entry.
    const std::string& entry = c.mode == CAPTURE_MAILBOX ? m_menu->GetMailboxEntry()
                               : c.mode == CAPTURE_CODE  ? m_menu->GetCodeEntry()
                                                         : m_menu->GetNumberEntry();
    EXPECT_EQ(entry, c.entry);
}

// The mailbox number has three digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureTest,
    ::testing::Values(
        CaptureCase{"MailboxShortOfItsLength", CAPTURE_MAILBOX, "12", {5000}, true, "12"},
        CaptureCase{"MailboxEndsAtItsLength", CAPTURE_MAILBOX, "123", {5000, 5009}, false, "123"},
        CaptureCase{
            "MailboxStarIsTheSystemMailbox", CAPTURE_MAILBOX, "1*", {5000, 5009}, false, "0"},
        CaptureCase{
            "MailboxPoundRunsThePoundResponse", CAPTURE_MAILBOX, "1#", {5000, 5008}, true, "1#"},
        CaptureCase{"CodeEndsWithPound", CAPTURE_CODE, "*17#", {5000, 5009}, false, "*17"},
        CaptureCase{"CodeTakesKeysFiveToNine", CAPTURE_CODE, "1279", {5000}, true, "1279"},
        CaptureCase{
            "NumberStoresStarAsAPause", CAPTURE_NUMBER, "5*60#", {5000, 5009}, false, "5,60"}),
    [](const auto& param) { return std::string(param.param.name); });

// --- The tables -------------------------------------------------------------------------------

TEST(VoiceMenuTables, TheTablesAreSearchedInOrderAndTheFirstRecordWins)
{
    SoftTables tables{
        SoftTable{Record(5000, SOFT_KEYS_IGNORE, {})},
        SoftTable{Record(5000, SOFT_KEYS_REPROMPT, {}), Record(5100, SOFT_KEYS_IGNORE, {})},
        SoftTable{Record(5200, SOFT_KEYS_IGNORE, {})}};
    // Addresses are compared, not ids, since two records carry the id 5000 and only the address
    // tells which of them was found.
    EXPECT_EQ(CSoftStateTables::Find(tables, 5000), &tables[0][0]);
    EXPECT_EQ(CSoftStateTables::Find(tables, 5100), &tables[1][1]);
    EXPECT_EQ(CSoftStateTables::Find(tables, 5200), &tables[2][0]);
    EXPECT_EQ(CSoftStateTables::Find(tables, 5300), nullptr);
    const std::vector<std::string> problems = CSoftStateTables::Check(tables);
    // The second record 5000 is the only problem: it can never be reached behind the first. This
    // is an ASSERT because the next lines read problems[0].
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("record 5000"), std::string::npos);
    EXPECT_NE(problems[0].find("hides it"), std::string::npos);
}

TEST(VoiceMenuTables, TheSystemsTablesHoldEveryRecordAndPassTheirCheck)
{
    const SoftTables& tables = CSoftStateTables::Standard();
    EXPECT_TRUE(CSoftStateTables::Check(tables).empty());
    auto ids = [](const SoftTable& table) {
        Ids out;
        for (const SOFT_STATE_RECORD& record : table)
            out.push_back(record.nId);
        return out;
    };
    // The comparison covers order as well as content, so adding, removing or moving a record means
    // changing these lists. The parentheses keep the commas of the braced list from splitting the
    // macro's arguments.
    EXPECT_EQ(ids(tables[0]), (Ids{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010,
                                   1011, 1012, 1013, 1038, 2100}));
    EXPECT_EQ(ids(tables[1]),
              (Ids{1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024,
                   1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1036, 1037}));
    EXPECT_EQ(ids(tables[2]), (Ids{2000, 2001}));
    // Every record answers a fax tone with fax reception.
    for (const SoftTable& table : tables)
        for (const SOFT_STATE_RECORD& record : table)
            EXPECT_EQ(record.Response(E::CNG).receiveFax.byPriority, 1) << record.nId;
}

// Each record breaks a single rule and is otherwise valid, so the check must return exactly one
// problem, and its text must contain the given words.
TEST(VoiceMenuTables, TheCheckNamesWhatIsWrongWithARecord)
{
    SOFT_STATE_RECORD noTarget = Record(5000, SOFT_KEYS_IGNORE, {{E::Begin, {Say(30)}}});
    // A failed prompt that switches to the error target, left at -1.
    noTarget.Response(E::Begin).prompt.byErrorResponse = ERR_ERROR_SWITCH;
    SOFT_STATE_RECORD badPriority = Record(5000, SOFT_KEYS_IGNORE, {{E::Pound, {GoTo(5001)}}});
    // Written straight into the slot, over the priority the builder gave it.
    badPriority.Response(E::Pound).goTo.byPriority = 10;
    SOFT_STATE_RECORD badCapture = Record(5000, SOFT_KEYS_IGNORE, {{E::Begin, {Capture(7)}}});
    SOFT_STATE_RECORD badKeys = Record(5000, 3, {});
    SOFT_STATE_RECORD lowId = Record(999, SOFT_KEYS_IGNORE, {});
    SOFT_STATE_RECORD goNowhere = Record(5000, SOFT_KEYS_IGNORE, {{E::Digit1, {GoTo(7)}}});
    const std::vector<std::pair<SOFT_STATE_RECORD, const char*>> cases = {
        {noTarget, "the error switch's target -1 is neither a call state nor a record"},
        {badPriority, "slot 0 has priority 10"},
        {badCapture, "unknown capture mode 7"},
        {badKeys, "unknown invalid-key mode 3"},
        {lowId, "its id is below 1000"},
        {goNowhere, "go to 7 is neither a call state nor a record"},
    };
    for (const auto& [record, expected] : cases) {
        SCOPED_TRACE(expected);
        // Targets() supplies record 5001; without it the record with the bad priority would also
        // be reported for its go to, and the count of one would fail.
        SoftTables tables{SoftTable{record}, Targets(), {}};
        const std::vector<std::string> problems = CSoftStateTables::Check(tables);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(expected), std::string::npos) << problems[0];
    }
}

} // namespace
