// The options sheet through its entry point, on the real registry: what each page loads, shows
// and stores on OK, nothing on Cancel, Defaults and Revert, pages never shown, and the checks.
#include "SettingsFixture.h"
#include "SheetDriver.h"
#include "app/main/AppInterfaces.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/tapi/CTapiLocation.h"
#include "platform/win/ui/CDialogControls.h"
#include "platform/win/ui/CValidatingPropertyPage.h"
#include "resources/module/OptionsIds.h"
#include "resources/module/SetupIds.h"
#include "settings/COptionsPropertySheet.h"
#include "settings/SystemName.h"
#include "tests/support/WaitFor.h"
#include "tests/windows/DialogTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>

namespace {

// Runs the options sheet through RunOptionsSheet and compares the stored settings before and
// after. A test writes settings with the kxhelp functions, lets a script work on the pages, and
// reads the settings back directly, so an error in the pages' own loading cannot hide one in their
// storing. The application's side is played by m_host: its switches say whether a call is running
// or redialling is allowed, and m_calls lists in order what the sheet told it. Settings persist
// from one sheet run to the next within a test, so loops have to set what they depend on.
const std::string kConfig = "Default";

// The small readers below go to the stored settings and return a marker for a key that is not
// there, so a missing value cannot pass for a real one.
class OptionsSheetTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // The default sound files, which the pages check while their switches are on.
        MakeFile("ModRing.wav");
        MakeFile("On-Hold Music.wav");
        MakeFile("Answering Machine Greeting.wav");
        MakeFile("Default System Greeting.wav");
        // The telephony page, shown first, wants the user's own number.
        kxhelpSetConfigLineString(kConfig, 1, "LocalPhoneNumber", "555 0100");
    }

    // Returns the id of the button that ended the sheet, IDOK or IDCANCEL.
    INT_PTR RunSheet(const std::function<void(SheetDriver&)>& script)
    {
        return RunOptionsSheet(m_host, SettingsAppOf(*m_app), script);
    }

    static int LineValue(const char* key, int nDefault = -999)
    {
        int value = nDefault;
        kxhelpGetConfigLineInt(kConfig, 1, key, nDefault, value);
        return value;
    }
    // The counterpart of LineValue for settings that belong to the configuration as a whole and
    // not to one line.
    static int ConfigValue(const char* key, int nDefault = -999)
    {
        int value = nDefault;
        kxhelpGetConfigInt(kConfig, key, nDefault, value);
        return value;
    }
    // Gives "<unset>" for a missing key, which keeps it apart from a stored empty text.
    static std::string LineText(const char* key)
    {
        return kxhelpGetConfigLineString(kConfig, 1, key, "<unset>");
    }
    static std::string ConfigText(const char* key)
    {
        return kxhelpGetConfigString(kConfig, key, "<unset>");
    }
    // In bytes, whereas the Dialing page shows the level in units of 1 << 20: 5u << 20, or
    // 5242880, appears there as "5".
    static DWORD DiskLevel()
    {
        DWORD bytes = 0;
        kxhelpGetDiskSpaceWarningLevel(bytes);
        return bytes;
    }
    // Creates an empty file in the data folder; the pages look for the file and accept it without
    // content. A failed assertion leaves this helper only.
    void MakeFile(const std::string& name)
    {
        QFile file(QString::fromStdString(DataPath(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Stored values every page shows differently from its defaults.
    void StoreNonDefaults()
    {
        // The two sound files must exist, or OK would refuse the pages that name them.
        MakeFile("ring.wav");
        MakeFile("hold.wav");
        kxhelpSetConfigLineInt(kConfig, 1, "AnswerRings", 6);
        kxhelpSetConfigLineInt(kConfig, 1, "TollSaverRings", 3);
        kxhelpSetConfigLineInt(kConfig, 1, "FCPOnRing", 1);
        // 2 selects the "answered" choice on the page, and the 1 stored below for PAFWhen selects
        // "first".
        kxhelpSetConfigLineInt(kConfig, 1, "FCPWhen", 2);
        kxhelpSetConfigLineInt(kConfig, 1, "PAFOnRing", 1);
        kxhelpSetConfigLineString(kConfig, 1, "RingFilename", DataPath("ring.wav"));
        kxhelpSetConfigLineInt(kConfig, 1, "PAFWhen", 1);
        kxhelpSetConfigInt(kConfig, "UsePersistentDial", 0);
        kxhelpSetConfigInt(kConfig, "PersistentDialRetries", 5);
        kxhelpSetConfigInt(kConfig, "PersistentDialInterval", 30);
        kxhelpSetConfigString(kConfig, "LocalSystemName", "Front desk");
        kxhelpSetDiskSpaceWarningLevel(5u << 20);
        kxhelpSetConfigLineInt(kConfig, 1, "HoldPlayAudio", 1);
        // 2 is the mode that repeats after a pause, the one in which the interval of 45 counts.
        kxhelpSetConfigLineInt(kConfig, 1, "HoldRepeat", 2);
        kxhelpSetConfigLineInt(kConfig, 1, "HoldRepeatInterval", 45);
        kxhelpSetConfigLineString(kConfig, 1, "HoldFilename", DataPath("hold.wav"));
        kxhelpSetConfigLineInt(kConfig, 1, "CallerIdDisplay", 0);
        kxhelpSetConfigLineInt(kConfig, 1, "CallerIdLookup", 2);
    }
};

// One control's loaded value and what OK stores after the user's change.
struct Field
{
    const char* page;
    int control;
    // Compared for edit fields only; for buttons, EachPageLoadsItsStoredValuesIntoItsControls
    // looks at the loaded state.
    const char* shown; // an edit's text, or "1"/"0" for a button
    // What the user enters: a text, or "1" to switch a button on and "0" to switch it off.
    const char* entered;
    const char* key;
    bool line; // per-line value
    // The stored value as text, whichever way it is kept; StoredText turns numbers into text for
    // this.
    const char* stored;
};

// The rows are applied from top to bottom within one sheet, so their order matters. The counts 5
// and 4 must be valid together, as the toll-saver count may not exceed the ring count. The choices
// of when to float or play are made before their switches go off, and are stored nevertheless:
// PAFWhen becomes 2 although PAFOnRing ends as 0.
const Field kFields[] = {
    {"Answering", IDC_ANS_RINGS, "6", "5", "AnswerRings", true, "5"},
    {"Answering", IDC_ANS_TOLL_SAVER, "3", "4", "TollSaverRings", true, "4"},
    {"Answering", IDC_ANS_FLOAT_FIRST, "0", "1", "FCPWhen", true, "1"},
    {"Answering", IDC_ANS_PLAY_EVERY, "0", "1", "PAFWhen", true, "2"},
    {"Answering", IDC_ANS_PLAY, "1", "0", "PAFOnRing", true, "0"},
    {"Answering", IDC_ANS_FLOAT, "1", "0", "FCPOnRing", true, "0"},
    {"Dialing", IDC_DIAL_REDIAL, "0", "1", "UsePersistentDial", false, "1"},
    {"Dialing", IDC_DIAL_RETRIES, "5", "7", "PersistentDialRetries", false, "7"},
    {"Dialing", IDC_DIAL_INTERVAL, "30", "0", "PersistentDialInterval", false, "0"},
    {"Dialing", IDC_DIAL_SYSTEM_NAME, "Front desk", "Back office", "LocalSystemName", false,
     "Back office"},
    {"On Hold", IDC_HOLD_REPEAT_AFTER, "1", "1", "HoldRepeat", true, "2"},
    {"On Hold", IDC_HOLD_INTERVAL, "45", "90", "HoldRepeatInterval", true, "90"},
    {"On Hold", IDC_HOLD_PLAY, "1", "1", "HoldPlayAudio", true, "1"},
    {"Caller ID", IDC_CID_DISPLAY, "0", "1", "CallerIdDisplay", true, "1"},
    {"Caller ID", IDC_CID_RECEIVED_OR_BOOK, "1", "0", "CallerIdLookup", true, "2"},
    {"Caller ID", IDC_CID_PHONE_BOOK, "0", "1", "CallerIdLookup", true, "1"},
};

// Tries the key as text first and reads it as a number if that yields the marker. A key found
// neither way gives "-999", which no row expects.
std::string StoredText(const Field& field)
{
    if (field.line) {
        const std::string text = kxhelpGetConfigLineString(kConfig, 1, field.key, "<unset>");
        if (text != "<unset>")
            return text;
        int value = -999;
        kxhelpGetConfigLineInt(kConfig, 1, field.key, -999, value);
        return std::to_string(value);
    }
    const std::string text = kxhelpGetConfigString(kConfig, field.key, "<unset>");
    if (text != "<unset>")
        return text;
    int value = -999;
    kxhelpGetConfigInt(kConfig, field.key, -999, value);
    return std::to_string(value);
}

} // namespace

TEST_F(OptionsSheetTest, EveryPageShowsWhatIsStoredAndStoresWhatTheUserChangedOnOk)
{
    StoreNonDefaults();
    const INT_PTR result = RunSheet([&](SheetDriver& sheet) {
        EXPECT_EQ(sheet.Captions(), QStringList({"Line", "Answering", "Mailboxes", "Dialing",
                                                 "On Hold", "Caller ID"}));
        for (const Field& field : kFields) {
            SCOPED_TRACE(std::string(field.page) + " " + std::to_string(field.control));
            ASSERT_TRUE(sheet.Page(field.page));
            // Radio buttons and check boxes share this base class in Qt, so one test separates
            // them from the edit fields.
            const bool button = qobject_cast<QAbstractButton*>(sheet.Control(field.control));
            if (button) {
                // Later rows may see what earlier rows changed; the shown value is checked once.
                sheet.Check(field.control, std::string(field.entered) == "1");
            } else {
                // Read before Type overwrites it, so this is the value the page has loaded.
                EXPECT_EQ(sheet.Text(field.control), field.shown);
                sheet.Type(field.control, field.entered);
            }
        }
        // One OK for all pages: a single value refused anywhere would keep the sheet open and fail
        // the result below.
        sheet.Click(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    for (const Field& field : kFields) {
        // Two rows share this key. Choosing the phone book replaces the first row's 2 by 1, so
        // only the later row can be compared.
        if (std::string(field.key) == "CallerIdLookup" && field.control != IDC_CID_PHONE_BOOK)
            continue; // overwritten by the row after it
        SCOPED_TRACE(field.key);
        EXPECT_EQ(StoredText(field), field.stored);
    }
    // The panel heard of it, and of the new ring count.
    EXPECT_NE(std::find(m_host.m_calls.begin(), m_host.m_calls.end(), "SetAnswerRings 5"),
              m_host.m_calls.end());
    // The first OK also stores the line choice, which was unset.
    EXPECT_EQ(m_host.m_calls.back(), "OptionsStored line");
}

TEST_F(OptionsSheetTest, EachPageLoadsItsStoredValuesIntoItsControls)
{
    StoreNonDefaults();
    RunSheet([&](SheetDriver& sheet) {
        ASSERT_TRUE(sheet.Page("Answering"));
        // FCPWhen 2 and PAFWhen 1 must select these buttons; this checks the way from number to
        // button, and the test above the way back.
        EXPECT_TRUE(sheet.Checked(IDC_ANS_FLOAT_ANSWERED));
        EXPECT_TRUE(sheet.Checked(IDC_ANS_PLAY_FIRST));
        // A file of the data directory shows by its name alone.
        EXPECT_EQ(sheet.Text(IDC_ANS_RING_FILE), "ring.wav");
        ASSERT_TRUE(sheet.Page("Dialing"));
        EXPECT_FALSE(sheet.Checked(IDC_DIAL_REDIAL));
        // Redialling is stored as off, so the number of retries cannot be edited although it is
        // loaded.
        EXPECT_FALSE(sheet.Enabled(IDC_DIAL_RETRIES));
        EXPECT_EQ(sheet.Text(IDC_DIAL_DISK_LEVEL), "5");
        ASSERT_TRUE(sheet.Page("On Hold"));
        EXPECT_TRUE(sheet.Checked(IDC_HOLD_REPEAT_AFTER));
        // The interval is open because mode 2 is stored and playing is on.
        EXPECT_TRUE(sheet.Enabled(IDC_HOLD_INTERVAL));
        EXPECT_EQ(sheet.Text(IDC_HOLD_FILE), "hold.wav");
        ASSERT_TRUE(sheet.Page("Caller ID"));
        EXPECT_FALSE(sheet.Checked(IDC_CID_DISPLAY));
        EXPECT_TRUE(sheet.Checked(IDC_CID_RECEIVED_OR_BOOK));
    });
}

TEST_F(OptionsSheetTest, CancelStoresNothingEvenAfterDefaults)
{
    StoreNonDefaults();
    const INT_PTR result = RunSheet([&](SheetDriver& sheet) {
        // Defaults is pressed on each of these pages so that there is something for Cancel to
        // throw away.
        for (const char* page : {"Answering", "Dialing", "On Hold", "Caller ID"}) {
            ASSERT_TRUE(sheet.Page(page));
            sheet.Click(IDC_PAGE_DEFAULTS);
        }
        sheet.Click(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    // These are the numbers from StoreNonDefaults, not the defaults the pages were showing when
    // the sheet closed.
    EXPECT_EQ(LineValue("AnswerRings"), 6);
    EXPECT_EQ(ConfigValue("PersistentDialRetries"), 5);
    EXPECT_EQ(LineValue("HoldRepeat"), 2);
    EXPECT_EQ(LineValue("CallerIdLookup"), 2);
    EXPECT_EQ(DiskLevel(), 5u << 20);
    // The host must not hear of a cancelled sheet either.
    EXPECT_TRUE(m_host.m_calls.empty());
}

TEST_F(OptionsSheetTest, DefaultsThenRevertRestoresTheStoredValues)
{
    StoreNonDefaults();
    RunSheet([&](SheetDriver& sheet) {
        ASSERT_TRUE(sheet.Page("Dialing"));
        // Grey at first, because the page still equals what is stored.
        EXPECT_FALSE(sheet.Enabled(ID_PAGE_REVERT));
        sheet.Click(IDC_PAGE_DEFAULTS);
        EXPECT_TRUE(sheet.Enabled(ID_PAGE_REVERT));
        EXPECT_EQ(sheet.Text(IDC_DIAL_RETRIES), "10");
        EXPECT_EQ(sheet.Text(IDC_DIAL_DISK_LEVEL), "1");
        // The default name is asked for at run time, so the test does not depend on a fixed text.
        EXPECT_EQ(sheet.Text(IDC_DIAL_SYSTEM_NAME), DefaultSystemName());
        sheet.Click(ID_PAGE_REVERT);
        EXPECT_FALSE(sheet.Enabled(ID_PAGE_REVERT));
        EXPECT_EQ(sheet.Text(IDC_DIAL_RETRIES), "5");
        EXPECT_EQ(sheet.Text(IDC_DIAL_SYSTEM_NAME), "Front desk");

        // A second page in the same run, whose mode is a set of radio buttons: Revert has to
        // restore the choice as well as the interval.
        ASSERT_TRUE(sheet.Page("On Hold"));
        sheet.Click(IDC_PAGE_DEFAULTS);
        EXPECT_TRUE(sheet.Checked(IDC_HOLD_REPEAT));
        EXPECT_EQ(sheet.Text(IDC_HOLD_INTERVAL), "60");
        sheet.Click(ID_PAGE_REVERT);
        EXPECT_TRUE(sheet.Checked(IDC_HOLD_REPEAT_AFTER));
        EXPECT_EQ(sheet.Text(IDC_HOLD_INTERVAL), "45");
        // OK after Revert must store what was loaded, 5 and 45, and not the 10 and 60 shown in
        // between.
        sheet.Click(IDOK);
    });
    EXPECT_EQ(ConfigValue("PersistentDialRetries"), 5);
    EXPECT_EQ(LineValue("HoldRepeatInterval"), 45);
}

TEST_F(OptionsSheetTest, PagesNeverShownStoreWhatTheyLoadedWithTheirLimits)
{
    // Outside their sets: a ring count above the country's limit, a lookup that is no choice,
    // a disk level of 0 set elsewhere, an empty system name.
    kxhelpSetConfigLineInt(kConfig, 1, "AnswerRings", 12);
    // 7 is none of the choices; OK turns it into 3, just as it brings the ring count of 12 down to
    // 10.
    kxhelpSetConfigLineInt(kConfig, 1, "CallerIdLookup", 7);
    kxhelpSetDiskSpaceWarningLevel(0);
    // OK from the first page, so the other pages store without having been opened.
    RunSheet([&](SheetDriver& sheet) { sheet.Click(IDOK); });
    EXPECT_EQ(LineValue("AnswerRings"), 10);
    // This key was not set at all: the page fills in its default of 2 and stores it, as it does
    // with the sound files.
    EXPECT_EQ(LineValue("TollSaverRings"), 2);
    EXPECT_EQ(LineText("RingFilename"), DataPath("ModRing.wav"));
    EXPECT_EQ(LineValue("CallerIdLookup"), 3);
    EXPECT_EQ(ConfigText("LocalSystemName"), DefaultSystemName());
    // The 0 is raised to the lowest level the page knows, one unit of 1 << 20 bytes.
    EXPECT_EQ(DiskLevel(), 1u << 20);
    // The stored level has changed, and the host is asked to check the disk space anew.
    EXPECT_NE(std::find(m_host.m_calls.begin(), m_host.m_calls.end(), "PostDiskSpaceCheck"),
              m_host.m_calls.end());
    EXPECT_EQ(LineText("HoldFilename"), DataPath("On-Hold Music.wav"));
}

TEST_F(OptionsSheetTest, WithoutAutomaticRedialTheSwitchIsOffAndStoredOff)
{
    // Stored as on, so the 0 at the end can come only from the host not allowing it.
    kxhelpSetConfigInt(kConfig, "UsePersistentDial", 1);
    m_host.m_bRedialAllowed = FALSE;
    RunSheet([&](SheetDriver& sheet) {
        ASSERT_TRUE(sheet.Page("Dialing"));
        EXPECT_FALSE(sheet.Checked(IDC_DIAL_REDIAL));
        EXPECT_FALSE(sheet.Enabled(IDC_DIAL_REDIAL));
        // The interval follows the redial switch, which is off here, and so cannot be edited
        // either.
        EXPECT_FALSE(sheet.Enabled(IDC_DIAL_INTERVAL));
        sheet.Click(IDOK);
    });
    EXPECT_EQ(ConfigValue("UsePersistentDial"), 0);
}

TEST_F(OptionsSheetTest, TheBasicSkinHidesTheSystemGroupsButChecksAndStoresThem)
{
    m_host.m_bAdvanced = FALSE;
    kxhelpSetConfigString(kConfig, "LocalSystemName", "Kept");
    // 250 lies above the highest level of 99, to which it is brought down below.
    kxhelpSetDiskSpaceWarningLevel(250u << 20);
    RunSheet([&](SheetDriver& sheet) {
        ASSERT_TRUE(sheet.Page("Dialing"));
        // The controls still exist in the basic skin and are merely hidden, so the page can go on
        // loading and storing through them.
        EXPECT_TRUE(sheet.Control(IDC_DIAL_DISK_LEVEL)->isHidden());
        EXPECT_TRUE(sheet.Control(IDC_DIAL_SYSTEM_NAME)->isHidden());
        EXPECT_FALSE(sheet.Control(IDC_DIAL_RETRIES)->isHidden());
        sheet.Click(IDOK);
    });
    // The level set elsewhere came into range on load, so it did not block OK.
    EXPECT_TRUE(m_boxes.Shown().empty());
    EXPECT_EQ(DiskLevel(), 99u << 20);
    // The hidden name is written back as it was loaded, not replaced by the default name.
    EXPECT_EQ(ConfigText("LocalSystemName"), "Kept");
}

// A value typed on a page and what OK then says: the message, or none when the sheet closes.
struct Check
{
    const char* page;
    // Makes the entry on the page; it runs after the page has been selected and before OK.
    std::function<void(SheetDriver&)> enter;
    // Empty means that OK accepts the value and the sheet closes.
    std::string message;
};

// A string that cannot be loaded becomes "<missing>" and not an empty text, because an empty text
// means "accepted" in the tables of this file.
std::string Text(UINT id)
{
    return CResourceModuleStack::Process().Current().LoadString(id).value_or("<missing>");
}

// Both numbers are handed to the formatter in any case; callers whose message has one number leave
// b at 0.
std::string Text(UINT id, int a, int b = 0)
{
    auto text = CResourceModuleStack::Process().Current().FormatString(id, {a, b});
    return text ? text.value() : "<missing>";
}

TEST_F(OptionsSheetTest, ValuesAreCheckedAtTheirBoundaries)
{
    MakeFile("hold.wav");
    // A stored hold file that exists, so that the On Hold rows are judged by their interval and
    // not by a missing file.
    kxhelpSetConfigLineString(kConfig, 1, "HoldFilename", DataPath("hold.wav"));
    // Returns the action for a row. It captures id and text by value because it runs long after
    // this call has returned; the texts are literals and stay valid.
    auto type = [](int id, const char* text) {
        return [id, text](SheetDriver& sheet) { sheet.Type(id, text); };
    };
    // Playing is switched on first and set to its final state last, so that rows with playing off
    // still get their mode and interval entered beforehand.
    auto holdMode = [](int mode, const char* interval, bool on = true) {
        return [=](SheetDriver& sheet) {
            sheet.Check(IDC_HOLD_PLAY, true);
            sheet.Click(mode);
            sheet.Type(IDC_HOLD_INTERVAL, interval);
            sheet.Check(IDC_HOLD_PLAY, on);
        };
    };
    const std::string retries = Text(IDS_DIAL_RETRIES_RANGE);
    const std::string interval = Text(IDS_DIAL_INTERVAL_RANGE);
    const std::string disk = Text(IDS_DIAL_DISK_RANGE);
    const std::string pause = Text(IDS_HOLD_INTERVAL_RANGE, 1);
    // The rows stand on both sides of each limit: 1 to 999 retries, 0 to 9999 for the redial
    // interval, 1 to 99 for the disk level, 1 to 3600 for the hold interval. Text that is no
    // number gets the range message. Of the hold rows that do not use the interval, 0 and 3601
    // pass, but 70000 would turn into 4464 in 16 bits and is refused.
    const std::vector<Check> checks = {
        {"Dialing", type(IDC_DIAL_RETRIES, "0"), retries},
        {"Dialing", type(IDC_DIAL_RETRIES, "1"), ""},
        {"Dialing", type(IDC_DIAL_RETRIES, "999"), ""},
        {"Dialing", type(IDC_DIAL_RETRIES, "1000"), retries},
        {"Dialing", type(IDC_DIAL_RETRIES, "many"), retries},
        {"Dialing", type(IDC_DIAL_INTERVAL, "0"), ""},
        {"Dialing", type(IDC_DIAL_INTERVAL, "9999"), ""},
        {"Dialing", type(IDC_DIAL_INTERVAL, "10000"), interval},
        {"Dialing", type(IDC_DIAL_DISK_LEVEL, "0"), disk},
        {"Dialing", type(IDC_DIAL_DISK_LEVEL, "1"), ""},
        {"Dialing", type(IDC_DIAL_DISK_LEVEL, "99"), ""},
        {"Dialing", type(IDC_DIAL_DISK_LEVEL, "100"), disk},
        {"On Hold", holdMode(IDC_HOLD_REPEAT_AFTER, "0"), pause},
        {"On Hold", holdMode(IDC_HOLD_REPEAT_AFTER, "1"), ""},
        {"On Hold", holdMode(IDC_HOLD_REPEAT_AFTER, "3600"), ""},
        {"On Hold", holdMode(IDC_HOLD_REPEAT_AFTER, "3601"), pause},
        // The interval counts in mode 2 only, but never wraps its 16 bits.
        {"On Hold", holdMode(IDC_HOLD_REPEAT, "0"), ""},
        {"On Hold", holdMode(IDC_HOLD_ONCE, "3601"), ""},
        {"On Hold", holdMode(IDC_HOLD_REPEAT_AFTER, "0", false), ""},
        {"On Hold", holdMode(IDC_HOLD_REPEAT, "70000"), pause},
        {"On Hold", holdMode(IDC_HOLD_REPEAT_AFTER, "70000", false), pause},
        {"Answering", type(IDC_ANS_RINGS, "11"), Text(IDS_ANS_RINGS_RANGE, 1, 10)},
        {"Answering", type(IDC_ANS_TOLL_SAVER, "5"), Text(IDS_ANS_TOLL_RANGE, 1)},
    };
    for (std::size_t i = 0; i < checks.size(); ++i) {
        SCOPED_TRACE(i);
        // Each row has its own list of boxes, so the count below belongs to that row alone.
        CScriptedMessageBoxes boxes;
        bool stayedOpen = false;
        RunSheet([&](SheetDriver& sheet) {
            ASSERT_TRUE(sheet.Page(checks[i].page));
            checks[i].enter(sheet);
            sheet.Click(IDOK);
            // Asked inside the script, directly after OK, because the sheet is gone once RunSheet
            // has returned.
            stayedOpen = sheet.IsOpen();
        });
        if (checks[i].message.empty()) {
            EXPECT_TRUE(boxes.Shown().empty());
            EXPECT_FALSE(stayedOpen);
        } else {
            // One message exactly; the assertion also protects the index in the next lines.
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].strText, checks[i].message);
            EXPECT_EQ(boxes.Shown()[0].Icon(), static_cast<UINT>(MB_ICONEXCLAMATION));
            EXPECT_TRUE(stayedOpen);
        }
    }
}

TEST_F(OptionsSheetTest, RingCountsKeepTheCountrysLimitsAndFewRingsAreAskedAboutOnce)
{
    // The country of the current location sets the limits.
    SetCurrentLocation(49, "30");
    // Writes both limits under country 49, the one made current above. They go in as four bytes
    // with the lowest first, and only that one is filled, so this helper is good for limits up to
    // 255.
    const auto limits = [](DWORD minimum, DWORD maximum) {
        const BYTE low[4] = {BYTE(minimum), 0, 0, 0};
        const BYTE high[4] = {BYTE(maximum), 0, 0, 0};
        kxhelpSetRegistryLocalBinary("\\Homologation\\49", "minNR", low);
        kxhelpSetRegistryLocalBinary("\\Homologation\\49", "maxNR", high);
    };
    // Limits 3-2 become 3-3: stored counts of 4 and 2 show as 3 and 3.
    limits(3, 2);
    // These two counts lie on either side of the single allowed value: 4 has to come down to 3 and
    // 2 has to go up to 3.
    kxhelpSetConfigLineInt(kConfig, 1, "AnswerRings", 4);
    kxhelpSetConfigLineInt(kConfig, 1, "TollSaverRings", 2);
    RunSheet([&](SheetDriver& sheet) {
        ASSERT_TRUE(sheet.Page("Answering"));
        EXPECT_EQ(sheet.Text(IDC_ANS_RINGS), "3");
        EXPECT_EQ(sheet.Text(IDC_ANS_TOLL_SAVER), "3");
        sheet.Type(IDC_ANS_RINGS, "4");
        sheet.Click(IDOK);
        // The message names the corrected limits, 3 and 3, not the 3 and 2 that were stored.
        EXPECT_EQ(m_boxes.Shown().back().strText, Text(IDS_ANS_RINGS_RANGE, 3, 3));
    });

    // A wider range for the rows below, which try the values at its ends and the ones just
    // outside.
    limits(1, 6);
    const std::vector<std::pair<const char*, bool>> rings = {
        {"0", false}, {"1", true}, {"6", true}, {"7", false}};
    for (const auto& ring : rings) {
        const char* typed = ring.first;
        const bool accepted = ring.second;
        SCOPED_TRACE(typed);
        CScriptedMessageBoxes boxes;
        // An answer is held ready for the question about few rings, so that the row with "1" can
        // go through.
        boxes.Answer({IDOK});
        RunSheet([&](SheetDriver& sheet) {
            ASSERT_TRUE(sheet.Page("Answering"));
            // Lowered to 1 so that the toll-saver count cannot be the reason for refusing a ring
            // count of 1.
            sheet.Type(IDC_ANS_TOLL_SAVER, "1");
            sheet.Type(IDC_ANS_RINGS, typed);
            sheet.Click(IDOK);
            EXPECT_EQ(sheet.IsOpen(), !accepted);
        });
    }

    // Dropping both counts below 2: asked once; Cancel goes back to the ring count.
    kxhelpSetConfigLineInt(kConfig, 1, "AnswerRings", 4);
    // The loop has stored counts of its own, so both are put back to 4 and 2, from where they can
    // drop below 2.
    kxhelpSetConfigLineInt(kConfig, 1, "TollSaverRings", 2);
    CScriptedMessageBoxes boxes;
    // The answers are used in order: OK for the range message, Cancel for the first question, OK
    // when it is asked again.
    boxes.Answer({IDOK, IDCANCEL, IDOK});
    RunSheet([&](SheetDriver& sheet) {
        ASSERT_TRUE(sheet.Page("Answering"));
        sheet.Type(IDC_ANS_RINGS, "1");
        sheet.Click(IDOK);
        // The toll-saver count is now above the ring count.
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].strText, Text(IDS_ANS_TOLL_RANGE, 1));
        sheet.Type(IDC_ANS_TOLL_SAVER, "1");
        sheet.Click(IDOK);
        ASSERT_EQ(boxes.Shown().size(), 2u);
        // Both counts are 1 now: they are in range, and the question follows in place of an error.
        EXPECT_EQ(boxes.Shown()[1].strText, Text(IDS_ANS_FEW_RINGS));
        EXPECT_EQ(boxes.Shown()[1].Buttons(), static_cast<UINT>(MB_OKCANCEL));
        EXPECT_TRUE(sheet.IsOpen());
        EXPECT_EQ(sheet.FocusId(), IDC_ANS_RINGS);
        // Leaving the page and coming back takes the counts over after OK to the question.
        ASSERT_TRUE(sheet.Page("Dialing"));
        // Changing to another page runs the same check as OK does, and so asks the question again;
        // this time the answer lets it pass.
        ASSERT_EQ(boxes.Shown().size(), 3u);
        ASSERT_TRUE(sheet.Page("Answering"));
        sheet.Click(IDOK);
        // Still three boxes: the counts accepted on leaving the page are no longer a drop, so the
        // final OK asks nothing.
        EXPECT_EQ(boxes.Shown().size(), 3u);
        EXPECT_FALSE(sheet.IsOpen());
    });
    EXPECT_EQ(LineValue("AnswerRings"), 1);
    EXPECT_EQ(LineValue("TollSaverRings"), 1);
}

TEST_F(OptionsSheetTest, ASkinChangeWaitsForAFreeLineButTheSettingsAreStored)
{
    // The test relies on this: if the basic skin were current, the click below would ask for the
    // opposite change.
    ASSERT_TRUE(COptionsPropertySheet::IsAdvancedSkinCurrent(m_app->GetSettings()));
    m_host.m_bBusy = TRUE;
    RunSheet([&](SheetDriver& sheet) {
        EXPECT_TRUE(sheet.Checked(IDC_OPTIONS_ADVANCED_SKIN));
        ASSERT_TRUE(sheet.Page("Dialing"));
        // An ordinary setting changed along with the skin, to show that the refused switch does
        // not hold it back.
        sheet.Type(IDC_DIAL_RETRIES, "3");
        sheet.Click(IDC_OPTIONS_ADVANCED_SKIN);
        sheet.Click(IDOK);
        EXPECT_FALSE(sheet.IsOpen());
    });
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_SKIN_SWITCH_BUSY});
    EXPECT_EQ(ConfigValue("PersistentDialRetries"), 3);
    // The host must not have been told to switch; the calls are matched by their beginning,
    // whatever skin they name.
    EXPECT_EQ(std::count_if(m_host.m_calls.begin(), m_host.m_calls.end(),
                            [](const std::string& call) { return call.starts_with("Switch"); }),
              0);

    // Busy, with the skin left as it is: nothing is said.
    RunSheet([&](SheetDriver& sheet) { sheet.Click(IDOK); });
    // m_boxes still holds the message of the first run, so a size of 1 means that nothing was
    // added.
    EXPECT_EQ(m_boxes.Shown().size(), 1u);

    // A free line: the other windows close before the basic skin comes.
    m_host.m_bBusy = FALSE;
    // Cleared so that the positions 0 and 1 below refer to calls of this run.
    m_host.m_calls.clear();
    RunSheet([&](SheetDriver& sheet) {
        sheet.Click(IDC_OPTIONS_ADVANCED_SKIN);
        sheet.Click(IDOK);
    });
    // More calls may follow, since OK also reports the stored options; the first two are what
    // counts, and their order.
    ASSERT_GE(m_host.m_calls.size(), 2u);
    EXPECT_EQ(m_host.m_calls[0], "CloseThreadWindows");
    EXPECT_EQ(m_host.m_calls[1], "SwitchSkin Sleekset Basic");
}

TEST_F(OptionsSheetTest, TheCallerIdPageGoesWhenCallerIdIsSwitchedOff)
{
    const BYTE on[4] = {1, 0, 0, 0};
    // Written before the sheet is opened, because the list of pages is looked at as it stands on
    // opening.
    kxhelpSetRegistryLocalBinary("\\Features", "DisableCallerID", on);
    RunSheet([&](SheetDriver& sheet) {
        EXPECT_EQ(sheet.Captions(),
                  QStringList({"Line", "Answering", "Mailboxes", "Dialing", "On Hold"}));
    });
}

TEST_F(OptionsSheetTest, TheTelephonyPageStoresTheNumberDeviceToolTipsAndLocation)
{
    SetCurrentLocation(1, "212");
    CTapiLocation second;
    second.SetPermanentLocationId(2);
    second.SetLocationName("Office");
    second.SetCountryCode(1);
    second.SetCityCode("617");
    // The second location is saved but not made current, so the page starts with area code 212.
    ASSERT_TRUE(second.Save().ok());
    // A handset entry stored earlier, on a line without a handset: the sound card shows.
    kxhelpSetConfigInt(kConfig, "PlaybackDevice", 2);
    kxhelpSetConfigInt(kConfig, "ToolTips", 0);
    // The text that stands for "no line" comes from the resources. It is expected twice: in the
    // line field and, after OK, as the stored line name.
    const std::string noLine =
        CResourceModuleStack::Process().Current().LoadString(IDS_WIZ_NO_LINE).value_or("");
    RunSheet([&](SheetDriver& sheet) {
        EXPECT_EQ(sheet.Text(IDC_TEL_LOCAL_NUMBER), "555 0100");
        EXPECT_EQ(sheet.Text(IDC_TEL_AREA_CODE), "212");
        EXPECT_EQ(sheet.Text(IDC_TEL_LINE), noLine);
        EXPECT_EQ(sheet.Text(IDC_TEL_PLAYBACK), Text(IDS_TEL_SOUND_CARD));
        EXPECT_FALSE(sheet.Checked(IDC_TEL_TOOL_TIPS));
        // Another location alone is no change of the page, but OK stores it.
        auto* locations = qobject_cast<QComboBox*>(sheet.Control(IDC_TEL_LOCATION));
        // Choosing the other location changes the area code at once to 617, before anything is
        // stored.
        locations->setCurrentIndex(locations->findText("Office"));
        EXPECT_EQ(sheet.Text(IDC_TEL_AREA_CODE), "617");
        // Has to come before the two entries below, which do change the page.
        EXPECT_FALSE(sheet.Enabled(ID_PAGE_REVERT));
        sheet.Click(IDC_TEL_TOOL_TIPS);
        sheet.Type(IDC_TEL_LOCAL_NUMBER, "555 0199");
        sheet.Click(IDOK);
    });
    // The location is kept by the telephony settings and not in the configuration, so it is read
    // from there.
    EXPECT_EQ(CTapiLocation::GetCurrentLocationId(), 2u);
    EXPECT_EQ(kxhelpGetConfigLineString(kConfig, 1, "LocalPhoneNumber", ""), "555 0199");
    EXPECT_EQ(ConfigValue("ToolTips"), 1);
    // The 2 stored before is replaced: the page showed the sound card, and that is stored as 1.
    EXPECT_EQ(ConfigValue("PlaybackDevice"), 1);
    EXPECT_EQ(ConfigText("TapiLineName"), noLine);
}

TEST_F(OptionsSheetTest, TheTelephonyPageRefusesANumberWithoutDigitsAndLocksTheLineInACall)
{
    SetCurrentLocation(1, "212");
    // During a call the line cannot be changed, while the number stays editable and is stored as
    // usual.
    m_host.m_bInCall = TRUE;
    // An empty number is no reason to keep the user on the page: the wizard lets it be skipped.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"", ""},
        {"---", Text(IDS_TEL_NUMBER_INVALID)},
        {"555 0100", ""},
    };
    for (const auto& entry : entries) {
        const auto& number = entry.first;
        const auto& message = entry.second;
        SCOPED_TRACE(number);
        CScriptedMessageBoxes boxes;
        RunSheet([&](SheetDriver& sheet) {
            EXPECT_FALSE(sheet.Enabled(IDC_TEL_LINE));
            sheet.Type(IDC_TEL_LOCAL_NUMBER, number);
            sheet.Click(IDOK);
            // Ties both outcomes together: the sheet stays open exactly when a message is
            // expected.
            EXPECT_EQ(sheet.IsOpen(), !message.empty());
        });
        if (message.empty()) {
            EXPECT_TRUE(boxes.Shown().empty());
        } else {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].strText, message);
        }
    }
    // The area code is the location's, shown and not edited here.
    RunSheet([&](SheetDriver& sheet) {
        const auto* area = qobject_cast<const QLineEdit*>(sheet.Control(IDC_TEL_AREA_CODE));
        ASSERT_NE(area, nullptr);
        // Read-only and not just unchanged: the field must show the location's code but take no
        // typing.
        EXPECT_TRUE(area->isReadOnly());
        EXPECT_EQ(sheet.Text(IDC_TEL_AREA_CODE), "212");
        sheet.Click(IDCANCEL);
    });
}
