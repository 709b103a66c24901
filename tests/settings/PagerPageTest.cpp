// The pager page of the mailbox sheet on a real mailbox and the virtual line, and its text
// field's character filter.
#include "MailboxSheetFixture.h"
#include "platform/tapi/CTapiLocation.h"
#include "resources/module/DialogIds.h"
#include "resources/module/MailboxSheetIds.h"
#include "settings/CFilterEdit.h"
#include "settings/CMOPager.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "tests/support/EditRecord.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

namespace {

// The pager page is in the sheet only once telephony has started, so every test that opens it uses
// this fixture, which starts the line before the test body runs.
class PagerPageTest : public MailboxSheetTest
{
protected:
    // The base set-up has to run first, because m_app is used here. The location is saved under
    // its id before that id is made current, and a failed assertion here keeps the test body from
    // running.
    void SetUp() override
    {
        MailboxSheetTest::SetUp();
        CTapiLocation location;
        location.SetPermanentLocationId(1);
        location.SetCountryCode(44);
        location.SetCityCode("20");
        ASSERT_TRUE(location.Save().ok());
        ASSERT_TRUE(CTapiLocation::SetCurrentLocationId(1).ok());
        // The virtual line can send pager messages.
        ASSERT_TRUE(m_app->StartTelephony());
    }
    // Writes straight into the mailbox record, so call it before the page is opened; the page then
    // starts with this number.
    void SetNumber(const std::string& number)
    {
        EditRecord(*m_doc, [&](MAILBOX_RECORD& r) { r.strPagerNumber = number; });
    }
};

// A bare line edit with the filter attached, as the page has it.
class FilterEditTest : public testing::Test
{
protected:
    // The limit of 10 is what the paste test runs into. Window activation is asynchronous, so
    // focus is waited for; the input method test depends on the field really having it.
    void SetUp() override
    {
        m_filter.Attach(&m_edit);
        m_filter.SetLimitText(10);
        m_edit.show();
        m_edit.activateWindow();
        m_edit.setFocus();
        ASSERT_TRUE(kx::test::waitFor([&] { return m_edit.hasFocus(); }));
    }
    // Declared before the filter so that it is destroyed after it: members go in reverse order,
    // and the filter is attached to this edit.
    QLineEdit m_edit;
    CFilterEdit m_filter;
};

} // namespace

// Built on the plain sheet fixture, since PagerPageTest would already have started telephony and
// the sheet without the page could not be seen.
TEST_F(MailboxSheetTest, TheSheetHasThePagerPageOnlyWhereTheLineCanPage)
{
    RunMailboxSheet([](SheetDriver& sheet) {
        EXPECT_EQ(sheet.Captions(), (QStringList{"Sender", "Messages", "Fax", "Greeting"}));
    });
    ASSERT_TRUE(m_app->StartTelephony());
    RunMailboxSheet([](SheetDriver& sheet) {
        EXPECT_EQ(sheet.Captions(),
                  (QStringList{"Sender", "Messages", "Fax", "Pager", "Greeting"}));
    });
}

TEST_F(PagerPageTest, ShowsTheMailboxValuesAndStoresThemInWholeHours)
{
    SetNumber("+1 (212) 555-0100");
    EditRecord(*m_doc, [](MAILBOX_RECORD& record) {
        record.strPagerText = "4711";
        record.bPagerNotifyVoice = TRUE;
        record.bPagerReminder = TRUE;
        // Two and a half hours in minutes. The page shows 2, and OK writes back 2 * 60 = 120, so
        // the odd half hour is lost although the field is never touched.
        record.wPagerReminderInterval = 150;
        record.bPagerNotifyWithCallerId = TRUE;
        record.wPagerTiming = 30;
    });
    RunOnPage("Pager", [&](SheetDriver& sheet) {
        EXPECT_EQ(sheet.Text(IDC_PGR_NUMBER), "+1 (212) 555-0100");
        EXPECT_NE(sheet.Text(IDC_PGR_DIALED).find("212"), std::string::npos);
        EXPECT_EQ(sheet.Text(IDC_PGR_TEXT), "4711");
        EXPECT_TRUE(sheet.Checked(IDC_PGR_NOTIFY_VOICE));
        EXPECT_FALSE(sheet.Checked(IDC_PGR_NOTIFY_DOCUMENT));
        EXPECT_TRUE(sheet.Checked(IDC_PGR_CALLER_ID));
        EXPECT_TRUE(sheet.Enabled(IDC_PGR_CALLER_ID));
        EXPECT_EQ(sheet.Text(IDC_PGR_REPEAT_HOURS), "2");
        EXPECT_EQ(sheet.Text(IDC_PGR_DELAY), "30");
        EXPECT_FALSE(sheet.Enabled(IDC_MBX_REVERT));
        // The caller's number goes only with voice and document notices.
        sheet.Click(IDC_PGR_NOTIFY_VOICE);
        EXPECT_FALSE(sheet.Enabled(IDC_PGR_CALLER_ID));
        // Voice is off by now, so this shows that the document notice alone is enough to enable
        // the switch.
        sheet.Click(IDC_PGR_NOTIFY_DOCUMENT);
        EXPECT_TRUE(sheet.Enabled(IDC_PGR_CALLER_ID));
        sheet.Click(IDC_PGR_NOTIFY_MAILBOX);
        sheet.Click(IDOK);
    });
    const MAILBOX_RECORD& stored = *Reload().GetRecordPtr();
    EXPECT_EQ(stored.strPagerNumber, "+1 (212) 555-0100");
    EXPECT_EQ(stored.strPagerText, "4711");
    EXPECT_FALSE(stored.bPagerNotifyVoice);
    EXPECT_TRUE(stored.bPagerNotifyFax);
    EXPECT_TRUE(stored.bPagerNotifyEmail);
    EXPECT_TRUE(stored.bPagerReminder);
    EXPECT_EQ(stored.wPagerReminderInterval, 120);
    EXPECT_EQ(stored.wPagerTiming, 30);
    EXPECT_EQ(stored.dwPagerAddressFlags, 0x80000000u);
}

TEST_F(PagerPageTest, RepeatHoursDelayAndNumberAreCheckedAtTheirBoundaries)
{
    struct Case
    {
        bool repeat;
        const char* hours;
        const char* delay;
        // The message expected on OK, or 0 where the values must be accepted.
        UINT message;
    };
    // With repeating on, 1 to 168 hours pass. With it off, 169 passes too, but 1093 is still
    // refused: 1093 * 60 = 65580 minutes is more than 16 bits hold, while 1092 * 60 = 65520 would
    // fit. The delay is checked even with repeating off, and both ends, 0 and 120, are allowed.
    const Case cases[] = {
        {true, "0", "5", IDS_PGR_REPEAT_RANGE},
        {true, "1", "5", 0},
        {true, "168", "5", 0},
        {true, "169", "5", IDS_PGR_REPEAT_RANGE},
        {false, "169", "5", 0},
        {false, "1093", "5", IDS_PGR_REPEAT_RANGE},
        {false, "1", "-1", IDS_PGR_DELAY_RANGE},
        {false, "1", "0", 0},
        {false, "1", "120", 0},
        {false, "1", "121", IDS_PGR_DELAY_RANGE},
    };
    SetNumber("+1 (212) 555-0100");
    // Accepted cases leave their values in the mailbox for the next round, so each case sets all
    // three controls itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hours) + "h " + c.delay + "s" + (c.repeat ? " repeating" : ""));
        RunOnPage("Pager", [&](SheetDriver& sheet) {
            sheet.Check(IDC_PGR_REPEAT, c.repeat);
            sheet.Type(IDC_PGR_REPEAT_HOURS, c.hours);
            sheet.Type(IDC_PGR_DELAY, c.delay);
            // The pair holds the message shown and whether OK went through; a refusal must come
            // with its message and an acceptance with none.
            EXPECT_EQ(Ok(sheet), std::make_pair(c.message, c.message == 0));
        });
        if (c.message != 0)
            continue;
        const MAILBOX_RECORD& stored = *Reload().GetRecordPtr();
        EXPECT_EQ(stored.wPagerReminderInterval, std::stoi(c.hours) * 60);
        EXPECT_EQ(stored.wPagerTiming, std::stoi(c.delay));
    }

    // Nothing to dial counts only while a notice or repeating is on; a long text is cut then.
    SetNumber("");
    EditRecord(*m_doc, [&](MAILBOX_RECORD& r) { r.strPagerText = "123456789012"; });
    RunOnPage("Pager", [&](SheetDriver& sheet) {
        sheet.Check(IDC_PGR_REPEAT, false);
        EXPECT_EQ(Ok(sheet), std::make_pair(0u, true));
    });
    // Nothing was switched on, so all twelve characters survive OK.
    EXPECT_EQ(Reload().GetRecordPtr()->strPagerText, "123456789012");
    RunOnPage("Pager", [&](SheetDriver& sheet) {
        sheet.Click(IDC_PGR_NOTIFY_VOICE);
        EXPECT_EQ(Ok(sheet), std::make_pair(UINT(IDS_NOTHING_TO_DIAL), false));
        EXPECT_EQ(sheet.FocusId(), IDC_PGR_NUMBER);
        // The refused OK left the sheet open, so the number can be typed and OK tried again in the
        // same run.
        QTest::keyClicks(sheet.Control(IDC_PGR_NUMBER), "2125550100");
        EXPECT_EQ(Ok(sheet), std::make_pair(0u, true));
    });
    const MAILBOX_RECORD& stored = *Reload().GetRecordPtr();
    EXPECT_EQ(stored.strPagerText, "1234567890");
    // The digits were typed without punctuation, so only the area code is looked for and not an
    // exact layout.
    EXPECT_NE(stored.strPagerNumber.find("212"), std::string::npos);
}

TEST_F(PagerPageTest, AnEmptyNumberShowsTheMaskWithTheCountryCode)
{
    // The blanks around the 5 must not matter. The value has to be written before the first read,
    // because later reads return what that one found.
    ASSERT_TRUE(kxhelpSetRegistryLocalString("", "AreaCodeDigits", " 5 "));
    ASSERT_EQ(GetAreaCodeDigits(m_app->GetSettings()), 5);
    // Read once per run (each test runs in a process of its own).
    ASSERT_TRUE(kxhelpSetRegistryLocalString("", "AreaCodeDigits", "4"));
    EXPECT_EQ(GetAreaCodeDigits(m_app->GetSettings()), 5);
    std::string mask;
    GetPagerMaskString(m_app->GetSettings(), m_app->GetResources(), mask);
    EXPECT_EQ(mask, "+999 (99999) 999/-999");

    SetNumber("+49 (89) 1234");
    RunOnPage("Pager", [&](SheetDriver& sheet) {
        EXPECT_EQ(sheet.Text(IDC_PGR_NUMBER), "+49 (89) 1234");
        sheet.Click(IDC_MBX_DEFAULTS);
        // The country code from SetUp fills the first three places as "44 ", the five area code
        // places stay blank, and "/-" in the mask appears as a plain hyphen.
        EXPECT_EQ(sheet.Text(IDC_PGR_NUMBER), "+44  (     )    -   ");
    });
}

TEST_F(PagerPageTest, LeavingAndComingBackWithoutAChangeKeepsRevertOff)
{
    for (const std::string number : {"", "+1 (212) 555-0100"}) {
        SCOPED_TRACE(number);
        SetNumber(number);
        RunOnPage("Pager", [&](SheetDriver& sheet) {
            EXPECT_FALSE(sheet.Enabled(IDC_MBX_REVERT));
            ASSERT_TRUE(sheet.Page("Messages"));
            ASSERT_TRUE(sheet.Page("Pager"));
            EXPECT_FALSE(sheet.Enabled(IDC_MBX_REVERT));
        });
    }
}

TEST_F(PagerPageTest, TheCallerIdSwitchStaysOffWhereCallerIdIsDisabled)
{
    const BYTE on[4] = {1, 0, 0, 0};
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("\\Features", "DisableCallerID", on));
    RunOnPage("Pager", [&](SheetDriver& sheet) {
        // Either notice would normally enable the caller id switch, so both are turned on to show
        // that the setting wins.
        sheet.Check(IDC_PGR_NOTIFY_VOICE, true);
        sheet.Check(IDC_PGR_NOTIFY_DOCUMENT, true);
        EXPECT_FALSE(sheet.Enabled(IDC_PGR_CALLER_ID));
    });
}

TEST_F(FilterEditTest, TheDefaultPatternTakesDigitsOneToNineAndDialingSymbols)
{
    const std::pair<const char*, const char*> cases[] = {
        {"123456789", "123456789"}, {"0", ""},     {"a1B2", "12"},
        {"*@,#-()", "*@,#-()"},     {"9 9", "99"},
    };
    for (const auto& [typed, kept] : cases) {
        SCOPED_TRACE(typed);
        m_edit.clear();
        QTest::keyClicks(&m_edit, typed);
        EXPECT_EQ(m_edit.text().toStdString(), kept);
    }
    // Backspace passes; typing and pasting stop at the limit; pasting keeps only what may be typed.
    QTest::keyClick(&m_edit, Qt::Key_Backspace);
    // The last case left "99" in the field, so one character remains.
    EXPECT_EQ(m_edit.text(), "9");
    QApplication::clipboard()->setText("0x12-34 (56) 78 90");
    QTest::keySequence(&m_edit, QKeySequence::Paste);
    // Zeros, the x and the blanks are dropped before the limit applies. The 9 already there leaves
    // room for nine more, which "12-34(56)" fills exactly, so 789 is cut.
    EXPECT_EQ(m_edit.text(), "912-34(56)");
    // The 1 is an allowed character, so only the limit can keep it out.
    QTest::keyClicks(&m_edit, "1");
    EXPECT_EQ(m_edit.text(), "912-34(56)");
    // A pattern of ranges.
    m_edit.clear();
    // A tilde marks each end of a range, so this allows a to c and the single character 5; d, 4
    // and 6 are dropped.
    m_filter.SetPattern("~a~c5");
    QTest::keyClicks(&m_edit, "abcd456");
    EXPECT_EQ(m_edit.text(), "abc5");
    m_filter.SetPattern("");
    EXPECT_TRUE(m_filter.IsCharAllowed(u'x'));
}

TEST_F(FilterEditTest, ComposedTextNeverGoesInAndGetsTheDoubleByteWarning)
{
    CScriptedMessageBoxes boxes;
    EXPECT_FALSE(m_edit.testAttribute(Qt::WA_InputMethodEnabled));
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("\u96fb\u8a71"));
    // Sent directly to the edit, so the text arrives even though the input method is switched off
    // for the field.
    QApplication::sendEvent(&m_edit, &composed);
    EXPECT_EQ(m_edit.text(), "");
    // One warning for the whole commit, not one for each of its two characters.
    EXPECT_EQ(boxes.ShownIds(), std::vector<UINT>{IDS_PICEDIT_NO_DBCS});
    // The input method comes back when the field is left, as it was before.
    m_edit.clearFocus();
    EXPECT_TRUE(m_edit.testAttribute(Qt::WA_InputMethodEnabled));
}
