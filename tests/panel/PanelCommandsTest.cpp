/*
 * Checks the panel's commands from the routing table up to the calls they lead to. The plain tests
 * query CPanelCommandTable and the dial-string formatting directly; the fixture tests send clicks
 * and commands to a panel and compare the fake call handler's log, the display, the message boxes
 * shown and the stored redial address. The fake does not move its own state, so each test sets
 * state and recentRing before a key press to choose the branch. Modal dialogs are driven by zero
 * timers set up before the click that opens them.
 */
#include "PanelCommandsFixture.h"
#include "panel/CControlBitmapTable.h"
#include "panel/CPanelCallKeys.h"
#include "panel/CPanelCommandTable.h"
#include "panel/CPanelDialer.h"
#include "panel/CPanelDialogs.h"
#include "panel/CPanelDisplay.h"
#include "panel/CPanelStandardDialogs.h"
#include "platform/kxhelp/CKxHelpSettings.h"
#include "platform/tapi/CTapiLocation.h"
#include "platform/win/ui/CDialogControls.h"
#include "resources/module/DialogIds.h"
#include "resources/module/OptionsIds.h"
#include "resources/module/PanelCommandIds.h"
#include "resources/module/PanelWindowIds.h"
#include "store/CMsgAddress.h"
#include "tests/support/CManualTimerClock.h"
#include "tests/support/WaitFor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kx::test;
using enum PanelCommand;

TEST(PanelCommandTable, EveryWayInReachesItsCommand)
{
    struct Case
    {
        PanelEntry entry;
        // Stays 0 for Command, Update and Message entries; only Notify tells several codes apart
        // for one id.
        int code;
        UINT id;
        // Empty means that the table must have no row for this way in.
        std::optional<PanelCommand> command;
    };
    // Many cases sit on the edges of id ranges: 3023 is still a speed dial and 3024 is nothing,
    // 10999 opens a mailbox and 11000 switches to one, 45099 is a mailbox command and 45100 is
    // not.
    const Case cases[] = {
        {PanelEntry::Notify, kNotifyClick, 5011, HandsFree},
        {PanelEntry::Command, 0, 5011, HandsFree},
        {PanelEntry::Notify, kNotifyClick, 5012, Pickup},
        // Pickup has no command half: an accelerator on 5012 does nothing.
        {PanelEntry::Command, 0, 5012, std::nullopt},
        {PanelEntry::Command, 0, 6404, DialKey},
        {PanelEntry::Notify, kNotifyClick, 6408, DialKey},
        {PanelEntry::Command, 0, 6424, Redial},
        {PanelEntry::Notify, kNotifyClick, 22230, SelectPersonEntry},
        {PanelEntry::Command, 0, 5122, AlphabetTab},
        {PanelEntry::Command, 0, 2024, SpeedDial},
        {PanelEntry::Command, 0, 3023, SpeedDial},
        {PanelEntry::Command, 0, 3024, std::nullopt},
        {PanelEntry::Notify, kNotifyClick, 2024, std::nullopt},
        {PanelEntry::Command, 0, 10999, OpenMailbox},
        {PanelEntry::Command, 0, 11000, SwitchMailbox},
        {PanelEntry::Command, 0, 32801, ShowPanel},
        {PanelEntry::Command, 0, 45099, MailboxCommand},
        {PanelEntry::Command, 0, 45100, std::nullopt},
        {PanelEntry::Update, 0, 45202, MessageCommand},
        {PanelEntry::Command, 0, 45999, ComponentCommand},
        {PanelEntry::Update, 0, 45500, ComponentCommand},
        {PanelEntry::Command, 0, 45400, std::nullopt},
        // Sliders only at the end of tracking, the rocker by its halves.
        {PanelEntry::Notify, kNotifySecondHalf, 5074, SpeakerSlider},
        {PanelEntry::Notify, kNotifyClick, 5074, std::nullopt},
        {PanelEntry::Notify, kNotifySecondHalf, 5063, ListSlider},
        {PanelEntry::Notify, kNotifyFirstHalf, 5047, ListUp},
        {PanelEntry::Notify, kNotifySecondHalf, 5047, ListDown},
        {PanelEntry::Notify, kNotifyRightUp, 5036, MailboxNameMenu},
        {PanelEntry::Notify, kNotifyClick, 5036, std::nullopt},
        {PanelEntry::Notify, kNotifyRightClick, 5046, ListContextMenu},
        {PanelEntry::Notify, kNotifyClick, 5071, CloseKey},
        {PanelEntry::Command, 0, 5071, std::nullopt},
        {PanelEntry::Notify, kNotifyClick, 6426, ListDown},
        {PanelEntry::Command, 0, 6413, PreviousMailbox},
        {PanelEntry::Command, 0, 5128, Nothing},
        {PanelEntry::Message, 0, WM_USER + 205, TrayNotify},
        {PanelEntry::Message, 0, WM_USER + 450, ListSelChange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const PanelCommandRow* row = CPanelCommandTable::Find(c.entry, c.code, c.id);
        // Stops here on a mismatch, so the optional below is read only when it holds a command.
        ASSERT_EQ(row != nullptr, c.command.has_value());
        if (row) {
            EXPECT_EQ(row->command, *c.command);
        }
    }
}

TEST(PanelCommandTable, KeysWithBothHalvesHaveOneRowEach)
{
    for (const PanelCommandRow& row : CPanelCommandTable::Rows()) {
        // The rule concerns plain clicks; right clicks and the halves of sliders and rockers are
        // left out of it.
        if (row.entry != PanelEntry::Notify || row.code != kNotifyClick)
            continue;
        // A row covers an inclusive range of ids, so each id in it is looked up separately.
        for (UINT id = row.first; id <= row.last; ++id) {
            // Pickup, the window keys and the video keys are clicks only.
            const bool clickOnly =
                id == 5012 || (id >= 5070 && id <= 5072) || id == 5081 || id == 5152;
            SCOPED_TRACE(id);
            // Comparing with !clickOnly tests both directions: a missing command half fails, and
            // so does an unexpected one on a click-only key.
            EXPECT_EQ(CPanelCommandTable::Find(PanelEntry::Command, 0, id) != nullptr, !clickOnly);
        }
    }
}

TEST(PanelCommandTable, DialKeysAndTheKeysThatTakeOverFromTheDevice)
{
    // Several ids can carry one digit, as 6403 and 6404 both give '1'. The last entry expects the
    // value 0, meaning no digit, which differs from the character '0' of key 5033.
    const std::pair<UINT, char> digits[] = {
        {5023, '1'}, {6403, '1'}, {6404, '1'}, {5024, '2'}, {6406, '2'}, {5025, '3'}, {5026, '4'},
        {6407, '4'}, {5027, '5'}, {5031, '9'}, {5032, '*'}, {5033, '0'}, {5034, '#'}, {5035, 0}};
    for (const auto& [id, digit] : digits)
        EXPECT_EQ(CPanelCommandTable::DialKeyDigit(id), digit) << id;
    // The first list must take over from the device and the second must not. Pickup, 5012, is in
    // the second, which the next test confirms with a real click.
    for (UINT id : {5010u, 5011u, 5013u, 5004u, 5006u, 5015u, 5017u, 5064u, 5019u, 6423u, 6424u,
                    5023u, 5034u, 6405u, 5040u, 5041u})
        EXPECT_TRUE(CPanelCommandTable::ClearsDeviceRequest(id)) << id;
    for (UINT id : {5012u, 5060u, 5087u, 5021u, 5007u, 5009u, 5039u, 5055u})
        EXPECT_FALSE(CPanelCommandTable::ClearsDeviceRequest(id)) << id;
}

TEST_F(PanelCommandsFixture, ClickHalfClearsTheDeviceRequestAndTheCommandHalfLeavesIt)
{
    FakeOemServer oem;
    m_cmd->SetOemServer(&oem);
    oem.deviceRequest = TRUE;
    Command(5025);
    // The command half still enters the digit; it just leaves the device request alone.
    EXPECT_TRUE(oem.deviceRequest);
    EXPECT_EQ(Text(5002), "3");
    Click(5025);
    EXPECT_FALSE(oem.deviceRequest);
    EXPECT_EQ(Text(5002), "33");
    // Digits collect across both ways in, so the click makes "33", and the OEM server is sent the
    // whole string, not the new digit.
    EXPECT_EQ(oem.dialString, "33");
    // Pickup: the click picks up, the same id as a command does nothing.
    oem.deviceRequest = TRUE;
    Command(5012);
    EXPECT_TRUE(m_calls.log.empty());
    Click(5012);
    // The pickup click reaches the call handler without clearing the request, unlike the digit
    // click above.
    EXPECT_TRUE(oem.deviceRequest);
    EXPECT_EQ(m_calls.log, std::vector<std::string>{"GoPickup 1"});
}

TEST_F(PanelCommandsFixture, CallKeyAnswersARecentRingAndDialsBufferedDigits)
{
    // Within the ring's gap the key answers, though the call handler still waits for a call.
    m_calls.recentRing = TRUE;
    Click(5011);
    EXPECT_EQ(m_calls.log, std::vector<std::string>{"GoHandsFree 1"});
    EXPECT_TRUE(m_cmd->CallKeys().IsHandsFree());
    // Layout 6001 belongs to hands-free and 6000 to the idle panel; a hang-up must bring 6000
    // back.
    EXPECT_EQ(m_panel->GetCurrentLayout(), 6001u);
    // Once a call is answered, further digits go to the line one by one and are no longer
    // collected for dialling.
    EXPECT_TRUE(m_cmd->Dialer().IsSingleDigitDialing());

    m_calls.log.clear();
    // The same key now hangs up. The fake still reports a waiting line until it is told otherwise,
    // so the state is set here.
    m_calls.state = CH_STATE_HANDS_FREE;
    m_calls.recentRing = FALSE;
    Click(5011);
    EXPECT_EQ(m_calls.log, std::vector<std::string>{"GoHandsFree 0"});
    EXPECT_EQ(m_panel->GetCurrentLayout(), 6000u);

    m_calls.log.clear();
    m_calls.state = CH_STATE_WAITING_FOR_CALL;
    for (UINT key : {5027u, 5027u, 5027u})
        Click(key);
    // With no ring and no call, the collected 5 5 5 are dialled as one number, and the buffer is
    // then closed.
    Click(5011);
    EXPECT_EQ(m_calls.log, std::vector<std::string>{"Dial 555"});
    EXPECT_FALSE(m_cmd->Dialer().IsBufferedDialing());
    ASSERT_NE(m_panel->GetRedialAddress(), nullptr);
    EXPECT_EQ(m_panel->GetRedialAddress()->m_strAddress, "555");
    EXPECT_EQ(m_panel->GetRedialAddress()->m_dwKind, 0x80000000u);
}

TEST_F(PanelCommandsFixture, RefusedHandsFreeRestoresTheDisplayAndSaysSoUnlessCancelled)
{
    // Both results are refusals and both must restore the idle display, but one of them counts as
    // a cancellation and stays silent. That is why the check after the loop finds one box, not
    // two.
    for (const int result : {1, 8}) {
        SCOPED_TRACE(result);
        m_calls.result = result;
        m_boxes.Answer({IDOK});
        Click(5011);
        EXPECT_FALSE(m_cmd->CallKeys().IsHandsFree());
        EXPECT_EQ(m_panel->GetCurrentLayout(), 6000u);
        EXPECT_FALSE(m_cmd->Dialer().IsSingleDigitDialing());
    }
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_PANEL_HANDS_FREE_FAILED});
    // During an automatic redial, hands-free for the redial's call fails in the redial's
    // dialog, not in a box (the call key itself ends the redial first).
    m_panel->NotePanelCallPlaced();
    ASSERT_TRUE(m_panel->UpdatePersistentDial(1));
    m_calls.result = 1;
    // Calls SetHandsFree directly, since a click on the key would end the redial before the
    // refusal could be seen.
    m_cmd->CallKeys().SetHandsFree(TRUE);
    // The list is the same as before the redial, so this refusal added no box.
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_PANEL_HANDS_FREE_FAILED});
    m_panel->EndPersistentDial();
}

TEST_F(PanelCommandsFixture, HandsFreeDuringAFaxAsksAndNoLeavesTheFaxRunning)
{
    m_calls.state = CH_STATE_SEND_FAX;
    // With No, nothing may reach the call handler, not even a request to stop the fax.
    m_boxes.Answer({IDNO});
    m_cmd->CallKeys().SetHandsFree(TRUE);
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_PANEL_STOP_FAX});
    EXPECT_FALSE(m_cmd->CallKeys().IsHandsFree());
    EXPECT_TRUE(m_calls.log.empty());

    m_boxes.Answer({IDYES});
    m_cmd->CallKeys().SetHandsFree(TRUE);
    // The order matters: the fax is stopped and its call hung up before hands-free takes the line.
    EXPECT_EQ(m_calls.log, (std::vector<std::string>{"StopFaxing", "GoHangup 0", "GoHandsFree 1"}));
}

TEST_F(PanelCommandsFixture, RecordKeyWarnsUntilConfirmedAndNeedsAConversationFolder)
{
    // Answers the modem warning from its members and counts how often it was asked; the other
    // dialogs decline.
    struct ScriptedDialogs : CPanelDialogs
    {
        std::unique_ptr<CMsgAddress> RunDialDialog(CWnd*) override { return nullptr; }
        BOOL IsDialDialogOpen() const override { return FALSE; }
        int RunModemWarning(CWnd*, BOOL& bDontWarnAgain) override
        {
            ++shown;
            // The reference parameter returns the check box, separately from the button that
            // closed the dialog.
            bDontWarnAgain = tick;
            return answer;
        }
        std::optional<std::string> RunRecordGreeting(CWnd*, const std::string&,
                                                     const std::string&) override
        {
            return std::nullopt;
        }
        int shown = 0;
        int answer = IDCANCEL;
        BOOL tick = FALSE;
    } dialogs;
    m_cmd->SetDialogs(&dialogs);
    m_calls.state = CH_STATE_HANDS_FREE;
    Click(5064);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_TRUE(m_calls.log.empty());
    // Confirmed without the check box: the next press warns again.
    dialogs.answer = IDOK;
    Click(5064);
    Click(5064);
    // One warning was cancelled and two were confirmed without the tick, so the count is 3.
    EXPECT_EQ(dialogs.shown, 3);
    dialogs.tick = TRUE;
    Click(5064);
    Click(5064);
    // The first of these two presses shows the fourth warning and stores the tick; the second
    // shows none.
    EXPECT_EQ(dialogs.shown, 4);
    // The mailbox of the test has no Conversation folder: nothing records, the key goes up.
    EXPECT_TRUE(m_calls.log.empty());
    // The row is checked only if the skin made this key a bitmap table.
    if (auto* key = dynamic_cast<CControlBitmapTable*>(m_panel->GetControl(5064))) {
        EXPECT_EQ(key->GetRow(), 0u);
    }
}

TEST_F(PanelCommandsFixture, RecordKeyShowsTheModemWarningUntilItsBoxIsTicked)
{
    CPanelStandardDialogs dialogs(PanelAppOf(*m_app));
    m_cmd->SetDialogs(&dialogs);
    m_panel->ShowWindow(SW_SHOW);
    m_calls.state = CH_STATE_HANDS_FREE;
    int shown = 0;
    // Answers the warning with OK, the box ticked or not, when it comes up.
    const auto answer = [&](bool bTick) {
        // The timer fires inside the dialog's own event loop while Click is still blocked. bTick
        // is copied because the lambda that sets the timer has returned by then, while shown lives
        // in the test body.
        QTimer::singleShot(0, [&shown, bTick] {
            QWidget* dialog = QApplication::activeModalWidget();
            // With no dialog open the count stays as it is, which the last part of the test relies
            // on.
            if (!dialog)
                return;
            ++shown;
            // The picture is for looking at afterwards; its result is not checked.
            dialog->grab().save(QString::fromUtf8(::testing::TempDir().c_str()) +
                                "panel-modem-warning.png");
            auto* box = qobject_cast<QAbstractButton*>(
                CDialogControls::FindControl(dialog, IDC_MODEM_DONT_WARN));
            auto* ok = qobject_cast<QAbstractButton*>(CDialogControls::FindControl(dialog, IDOK));
            ASSERT_TRUE(box && ok);
            // The box has to be ticked first, because OK closes the dialog.
            if (bTick)
                box->click();
            ok->click();
        });
    };
    answer(false);
    Click(5064);
    answer(true);
    Click(5064);
    EXPECT_EQ(shown, 2);
    // Ticked: no warning again; the timer finds no dialog.
    bool bChecked = false;
    answer(false);
    // Queued behind the answering timer, so once bChecked is true that timer has already looked
    // for a dialog.
    QTimer::singleShot(0, [&] { bChecked = true; });
    Click(5064);
    // Without a dialog, Click runs no modal loop, so the timers get their turn here.
    ASSERT_TRUE(waitFor([&] { return bChecked; }));
    EXPECT_EQ(shown, 2);
}

TEST_F(PanelCommandsFixture, CallKeysAreRefusedDuringAFaxOrAPagerCall)
{
    struct Case
    {
        int state;
        UINT key;
        std::vector<UINT> boxes;
    };
    // Each pair has one expected box. The same key may be refused for different reasons elsewhere;
    // here the state decides between the fax box and the pager box, and 5052 is refused because no
    // fax is coming in.
    const Case cases[] = {
        {CH_STATE_RECEIVE_FAX, 5017, {IDS_PANEL_BUSY_FAXING}},
        {CH_STATE_SEND_PAGER, 5015, {IDS_PANEL_BUSY_PAGING}},
        {CH_STATE_SEND_FAX, 5010, {IDS_PANEL_BUSY_FAXING}},
        {CH_STATE_WAITING_FOR_CALL, 5052, {IDS_PANEL_NO_FAX}},
        {CH_STATE_SEND_FAX, 5019, {IDS_PANEL_BUSY_FAXING}},
        {CH_STATE_SEND_PAGER, 5021, {IDS_PANEL_BUSY_PAGING}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A fresh recorder for each case keeps the boxes of earlier cases out of the comparison.
        CScriptedMessageBoxes boxes;
        m_calls.state = c.state;
        m_calls.log.clear();
        Click(c.key);
        EXPECT_EQ(boxes.ShownIds(), c.boxes);
        // A box alone is not enough: the refused key must not have asked the call handler for
        // anything.
        EXPECT_TRUE(m_calls.log.empty());
    }
}

TEST_F(PanelCommandsFixture, RefusedHoldAndMuteShowTheStateThatHolds)
{
    m_calls.state = CH_STATE_HANDS_FREE;
    // Refusing first shows that the flags follow the handler's answer and not the key press.
    m_calls.result = 1;
    Click(5017);
    EXPECT_FALSE(m_cmd->CallKeys().IsHold());
    Click(5013);
    EXPECT_FALSE(m_cmd->CallKeys().IsMute());
    // The same hold key is pressed again, now accepted, so the flag and the status text may
    // change.
    m_calls.result = 0;
    Click(5017);
    EXPECT_TRUE(m_cmd->CallKeys().IsHold());
    EXPECT_EQ(m_cmd->Display().GetStatusText(), "On hold");
    // Mute means nothing during a fax: neither the call handler nor the key changes.
    m_calls.state = CH_STATE_RECEIVE_FAX;
    m_calls.log.clear();
    // The fake would accept the mute, as its result is 0, so the unchanged flag comes from the fax
    // state alone.
    m_cmd->CallKeys().SetMute(TRUE);
    EXPECT_FALSE(m_cmd->CallKeys().IsMute());
    EXPECT_TRUE(m_calls.log.empty());
}

TEST(PanelDialString, GroupsUsEnglishNumbersAndTranslatesOtherLanguages)
{
    // Digits are grouped from the right as 4, 3, 3 and a leading 1, so five digits become 5-5512
    // and four stay whole. Punctuation is removed first, which makes "(202) 555-1234" a ten-digit
    // number. Thirteen digits or a string with * and # come back unchanged.
    const std::pair<const char*, const char*> us[] = {
        {"12025551234", "1-202-555-1234"},
        {"2025551234", "202-555-1234"},
        {"5551234", "555-1234"},
        {"55512", "5-5512"},
        {"1234", "1234"},
        {"(202) 555-1234", "202-555-1234"},
        {"1234567890123", "1234567890123"},
        {"*67#", "*67#"},
    };
    const CKxHelpSettings settings;
    for (const auto& [text, shown] : us)
        EXPECT_EQ(CPanelDialer::FormatDialString(settings, text, 1033), shown) << text;
    // 1033 is the Windows language id for US English and 1031 the one for German, which goes
    // through the general translation and gets no grouping.
    EXPECT_EQ(CPanelDialer::FormatDialString(settings, "1234", 1031),
              kxhelpTranslateDialString("1234"));
}

TEST_F(PanelCommandsFixture, DigitsInACallAreSentAsTonesAndEndAsTheRedialAddress)
{
    m_calls.state = CH_STATE_HANDS_FREE;
    // Sent before single-digit dialling begins, so it goes out as "T5" with no semicolon and takes
    // no part in the number collected below.
    Click(5027);
    m_cmd->Dialer().BeginSingleDigitDialing();
    Click(5027);
    // T asks for tone dialling, and the trailing semicolon tells TAPI that more digits may follow.
    Click(5033);
    EXPECT_EQ(m_calls.log,
              (std::vector<std::string>{"DialDigits T5", "DialDigits T5;", "DialDigits T0;"}));
    // Shows 50 and not 550, because the first 5 came before the collecting began.
    EXPECT_EQ(Text(5002), "50");
    // Gives the call log an earlier number and name, so the checks below can tell that both were
    // replaced.
    m_app->SetDialedNumber("5550000", "Someone");
    m_cmd->Dialer().EndSingleDigitDialing();
    ASSERT_NE(m_panel->GetRedialAddress(), nullptr);
    EXPECT_EQ(m_panel->GetRedialAddress()->m_strAddress, "50");
    // The call log takes the digits as the call's number, with no name.
    EXPECT_EQ(m_app->GetDialedNumber(), "50");
    EXPECT_EQ(m_app->GetDialedName(), "");

    // After that the redial key dials exactly those digits.
    m_calls.state = CH_STATE_WAITING_FOR_CALL;
    m_calls.log.clear();
    // Redial places a new call with 50, the number stored when single-digit dialling ended.
    Click(5019);
    EXPECT_EQ(m_calls.log, std::vector<std::string>{"Dial 50"});
}

TEST_F(PanelCommandsFixture, DigitsTypedIntoAnAnsweredCallLeaveTheRedialNumber)
{
    CMsgAddress placed;
    placed.m_strAddress = "5550100";
    // Stands for an earlier call placed by the panel; the incoming call must not overwrite it.
    m_panel->SetRedialAddress(placed);
    m_app->SetDialedNumber("5550199", "Caller");
    // The call key answers a ringing line; the digit answers the caller's voice menu.
    m_calls.recentRing = TRUE;
    // The direction is what sets this apart from the previous test, where the typed digits did
    // become the redial number.
    m_calls.direction = CPanelCallControl::kIncoming;
    Click(5011);
    m_calls.state = CH_STATE_HANDS_FREE;
    // Without this mode the digit would not be collected, and the checks below would pass without
    // proving anything.
    ASSERT_TRUE(m_cmd->Dialer().IsSingleDigitDialing());
    Click(5029);
    m_cmd->Dialer().EndSingleDigitDialing();
    EXPECT_EQ(m_panel->GetRedialAddress()->m_strAddress, "5550100");
    // The call log also keeps the caller's number; the typed digit does not replace it.
    EXPECT_EQ(m_app->GetDialedNumber(), "5550199");
    m_calls.log.clear();
    m_calls.state = CH_STATE_WAITING_FOR_CALL;
    // The ring must be over, since a recent ring makes redial refuse.
    m_calls.recentRing = FALSE;
    Click(5019);
    EXPECT_EQ(m_calls.log, std::vector<std::string>{"Dial 5550100"});
}

TEST_F(PanelCommandsFixture, IdleDigitsTimeOutWithoutBeingDialled)
{
    // Time now moves only through Advance, so the limits can be tested to the millisecond.
    CManualTimerClock clock;
    CPanelDialer& dialer = m_cmd->Dialer();
    Click(5025);
    // Exactly 3000 is still within the limit and keeps the digit; 3001 after the second digit
    // clears them both.
    clock.Advance(3000);
    m_cmd->CheckBufferedDialTimeout();
    EXPECT_EQ(Text(5002), "3");
    Click(5025);
    clock.Advance(3001);
    m_cmd->CheckBufferedDialTimeout();
    EXPECT_EQ(Text(5002), "");
    EXPECT_FALSE(dialer.IsBufferedDialing());
    EXPECT_TRUE(m_calls.log.empty());

    // Removing the only digit keeps buffered dialling with nothing shown; the next digit goes on.
    Click(5026);
    // Key 5132 takes back the last digit.
    Click(5132);
    EXPECT_TRUE(dialer.IsBufferedDialing());
    EXPECT_EQ(Text(5002), "");
    Click(5024);
    EXPECT_EQ(dialer.GetBufferedDigits(), "2");

    // Single-digit dialling ends after its own time-out.
    m_calls.state = CH_STATE_HANDS_FREE;
    dialer.BeginSingleDigitDialing();
    Click(5023);
    // 5001 is past this mode's limit, which is separate from the 3000 for buffered digits.
    clock.Advance(5001);
    m_cmd->CheckSingleDigitTimeout();
    EXPECT_FALSE(dialer.IsSingleDigitDialing());
    // Ending by time-out stores the digits for redial just as an explicit end does.
    EXPECT_EQ(m_panel->GetRedialAddress()->m_strAddress, "1");
}

TEST_F(PanelCommandsFixture, ContactAddressDialsIntoACallOrPlacesOne)
{
    CMsgAddress address;
    address.m_strName = "Alice Martin";
    address.m_strAddress = "5551234";
    // The line is already picked up, so the number is sent into the existing call and no new one
    // is placed.
    m_calls.state = CH_STATE_PICKUP;
    m_cmd->Dialer().ContactAddress(address, FALSE, FALSE);
    ASSERT_EQ(m_calls.log.size(), 1u);
    // Compares the beginning only, as what follows depends on how the location writes the number.
    EXPECT_EQ(m_calls.log[0].rfind("DialDigits ", 0), 0u);
    // A number sent into an open call does not become the redial address.
    EXPECT_EQ(m_panel->GetRedialAddress(), nullptr);
    EXPECT_EQ(Text(5003), "Alice Martin");
    // The call log names the call after the address.
    EXPECT_EQ(m_app->GetDialedNumber(), "5551234");
    EXPECT_EQ(m_app->GetDialedName(), "Alice Martin");

    // A call the caller named already keeps its name; one not placed names none.
    m_app->SetDialedNumber("5550188", "Bureau");
    m_calls.state = CH_STATE_WAITING_FOR_CALL;
    m_cmd->Dialer().ContactAddress(address, FALSE, FALSE);
    EXPECT_EQ(m_app->GetDialedNumber(), "5550188");
    EXPECT_EQ(m_app->GetDialedName(), "Bureau");
    m_calls.log.clear();
    // The failed dial clears the log's number and name, but the address is still kept for redial
    // so the user can try again.
    m_calls.dialResult = -1;
    m_cmd->Dialer().ContactAddress(address, FALSE, FALSE);
    EXPECT_EQ(m_calls.log, std::vector<std::string>{"Dial 5551234"});
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_PANEL_DIAL_FAILED});
    ASSERT_NE(m_panel->GetRedialAddress(), nullptr);
    EXPECT_EQ(m_panel->GetRedialAddress()->m_strName, "Alice Martin");
    EXPECT_EQ(m_app->GetDialedNumber(), "");
    EXPECT_EQ(m_app->GetDialedName(), "");
}

TEST_F(PanelCommandsFixture, RedialIsRefusedInOrder)
{
    struct Case
    {
        int state;
        BOOL ring;
        UINT box;
    };
    // Nothing to redial yet: every case refuses; the first test that holds names the reason.
    const Case cases[] = {{CH_STATE_SEND_FAX, TRUE, IDS_PANEL_BUSY_FAXING},
                          {CH_STATE_SEND_PAGER, TRUE, IDS_PANEL_BUSY_PAGING},
                          {CH_STATE_WAITING_FOR_CALL, TRUE, IDS_PANEL_DIAL_DURING_RING},
                          {CH_STATE_WAITING_FOR_CALL, FALSE, IDS_PANEL_NOTHING_TO_REDIAL}};
    for (const Case& c : cases) {
        // A new recorder per case, so the comparison sees one box at most from each refusal.
        CScriptedMessageBoxes boxes;
        m_calls.state = c.state;
        // The fax and pager cases also have a ring, so their boxes show that those tests come
        // before the ring test. Likewise the ring case has nothing to redial and must still name
        // the ring.
        m_calls.recentRing = c.ring;
        m_cmd->Dialer().Redial();
        EXPECT_EQ(boxes.ShownIds(), std::vector<UINT>{c.box});
    }
    EXPECT_TRUE(m_calls.log.empty());
}

TEST_F(PanelCommandsFixture, DialKeyOpensTheDialDialogAndDialsTheNumberChosen)
{
    CPanelStandardDialogs dialogs(PanelAppOf(*m_app));
    m_cmd->SetDialogs(&dialogs);
    m_panel->ShowWindow(SW_SHOW);
    // The dialog dials what the current location makes of the number.
    CTapiLocation location;
    // The location is saved and made current before telephony starts, so the number is translated
    // by known rules.
    location.SetPermanentLocationId(1);
    location.SetCountryCode(1);
    location.SetCityCode("206");
    ASSERT_TRUE(location.Save().ok());
    ASSERT_TRUE(CTapiLocation::SetCurrentLocationId(1).ok());
    ASSERT_TRUE(m_app->StartTelephony());
    // Only sets the timer; the dialog is opened by the click that follows each call.
    const auto chooseNumber = [&](bool bDial) {
        QTimer::singleShot(0, [&, bDial] {
            QWidget* dialog = nullptr;
            // The modal window may be up before its number field can be found, so both are
            // awaited.
            ASSERT_TRUE(waitFor([&] {
                dialog = QApplication::activeModalWidget();
                return dialog && CDialogControls::FindControl(dialog, IDC_DIAL_NUMBER);
            }));
            EXPECT_TRUE(dialogs.IsDialDialogOpen());
            auto* edit =
                qobject_cast<QLineEdit*>(CDialogControls::FindControl(dialog, IDC_DIAL_NUMBER));
            ASSERT_NE(edit, nullptr);
            edit->setText("5550199");
            const QWidget* dial = CDialogControls::FindControl(dialog, IDOK);
            // The OK button has to be enabled only when the test is about to press it; a cancelled
            // round does not check it.
            EXPECT_TRUE(!bDial || (dial && dial->isEnabled()));
            if (auto* button = qobject_cast<QAbstractButton*>(
                    CDialogControls::FindControl(dialog, bDial ? IDOK : IDCANCEL)))
                button->click();
            // Whatever happened, the modal dialog must not stay open.
            if (dialog->isVisible()) {
                // Click does not return while the dialog is open, so after recording the failure
                // the dialog is cancelled to keep the test from hanging.
                ADD_FAILURE() << "the dial dialog stayed open";
                if (auto* cancel = qobject_cast<QAbstractButton*>(
                        CDialogControls::FindControl(dialog, IDCANCEL)))
                    cancel->click();
            }
        });
    };
    chooseNumber(false);
    Click(5021);
    EXPECT_TRUE(m_calls.log.empty());
    EXPECT_FALSE(dialogs.IsDialDialogOpen());
    chooseNumber(true);
    Click(5021);
    ASSERT_EQ(m_calls.log.size(), 1u);
    // Looks for the number anywhere in the line, since the location's rules may add to it.
    EXPECT_NE(m_calls.log[0].find("5550199"), std::string::npos);
    // Digits typed first are dialled without the dialog.
    m_calls.log.clear();
    Click(5025);
    Click(5021);
    // With a digit already collected, the key dials it at once; no timer is set, because no dialog
    // should appear.
    EXPECT_EQ(m_calls.log, std::vector<std::string>{"Dial 3"});
    // This test started telephony itself, and the fixture's TearDown does not stop it.
    m_app->StopTelephony();
}

TEST_F(PanelCommandsFixture, APulseDiallingLocationSendsDigitsAsPulses)
{
    CTapiLocation location;
    location.SetPermanentLocationId(1);
    location.SetCountryCode(1);
    // This option is what turns the prefix sent with the digit from T into P.
    location.SetOptions(1);
    ASSERT_TRUE(location.Save().ok());
    ASSERT_TRUE(CTapiLocation::SetCurrentLocationId(1).ok());
    m_calls.state = CH_STATE_PICKUP;
    Click(5027);
    EXPECT_EQ(m_calls.log, std::vector<std::string>{"DialDigits P5"});

    // Idle, the call key asks for the whole number first and dials it at once.
    m_calls.state = CH_STATE_WAITING_FOR_CALL;
    m_calls.log.clear();
    // Searches all visible top-level windows for the number field, not just the active modal one,
    // and waits until it appears.
    QTimer::singleShot(0, [] {
        QWidget* number = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    if ((number = CDialogControls::FindControl(window, IDC_DIRECT_NUMBER)))
                        return true;
            return false;
        }));
        qobject_cast<QLineEdit*>(number)->setText("5550100");
        // The button is looked up beside the number field, so an OK in another window cannot be
        // pressed by mistake.
        auto* ok = qobject_cast<QAbstractButton*>(
            CDialogControls::FindControl(number->parentWidget(), IDOK));
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
    Click(5011);
    // The whole number goes out in one Dial, with no single digits before it.
    EXPECT_EQ(m_calls.log, std::vector<std::string>{"Dial 5550100"});
}

TEST_F(PanelCommandsFixture, TheTerminalKeySaysWhatToSetUpWhenThereIsNoTerminal)
{
    // No terminal configured and none on the search path.
    const QByteArray path = qgetenv("PATH");
    // Points the search at a directory inside the test's own, so a terminal installed on the
    // machine cannot be found. The old path is put back right after the click.
    qputenv("PATH", m_dir.Path("no-programs").toUtf8());
    Click(5057);
    qputenv("PATH", path);
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_PANEL_NO_TERMINAL});
    // A terminal configured that cannot be started.
    ASSERT_TRUE(kxhelpSetConfigString(kxhelpGetCurrentConfigurationName(), "TerminalFilename",
                                      m_dir.Path("missing-terminal").toStdString()));
    Click(5057);
    // m_boxes keeps adding up, so the first box is still in the list: no terminal at all and a
    // terminal that will not start give different messages.
    EXPECT_EQ(m_boxes.ShownIds(),
              (std::vector<UINT>{IDS_PANEL_NO_TERMINAL, IDS_PANEL_TERMINAL_FAILED}));
}

TEST_F(PanelCommandsFixture, TheErrorSoundRaisesAHiddenPanelEvenWithoutItsFile)
{
    m_panel->ShowWindow(SW_HIDE);
    // The file does not exist, so the panel must be shown without depending on the sound being
    // played.
    m_cmd->PlayErrorSound(std::string("/nonexistent/error.wav"));
    EXPECT_TRUE(m_panel->IsWindowVisible());
}
