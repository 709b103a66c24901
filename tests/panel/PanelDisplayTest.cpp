/*
 * Drives the control panel's display and level code through m_cmd and checks the outcome from
 * outside: the texts of controls 5002, 5003 and 5050, the values kept in the registry, the
 * telephone line's device levels and the pixels of the window. The status line has several sources
 * at once: a set text or a fax page covers the call time, the call time covers an error, and Ready
 * shows when none is left. Telephony has to be started before a test asks for the line or plays a
 * message.
 */
#include "PanelCommandsFixture.h"
#include "panel/CControlText.h"
#include "panel/CControlVUMeter.h"
#include "panel/CPanelCallKeys.h"
#include "panel/CPanelDisplay.h"
#include "panel/CPanelLevels.h"
#include "platform/addrbook/AddrRecord.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/media/QRVApp.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVTypes.h"
#include "resources/module/CallIds.h"
#include "resources/module/PanelCommandIds.h"
#include "store/CDocFile.h"
#include "store/CFolder.h"
#include "store/CMailboxDoc.h"
#include "store/CMsgAddress.h"
#include "store/COutgoing.h"
#include "tests/support/FakeSoundDevice.h"
#include "tests/support/WaitFor.h"
#include "uisupport/ErrorLog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace kx::test;
namespace L = AddrRecordLayout;

namespace {

// Adds one person with a single phone entry labelled Home. ASSERT_TRUE ends just this helper when
// the phone book refuses the record: the test is marked as failed, yet the caller runs on.
void addPerson(const char* first, const char* last, const char* area, const char* number)
{
    ADDR_RECORD record;
    record.SetDword(L::kEntryId, L::kNewPerson);
    SetRecordText(record, L::kNamePart1, L::kNameWidth, first);
    SetRecordText(record, L::kNamePart2, L::kNameWidth, last);
    SetRecordText(record, L::kPhoneEntries + L::kPhoneArea, L::kPhoneAreaWidth, area);
    SetRecordText(record, L::kPhoneEntries + L::kPhoneNumber, L::kPhoneNumberWidth, number);
    SetRecordText(record, L::kPhoneEntries + L::kPhoneText, L::kPhoneTextWidth, "Home");
    ASSERT_TRUE(CAddressBook::Process().AddToPhoneBook({}, record).ok());
}

} // namespace

TEST_F(PanelCommandsFixture, CallerNameComesFromThePhoneBookByTheNumbersParts)
{
    ASSERT_TRUE(CAddressBook::Process().IsOpen());
    addPerson("Alice", "Martin", "", "5551234");
    addPerson("Bob", "Stone", "212", "5559876");
    addPerson("Carl", "Long", "", "4445555");
    // Mode 0 looks the caller up. SetCallerId gets an empty name in the cases below, so a person's
    // name on the panel has to come from the phone book.
    kxhelpSetConfigLineInt(kxhelpGetCurrentConfigurationName(), 1, "CallerIdLookup", 0);
    struct Case
    {
        const char* number;
        const char* name;
    };
    // The last seven digits and the area before them are matched separately. 2125559876 splits
    // into 212 and 5559876 and finds Bob; 3125559876 has the same seven digits with area 312 and
    // finds nobody. The long number ends in Carl's 4445555, with thirteen digits left over for the
    // area.
    const Case cases[] = {
        {"5551234", "Alice Martin"},
        {"2125559876", "Bob Stone"},
        {"3125559876", "Unknown caller"},
        // Twenty digits: the area part does not fit the phone book's field and is not cut to
        // fit, so no stranger with the same last digits is named.
        {"12345678901234445555", "Unknown caller"},
        {"", "Unknown caller"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        m_cmd->SetCallerId("", c.number);
        EXPECT_EQ(Text(5003), c.name);
    }
    // Mode 3 shows the network's name as it comes, an empty one too, without a lookup.
    kxhelpSetConfigLineInt(kxhelpGetCurrentConfigurationName(), 1, "CallerIdLookup", 3);
    // Alice is in the phone book under this number, so an empty text proves that mode 3 did not
    // look her up.
    m_cmd->SetCallerId("", "5551234");
    EXPECT_EQ(Text(5003), "");
    m_cmd->SetCallerId("NETWORK NAME", "5551234");
    EXPECT_EQ(Text(5003), "NETWORK NAME");
    EXPECT_NE(Text(5002), "");
    // The call log takes the caller as shown: the name given and the caller's address.
    EXPECT_EQ(m_app->GetDialedName(), "NETWORK NAME");
    EXPECT_NE(m_app->GetDialedNumber().find("5551234"), std::string::npos)
        << m_app->GetDialedNumber();
}

TEST_F(PanelCommandsFixture, CallerIdDisplayOffKeepsTheCallerBlank)
{
    m_cmd->SetCallerId("Alice", "5551234");
    EXPECT_EQ(Text(5003), "Alice");
    // The setting changes between two calls on the same command object and the second call obeys
    // it, so it is read when a caller arrives and not held from start-up.
    kxhelpSetConfigLineInt(kxhelpGetCurrentConfigurationName(), 1, "CallerIdDisplay", 0);
    // The new caller clears the old one and is not shown; the call handler still learns it.
    m_cmd->SetCallerId("Bob", "5559876");
    EXPECT_EQ(Text(5003), "");
    EXPECT_EQ(Text(5002), "");
    EXPECT_EQ(m_cmd->GetCallerIdName(), "Bob");
}

// Walks through the order of what the status line shows. A covered text is kept, not dropped: the
// error comes back twice, once after the set text is emptied and once after the call timer starts
// anew, and Ready returns when ClearError removes it.
TEST_F(PanelCommandsFixture, StatusLineShowsTheTextThatWins)
{
    CPanelDisplay& display = m_cmd->Display();
    auto* line = dynamic_cast<CControlText*>(m_panel->GetControl(5050));
    ASSERT_NE(line, nullptr);
    display.UpdateStatus();
    EXPECT_EQ(Text(5050), "Ready");
    display.ReportError("The modem did not answer");
    EXPECT_EQ(Text(5050), "Error - see the error log");
    display.SetStatusText("Receiving fax");
    EXPECT_EQ(Text(5050), "Receiving fax");
    display.SetStatusText({});
    EXPECT_EQ(Text(5050), "Error - see the error log");
    display.ResetCallTimer(CTime(1000));
    // The span is 90184 seconds, that is 25 hours, 3 minutes and 4 seconds. The text reads 1:03:04
    // because whole days are not counted in the hours.
    display.UpdateCallDuration(CTime(1000 + 25 * 3600 + 3 * 60 + 4));
    EXPECT_EQ(Text(5050), "Call time 1:03:04");
    display.ResetCallTimer(CTime(2000));
    EXPECT_EQ(Text(5050), "Error - see the error log");
    display.ClearError();
    EXPECT_EQ(Text(5050), "Ready");
    // ClearError also empties the stored text. The ? tells a missing value from an empty one: the
    // value has to exist and be empty.
    EXPECT_EQ(PanelString("LastError").value_or("?"), "");
}

// What the call handler says on the status line during a call is read at a glance: it fits the
// skin's status line whole, with no marquee to wait for.
TEST_F(PanelCommandsFixture, TheCallsStatusTextsFitTheStatusLine)
{
    auto* line = dynamic_cast<CControlText*>(m_panel->GetControl(5050));
    ASSERT_NE(line, nullptr);
    for (UINT id : {IDS_STATUS_RINGING, IDS_STATUS_GREETING, IDS_STATUS_PROMPT,
                    IDS_STATUS_RECORDING, IDS_STATUS_DISK_FULL, IDS_NO_SOUND_DEVICE}) {
        SCOPED_TRACE(id);
        m_cmd->SetStatusTextId(id);
        // An empty text would fit any line, so this check gives the next one its meaning.
        EXPECT_FALSE(line->GetText().empty());
        EXPECT_FALSE(line->IsScrolling()) << line->GetText();
    }
    m_cmd->SetStatusTextId(0);
    EXPECT_EQ(Text(5050), "Ready");
}

TEST_F(PanelCommandsFixture, TheSavedLevelsAndTheStatusLineShowOnceTheCommandsAreInstalled)
{
    // The panel's window is made before its commands, as start-up makes them.
    m_cmd.reset();
    // The commands were built on the panel and go first; the loop below takes both down in the
    // same order.
    m_panel.reset();
    SetPanelInt("SpeakerVolume", 70);
    SetPanelInt("MicrophoneLevel", 30);
    const struct
    {
        bool errorLog;
        const char* status;
    } cases[] = {{false, "Ready"}, {true, "Error - see the error log"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The error of the last run shows while its log is there.
        SetPanelString("LastError", "The modem did not answer");
        QFile log(QString::fromStdString(m_app->GetErrorLogPath()));
        // The log's existence decides, not its content: opening for writing creates an empty file,
        // and that is enough. LastError is stored in both passes, so the stored text alone leaves
        // Ready.
        if (c.errorLog)
            ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        else
            log.remove();
        log.close();
        ASSERT_TRUE(MakePanel());
        m_cmd = std::make_unique<CPanelCommands>(*m_panel, PanelAppOf(*m_app));
        m_cmd->SetCallControl(&m_calls);
        EXPECT_EQ(Text(5050), c.status);
        auto* speaker = dynamic_cast<CControlVUMeter*>(m_panel->GetControl(5065));
        auto* microphone = dynamic_cast<CControlVUMeter*>(m_panel->GetControl(5066));
        ASSERT_NE(speaker, nullptr);
        ASSERT_NE(microphone, nullptr);
        EXPECT_EQ(speaker->GetValue(), 70);
        EXPECT_EQ(microphone->GetValue(), 30);
        m_cmd.reset();
        m_panel.reset();
    }
    ASSERT_TRUE(MakePanel());
    m_cmd = std::make_unique<CPanelCommands>(*m_panel, PanelAppOf(*m_app));
    // One press moves the saved level by one step.
    Click(5006);
    EXPECT_EQ(m_panel->GetSpeakerVolume(), 70 + m_panel->GetSpeakerStep());
}

TEST_F(PanelCommandsFixture, TwoErrorReportsStandBackToBackBeforeOneZeroByte)
{
    const QString path = m_dir.Path("KEXORA.ERR");
    SetErrorLog(path.toStdString(), m_app->GetResources());
    EXPECT_TRUE(m_cmd->Display().ReportError("first"));
    EXPECT_TRUE(m_cmd->Display().ReportError("second"));
    EXPECT_EQ(PanelString("LastError").value_or(""), "second");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_FALSE(bytes.isEmpty());
    // The log is one zero-terminated text, and a second report goes in before the terminator. A
    // zero between the reports would end the text after the first for a reader that stops there.
    EXPECT_EQ(bytes.count('\0'), 1);
    EXPECT_EQ(bytes.back(), '\0');
    EXPECT_LT(bytes.indexOf("first"), bytes.indexOf("second"));
    // A log that cannot be written is the report's answer; the status line still shows it.
    SetErrorLog(m_dir.Path("missing/dir/KEXORA.ERR").toStdString(), m_app->GetResources());
    // Without this the status text checked below could still be the one left by the second report.
    m_cmd->Display().ClearError();
    EXPECT_FALSE(m_cmd->Display().ReportError("third"));
    EXPECT_EQ(Text(5050), "Error - see the error log");
    EXPECT_EQ(PanelString("LastError").value_or(""), "third");
}

TEST_F(PanelCommandsFixture, FaxProgressAsStatusText)
{
    CPanelDisplay& display = m_cmd->Display();
    display.SetStatusText("Dialling");
    struct Step
    {
        int page; // -1: no page change
        UINT status;
        const char* shown;
    };
    // A status acts on the page set before it, and the steps build on one another. 108 leaves
    // Dialling in place while there is no page and gives Page 1 once there is. Page 1 stays set
    // through 40, which adds the percentage, and 0, which takes it off. 109 ends the page display
    // and leaves Ready; Dialling does not come back.
    const Step steps[] = {
        {-1, 108, "Dialling"}, // no page yet: the status line keeps its text
        {1, 108, "Page 1"},    {-1, 40, "Page 1: 40%"}, {-1, 0, "Page 1"},
        {2, 0, "Page 2"},      {-1, 109, "Ready"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.shown);
        if (step.page >= 0)
            display.SetFaxPageNumber(step.page);
        display.SetFaxStatus(step.status);
        EXPECT_EQ(Text(5050), step.shown);
    }
}

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget; true would swallow it and the panel would not
        // paint.
        return false;
    }
};

} // namespace

// Runs one fax call on one panel and one clock, so the order of the steps counts. A repeated value
// must cause no paint at all, neither during the report nor later from the event loop.
TEST_F(PanelCommandsFixture, AFaxCallShowsEachChangeAtOnceAndPaintsNothingShownAgain)
{
    m_panel->ShowWindow(SW_SHOWNORMAL);
    QWidget* widget = m_panel->GetWidget();
    // A shown window gets its first paint through the event loop. Counting starts after the window
    // matches a full rendering, so that paint is not charged to the first step.
    ASSERT_TRUE(waitFor([&] { return Screen(widget) == RenderSelfPainted(widget); }));
    PaintCounter counter(widget);
    CPanelDisplay& display = m_cmd->Display();
    const CTime start(1000);
    display.ResetCallTimer(start);
    // A page through, as the fax stream reports it: its number, then the page's status.
    const auto page = [&](int number) {
        m_cmd->ShowFaxPageNumber(number);
        m_cmd->ShowFaxStatus(IDS_FAX_STATUS_PAGE);
    };
    // A fax received as the call handler reports it: the same texts come again and again (the
    // clock's second, the page's status after its number, the remote station's id).
    const struct
    {
        const char* what;
        std::function<void()> report;
        const char* status;
        // Speaks of the whole window, not of the status line: "hung up" changes the panel while
        // "Call time 00:03" stays, because the caller's name and address go. "a second" and
        // "another second" move the clock to 1 and 2 seconds unseen beneath the fax text, and
        // "ended" then brings up 00:02.
        bool changes;
    } steps[] = {
        {"caller", [&] { m_cmd->SetCallerId("Alice", "5551234"); }, "Ready", true},
        {"the same caller", [&] { m_cmd->SetCallerId("Alice", "5551234"); }, "Ready", false},
        {"line in use", [&] { m_cmd->ShowLineState(TRUE); }, "Ready", true},
        {"line in use again", [&] { m_cmd->ShowLineState(TRUE); }, "Ready", false},
        {"receiving", [&] { m_cmd->ShowFaxStatus(IDS_FAX_STATUS_RECEIVING); }, "Receiving fax",
         true},
        {"a second", [&] { display.UpdateCallDuration(CTime(1001)); }, "Receiving fax", false},
        {"remote id", [&] { m_cmd->ShowFaxRemoteId("FAR END"); }, "Receiving fax", false},
        {"page 1", [&] { page(1); }, "Page 1", true},
        {"page 1 again", [&] { m_cmd->ShowFaxStatus(IDS_FAX_STATUS_PAGE); }, "Page 1", false},
        {"another second", [&] { display.UpdateCallDuration(CTime(1002)); }, "Page 1", false},
        {"page 2", [&] { page(2); }, "Page 2", true},
        {"ended", [&] { m_cmd->ShowFaxStatus(IDS_FAX_STATUS_ENDED); }, "Call time 00:02", true},
        {"ended again", [&] { m_cmd->ShowFaxStatus(IDS_FAX_STATUS_ENDED); }, "Call time 00:02",
         false},
        {"the next second", [&] { display.UpdateCallDuration(CTime(1003)); }, "Call time 00:03",
         true},
        {"that second again", [&] { display.UpdateCallDuration(CTime(1003)); }, "Call time 00:03",
         false},
        {"hung up", [&] { m_cmd->ClearCallerId(); }, "Call time 00:03", true},
        {"cleared again", [&] { m_cmd->ClearCallerId(); }, "Call time 00:03", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = counter.paints;
        step.report();
        // A change shows at once, before the event loop runs.
        const int atOnce = counter.paints - before;
        const QImage shown = Screen(widget);
        QCoreApplication::processEvents();
        if (step.changes)
            EXPECT_GE(atOnce, 1);
        else
            EXPECT_EQ(counter.paints, before) << "nothing changed, yet the panel painted";
        EXPECT_EQ(Text(5050), step.status);
        // A repaint limited to too small an area would pass the count but not this comparison with
        // a full rendering.
        EXPECT_EQ(shown, RenderSelfPainted(widget)) << "the window shows what a whole paint shows";
        // What the comparison painted is done with before the next step.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(Text(5003), "");
    EXPECT_EQ(Text(5002), "");
}

// Levels run from 0 to 100, and the line's device level holds the same 16-bit value in its low and
// high half. Level 50 gives 50 * 65535 / 100 = 32767, which is 7FFF in hex, in both halves; 150 is
// cut to 100 and gives FFFF twice; -5 becomes 0.
TEST_F(PanelCommandsFixture, LevelsAreClampedAndReachTheLineInBothHalves)
{
    ASSERT_TRUE(m_app->StartTelephony());
    QRVLine* line = m_app->GetKexoraLine();
    ASSERT_NE(line, nullptr);
    CPanelLevels& levels = m_cmd->Levels();
    struct Case
    {
        int level;
        int stored;
        DWORD device;
    };
    const Case cases[] = {{150, 100, 0xFFFFFFFF}, {50, 50, 0x7FFF7FFF}, {-5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        levels.SetMicrophoneLevel(c.level);
        levels.SetSpeakerVolume(c.level);
        EXPECT_EQ(m_panel->GetMicVolume(), c.stored);
        EXPECT_EQ(m_panel->GetSpeakerVolume(), c.stored);
        // Starts from 1, which no case expects, so the 0 of the last case must have been written
        // by GetDeviceLevel.
        DWORD mic = 1, speaker = 1;
        ASSERT_EQ(line->GetDeviceLevel(1, &mic), 0);
        ASSERT_EQ(line->GetDeviceLevel(2, &speaker), 0);
        EXPECT_EQ(mic, c.device);
        EXPECT_EQ(speaker, c.device);
    }
    // -1 only shows the stored level again; the line keeps what it has.
    levels.SetSpeakerVolume(40);
    levels.SetSpeakerVolume(-1);
    EXPECT_EQ(m_panel->GetSpeakerVolume(), 40);
    // The speaker keys step by the layout's step.
    Click(5006);
    EXPECT_EQ(m_panel->GetSpeakerVolume(), 40 + m_panel->GetSpeakerStep());
    m_app->StopTelephony();
}

// The request is a record of 14 bytes: three 32-bit values and a 16-bit kind, low byte first.
// Mailbox 2 is left out, so 0 and 1 remain. The selection FFFFFFFF matches neither of them, and
// nSelected comes back as 0.
TEST_F(PanelCommandsFixture, MailboxListRequestIsReadByValueAndChecked)
{
    AddMailbox(1);
    AddMailbox(2);
    const auto record = [](DWORD target, DWORD select, DWORD leaveOut, WORD kind) {
        std::vector<BYTE> bytes;
        for (DWORD v : {target, select, leaveOut})
            for (int i = 0; i < 4; ++i)
                bytes.push_back(BYTE(v >> (8 * i)));
        bytes.push_back(BYTE(kind));
        bytes.push_back(BYTE(kind >> 8));
        return bytes;
    };
    CPanelLevels& levels = m_cmd->Levels();
    auto bytes = record(0, 0xFFFFFFFF, 2, 2);
    const auto answer = levels.OnRetrieveMailboxes(bytes);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->items.size(), 2u);
    EXPECT_EQ(answer->items[0].second, 0u);
    EXPECT_EQ(answer->items[1].second, 1u);
    EXPECT_EQ(answer->nSelected, 0);
    // Short, long and of another kind: nothing is read and nothing changes.
    EXPECT_FALSE(levels.OnRetrieveMailboxes(std::span(bytes).first(13)));
    bytes.push_back(0);
    EXPECT_FALSE(levels.OnRetrieveMailboxes(bytes));
    EXPECT_FALSE(levels.OnRetrieveMailboxes(record(0, 0, 0, 3)));
}

// A request of kind 4 appends the names of the filed documents; with no job, or for another kind,
// the list is emptied. The item "kept", put in beforehand, shows which of the two happened.
TEST_F(PanelCommandsFixture, DocumentListRequestListsThePrintJobsIntoAListOfThisProcess)
{
    const auto record = [](HWND target, DWORD kind) {
        // The record is 16 bytes long, with the target at 4 and the kind at 12. The rest stays EE,
        // so a handler that read the wrong place would not find the kind the test put in.
        std::vector<BYTE> bytes(16, 0xEE);
        const auto put = [&](std::size_t at, DWORD v) {
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = BYTE(v >> (8 * i));
        };
        put(4, static_cast<DWORD>(HwndToParam(target)));
        put(12, kind);
        return bytes;
    };
    CWidgetWnd target;
    auto owned = std::make_unique<QListWidget>();
    QListWidget* list = owned.get();
    ASSERT_TRUE(target.CreateVisible(std::move(owned), "documents").ok());
    list->addItem("kept");
    CPanelLevels& levels = m_cmd->Levels();

    // No print job yet: the list is emptied.
    auto answer = levels.OnRetrieveDocuments(record(target.GetSafeHwnd(), 4));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->bEmpty);
    EXPECT_EQ(list->count(), 0);

    CMailboxDoc* mailbox = m_app->OpenMailbox(0, TRUE);
    ASSERT_NE(mailbox, nullptr);
    MSG_HEADER header;
    header.dwMessageId = 1;
    header.dwFolderId = CFolder::kOutbox;
    auto jobs = std::make_unique<COutgoing>(m_app->GetStoreContext(), header, OUTGOING_RECORD());
    for (const char* name : {"Letter", "Invoice"}) {
        DOC_RECORD doc;
        doc.strName = name;
        ASSERT_EQ(jobs->AddChild(std::make_unique<CDocFile>(COMPONENT_IDS{1, 1}, doc)), 0);
    }
    std::unique_ptr<CMessage> filed = std::move(jobs);
    ASSERT_EQ(mailbox->AddMessage(filed), 0);
    list->addItem("kept");
    answer = levels.OnRetrieveDocuments(record(target.GetSafeHwnd(), 4));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->names, (std::vector<std::string>{"Letter", "Invoice"}));
    // Added to what the list holds.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), "Invoice");
    // Another kind empties the list; a short record changes nothing.
    EXPECT_TRUE(levels.OnRetrieveDocuments(record(target.GetSafeHwnd(), 3))->bEmpty);
    EXPECT_EQ(list->count(), 0);
    list->addItem("kept");
    const auto full = record(target.GetSafeHwnd(), 4);
    EXPECT_FALSE(levels.OnRetrieveDocuments(std::span(full).first(15)));
    EXPECT_EQ(list->count(), 1);
    m_app->CloseMailbox(0);
}

// Starting another message, or failing to, ends the one before. Its part hears of it through
// PlaybackStopped inside the PlayMessage call: the counts are read straight after it, with no
// event loop in between.
TEST_F(PanelCommandsFixture, ASecondPlaybackStopsTheFirstAndTellsItsPart)
{
    ASSERT_TRUE(m_app->StartTelephony());
    FakeSoundDevice sound;
    m_app->GetMediaApp()->SetSoundDevice(&sound);
    struct Part : CTreeObject
    {
        void PlaybackStopped(int) override { ++stopped; }
        int stopped = 0;
    } first, second;
    const std::string prompt = std::string(KX_PROMPT_DIR) + "/0002.wav";
    CPanelLevels& levels = m_cmd->Levels();
    ASSERT_EQ(levels.PlayMessage(prompt, TRUE, &first), 0);
    ASSERT_EQ(levels.PlayMessage(prompt, TRUE, &second), 0);
    EXPECT_EQ(first.stopped, 1);
    EXPECT_EQ(second.stopped, 0);
    EXPECT_TRUE(levels.IsPlaying());
    // A file that does not play stops the one before and leaves nothing playing.
    EXPECT_EQ(levels.PlayMessage(m_dir.Path("none.wav").toStdString(), TRUE, &first),
              QRVERR_NO_FILE);
    EXPECT_EQ(second.stopped, 1);
    EXPECT_FALSE(levels.IsPlaying());
    // The fake is a local object, so the media app has to let go of it before the test returns;
    // this also sets up the case without a device.
    m_app->GetMediaApp()->SetSoundDevice(nullptr);
    // Without a sound device the caller learns why nothing plays.
    EXPECT_EQ(levels.PlayMessage(prompt, TRUE, &first), QRVERR_NO_DEVICE);
    EXPECT_FALSE(levels.IsPlaying());
    m_app->StopTelephony();
}

TEST_F(PanelCommandsFixture, RingWithoutAFileOrWithDoNotDisturbPlaysNothing)
{
    FakeOemServer oem;
    m_cmd->SetOemServer(&oem);
    // Without a ring file the answer is -1, but the device request reaches the OEM server all the
    // same. Under do-not-disturb the answer is 0.
    EXPECT_EQ(m_cmd->Display().Ring(), -1);
    EXPECT_TRUE(oem.deviceRequest);
    Click(5060);
    EXPECT_TRUE(m_panel->GetDoNotDisturb());
    EXPECT_EQ(m_cmd->Display().Ring(), 0);
    EXPECT_FALSE(m_cmd->Display().IsRinging());
    EXPECT_EQ(oem.events, (std::vector<int>{4, 4}));
}

TEST_F(PanelCommandsFixture, BringToFrontRaisesTheHiddenPanelUnlessTheRulesSayNo)
{
    FakeOemServer oem;
    struct Case
    {
        BOOL force;
        bool doNotDisturb;
        bool opxKey;
        bool oem;
        BOOL recentRing;
        bool shown;
    };
    // The panel shows if the call forces or do-not-disturb is off, and the OEM rule does not hold
    // it back. That rule needs the registry key and an OEM server together and no recent ring, so
    // the last row, key without server, shows the panel.
    const Case cases[] = {
        {FALSE, false, false, false, FALSE, true},
        // Do-not-disturb holds only the callers that do not force.
        {FALSE, true, false, false, FALSE, false},
        {TRUE, true, false, false, FALSE, true},
        // With the OEM handset's display the hidden panel stays hidden, but for a ring.
        {FALSE, false, true, true, FALSE, false},
        {TRUE, false, true, true, FALSE, false},
        {FALSE, false, true, true, TRUE, true},
        {FALSE, false, true, false, FALSE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        m_panel->ShowWindow(SW_HIDE);
        m_panel->StoreDoNotDisturb(c.doNotDisturb ? TRUE : FALSE);
        // The key stays once written, as no later row takes it away. Rows without it therefore
        // have to stand before the rows that set it.
        if (c.opxKey) {
            ASSERT_TRUE(
                kxhelpSetRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvana\\OPX", "Port", "1"));
        }
        m_cmd->SetOemServer(c.oem ? &oem : nullptr);
        m_calls.recentRing = c.recentRing;
        m_cmd->Display().BringToFront(c.force);
        EXPECT_EQ(m_panel->GetWidget()->isVisible(), c.shown);
    }
    // The local oem ends with this function, while m_cmd lives on until the fixture takes it down.
    m_cmd->SetOemServer(nullptr);
}

TEST_F(PanelCommandsFixture, BringToFrontPutsThePanelsOpenDialogOnTop)
{
    m_panel->ShowWindow(SW_HIDE);
    QWidget dialog(m_panel->GetWidget(), Qt::Dialog);
    dialog.show();
    // A second window takes the activation, so the dialog has to get it back through BringToFront
    // and cannot just have kept it.
    QWidget other;
    other.show();
    other.activateWindow();
    m_cmd->Display().BringToFront(FALSE);
    EXPECT_TRUE(m_panel->GetWidget()->isVisible());
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &dialog; }));
}
