/*
 * Drives the panel's mailbox and message keys through Click and Command and checks what the user
 * and an attached OEM server get from them. The cases file messages straight into the current
 * mailbox with addMessage, then call UpdateMessageCount, and only then read the count, the shown
 * messages or the rows of the list. The list control is worked by window messages, with rows
 * counted from 0. Message boxes, popup menus, the recording dialog and the OEM server are replaced
 * by objects that record what was asked and give prepared answers, so that no case waits for a
 * person.
 */
#include "PanelCommandsFixture.h"
#include "panel/CControlSevenSegment.h"
#include "panel/CControlToggleButton.h"
#include "panel/CPanelDialogs.h"
#include "panel/CPanelLevels.h"
#include "panel/CPanelMailboxKeys.h"
#include "platform/win/ui/CMenu.h"
#include "resources/module/PanelCommandIds.h"
#include "resources/module/WindowsIds.h"
#include "store/CAudio.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMsgAddress.h"
#include "tests/support/PopupMenuUser.h"
#include "tests/support/WaitFor.h"
#include "windows/CTreeWnd.h"
#include "windows/ListWindows.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kx::test;

namespace {

// Builds the header and the record by hand and files the message in the inbox under the mailbox's
// own id. The returned pointer is borrowed: the local owner ends with this function, so the
// pointer is good only because the mailbox has taken the message over by then.
CIncoming* addMessage(CMailboxDoc& mailbox, DWORD id, std::int64_t received, bool unread)
{
    MSG_HEADER header;
    header.dwMessageId = id;
    header.dwFolderId = CFolder::kInbox;
    header.dwMailboxId = mailbox.GetMailboxId();
    INCOMING_RECORD record;
    record.bUnread = unread ? TRUE : FALSE;
    record.timeReceived = CTime(received);
    auto message = std::make_unique<CIncoming>(mailbox.Context(), header, record);
    // Taken before the move below, which leaves message empty.
    CIncoming* incoming = message.get();
    // AddMessage is given a named pointer of the base type, so the derived owner is converted here
    // first.
    std::unique_ptr<CMessage> filed = std::move(message);
    EXPECT_EQ(mailbox.AddMessage(filed), 0);
    return incoming;
}

} // namespace

TEST_F(PanelCommandsFixture, MessageCountAndTheShownMessagesOldestFirst)
{
    CMailboxDoc* mailbox = m_panel->GetCurrentMailbox();
    ASSERT_NE(mailbox, nullptr);
    // The ids do not follow the times: message 2 is the oldest and 1 and 3 share the latest time.
    // A list sorted by id or by order of filing would therefore fail below.
    CIncoming* late = addMessage(*mailbox, 1, 3000, false);
    CIncoming* early = addMessage(*mailbox, 2, 1000, false);
    CIncoming* same = addMessage(*mailbox, 3, 3000, false);
    for (DWORD id = 4; id <= 5; ++id)
        addMessage(*mailbox, id, 2000, false);
    CPanelMailboxKeys& keys = m_cmd->MailboxKeys();
    keys.UpdateMessageCount();
    // The text is filled up to two digits, so 5 reads "05"; with 123 messages further down it
    // simply grows to three.
    EXPECT_EQ(Text(5092), "05");
    // The digit display is checked only if the skin has made one.
    if (auto* digits = dynamic_cast<CControlSevenSegment*>(m_panel->GetControl(5043))) {
        EXPECT_EQ(digits->GetValue(), 5u);
    }
    // Held by reference, so the two inserts below show up here without asking again.
    const auto& shown = keys.GetShownMessages();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown.front(), early);
    // Equal times leave the order of these two open, so both orders pass.
    EXPECT_TRUE((shown[3] == same && shown[4] == late) || (shown[3] == late && shown[4] == same));
    // Received at the same time as the two listed last: it goes before both.
    keys.InsertShownMessage(early);
    keys.InsertShownMessage(same);
    // The insert does not look for a message that is already listed: 5 entries and 2 inserts make
    // 7, with two of them twice.
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[0], early);
    EXPECT_EQ(shown[1], early);
    // Two entries of time 1000 and two of time 2000 come first, which makes index 4 the first
    // place among those of time 3000.
    EXPECT_EQ(shown[4], same);

    // Ids 6 to 123 are 118 more messages, 123 with the first five. The recount must give 123 and
    // not 125: the two extra list entries were never filed in the mailbox.
    for (DWORD id = 6; id <= 123; ++id)
        addMessage(*mailbox, id, 5000, false);
    keys.UpdateMessageCount();
    EXPECT_EQ(Text(5092), "123");
}

TEST_F(PanelCommandsFixture, MailboxKeysWalkTheRingPastOneThatDoesNotOpen)
{
    // One mailbox: the keys change nothing.
    Click(5037);
    // The fixture starts on mailbox 0, which is the only one so far.
    EXPECT_EQ(m_panel->GetCurrentMailbox()->GetMailboxId(), 0u);
    AddMailbox(1);
    AddMailbox(2);
    // Mailbox 1's file is gone and the user does not want it made again: it does not open, and
    // the walk goes past it.
    std::string file = m_app->GetMailboxIndex()->GetMailboxFilename(1);
    // ExpandDefDir rewrites the string in place; the name from the index has to pass through it
    // before QFile can use it as a path.
    m_app->ExpandDefDir(file);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
    // The answers are queued beforehand because the question comes up inside the click. IDNO
    // declines to make the file again.
    m_boxes.Answer({IDNO, IDNO, IDNO, IDNO});
    Click(5037);
    EXPECT_EQ(m_panel->GetCurrentMailbox()->GetMailboxId(), 2u);
    // From 2, the last of the ring, the walk starts over at 0.
    Click(5037);
    EXPECT_EQ(m_panel->GetCurrentMailbox()->GetMailboxId(), 0u);
    // 5035 walks the other way: backwards from 0 the next one is the last, mailbox 2.
    Click(5035);
    EXPECT_EQ(m_panel->GetCurrentMailbox()->GetMailboxId(), 2u);
    // Moving on closes the mailbox that was left.
    EXPECT_FALSE(m_app->IsMailboxOpen(0));
    // A switch by menu command goes straight to the mailbox; an unknown one changes nothing.
    Command(11000);
    EXPECT_EQ(m_panel->GetCurrentMailbox()->GetMailboxId(), 0u);
    // The command is 11000 plus the mailbox id, so this asks for mailbox 7, which was never added.
    Command(11007);
    EXPECT_EQ(m_panel->GetCurrentMailbox()->GetMailboxId(), 0u);
    EXPECT_FALSE(m_app->IsMailboxOpen(2));
}

// With a single mailbox there is nothing to switch to and the menu holds its two fixed entries
// alone. From the second mailbox on, an entry is added for both, numbered by base plus mailbox id:
// ids 0 and 3 give 11000 and 11003 in one menu, 10000 and 10003 in the other.
TEST_F(PanelCommandsFixture, MailboxMenusListEveryMailboxOnlyWhenThereAreTwo)
{
    kx::test::PopupMenuUser user;
    const std::vector<UINT>& items = user.items;
    Click(5036, 104);
    EXPECT_EQ(items, (std::vector<UINT>{5053, 5077}));
    AddMailbox(3);
    Click(5036, 104);
    EXPECT_EQ(items, (std::vector<UINT>{5053, 5077, 11000, 11003}));
    Click(5076);
    EXPECT_EQ(items, (std::vector<UINT>{10000, 10003}));
}

namespace {

using PanelMessageListTest = PanelMessageListFixture;

} // namespace

// The first and the last message get a sound and the middle one stays text. Starting on the middle
// one shows both rules: the play key refuses it with a box, and the step keys never stop on it.
TEST_F(PanelMessageListTest, MessageKeysStepOverWhatDoesNotPlay)
{
    CMailboxDoc* mailbox = m_panel->GetCurrentMailbox();
    ASSERT_NE(mailbox, nullptr);
    CIncoming* spoken = addMessage(*mailbox, 1, 1000, false);
    CIncoming* text = addMessage(*mailbox, 2, 2000, false);
    CIncoming* later = addMessage(*mailbox, 3, 3000, false);
    for (CIncoming* message : {spoken, later}) {
        // The second id is that of the message the sound belongs to.
        COMPONENT_IDS ids{1, message->m_Header.dwMessageId};
        ASSERT_EQ(message->AddChild(std::make_unique<CAudio>(ids)), 0);
    }
    m_cmd->MailboxKeys().UpdateMessageCount();
    auto* list = dynamic_cast<CTreeWnd*>(m_panel->GetControl(5046));
    ASSERT_NE(list, nullptr);
    // Finds the row of an item by asking the list for the object behind each row and comparing
    // addresses; -1 if it is not listed. Rows are looked up because messages with parts may take
    // more than one.
    const auto rowOf = [&](CTreeObject* item) {
        for (int row = 0; row < list->CountRows(); ++row) {
            if (reinterpret_cast<CTreeObject*>(
                    list->SendMessage(WM_TREEWND_GETITEM, TREEWND_ITEM_OBJECT, row)) == item)
                return row;
        }
        return -1;
    };
    ASSERT_GE(rowOf(text), 0);
    list->SendMessage(WM_TREEWND_MOVESEL, TREEWND_INDEX, rowOf(text));
    // Nothing to play in the text message.
    Click(5041);
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_PANEL_NOTHING_TO_PLAY});
    // Next goes past it to the next message that has a sound.
    Click(5039);
    CTreeObject* selected = list->GetSelectedItem();
    ASSERT_NE(selected, nullptr);
    // The selection may stand on the message itself or on the sound below it; both count as having
    // reached it.
    EXPECT_TRUE(selected == later || selected->GetParent() == later);
    // Past the end nothing moves.
    const int row = static_cast<int>(list->SendMessage(WM_TREEWND_GETSEL, 0, 0));
    for (int i = 0; i < 3; ++i)
        Click(5039);
    // The row may stay or go further down, but the key must not start again at the top.
    EXPECT_GE(static_cast<int>(list->SendMessage(WM_TREEWND_GETSEL, 0, 0)), row);
    Click(5038);
    selected = list->GetSelectedItem();
    // Going back may stop at either message that has a sound, or at the sound itself, but not at
    // the text message between them.
    EXPECT_TRUE(selected == spoken || selected->GetParent() == spoken || selected == later ||
                selected->GetParent() == later);
}

TEST_F(PanelMessageListTest, ListKeysScrollTheListAndTheGreetingKeyRecordsTheGreeting)
{
    CMailboxDoc* mailbox = m_panel->GetCurrentMailbox();
    ASSERT_NE(mailbox, nullptr);
    // Message 3 is the old fax queue's, which shows its subject: these start past it.
    for (DWORD id = 10; id <= 21; ++id)
        addMessage(*mailbox, id, 1000 * id, id > 19);
    Click(5014);
    m_cmd->MailboxKeys().UpdateMessageCount();
    auto* list = dynamic_cast<CTreeWnd*>(m_panel->GetControl(5046));
    ASSERT_NE(list, nullptr);
    // Scrolling can be tested only if rows are left below the view. nLastVisible counts from 0,
    // hence the + 1.
    ASSERT_GT(list->CountRows(), list->GetPaintInfo().nLastVisible + 1);
    Click(5049);
    EXPECT_EQ(list->GetPaintInfo().nFirstVisible, 1);
    // The first click goes from row 1 back to 0, and the second finds no row above and must leave
    // 0 standing.
    Click(5048);
    Click(5048);
    EXPECT_EQ(list->GetPaintInfo().nFirstVisible, 0);

    // Only a picture for people to look at; nothing is compared with it.
    m_panel->GetWidget()->show();
    m_panel->GetWidget()->grab().save(QString::fromUtf8(::testing::TempDir().c_str()) +
                                      "panel-message-list.png");

    struct GreetingRecorder : CPanelDialogs
    {
        // The other dialogs get neutral answers, as this case is about the greeting alone.
        std::unique_ptr<CMsgAddress> RunDialDialog(CWnd*) override { return nullptr; }
        BOOL IsDialDialogOpen() const override { return FALSE; }
        int RunModemWarning(CWnd*, BOOL&) override { return IDOK; }
        std::optional<std::string> RunRecordGreeting(CWnd*, const std::string& strFolder,
                                                     const std::string&) override
        {
            // Noted before the answer is given, so that a cancelled recording is counted too.
            folders.push_back(strFolder);
            return recorded;
        }
        std::vector<std::string> folders;
        // What the next recording returns: empty for a cancelled one, otherwise the path of the
        // sound file.
        std::optional<std::string> recorded;
    } recorder;
    m_cmd->SetDialogs(&recorder);
    auto* greet = dynamic_cast<CControlToggleButton*>(m_panel->GetControl(5042));
    ASSERT_NE(greet, nullptr);
    // A copy, because the record's own string changes in the second turn.
    const std::string before = mailbox->GetRecordPtr()->strGreetingFilename;
    // Cancelled: the greeting stays. Recorded: it becomes the mailbox's greeting, saved.
    for (const std::optional<std::string>& take :
         {std::optional<std::string>(), std::optional<std::string>("/tmp/take.wav")}) {
        recorder.recorded = take;
        // The command looks at the state of the toggle, and Click alone does not put the key down.
        // It is set here the way a real press would leave it, and the command has to let it up
        // again.
        greet->Check();
        Click(5042);
        EXPECT_FALSE(greet->IsChecked());
        // With no take the old name is expected, with a take its path.
        EXPECT_EQ(mailbox->GetRecordPtr()->strGreetingFilename, take.value_or(before));
    }
    std::string folder = mailbox->GetRecordPtr()->strMailboxDir;
    m_app->ExpandDefDir(folder);
    // Both turns opened the dialog, the cancelled one as well, and both were given the mailbox
    // directory in its expanded form.
    EXPECT_EQ(recorder.folders, (std::vector<std::string>{folder, folder}));
    EXPECT_FALSE(mailbox->IsModified());
    // A key that stays up after the click records nothing.
    Click(5042);
    EXPECT_EQ(recorder.folders.size(), 2u);
}

TEST_F(PanelMessageListTest, AMessageWhoseOriginalIsGoneGives6447ToItsCommands)
{
    AddMailbox(1);
    CMailboxDoc* mailbox = m_panel->GetCurrentMailbox();
    ASSERT_NE(mailbox, nullptr);
    // A reference copy of mailbox 1's message, whose original mailbox 1 no longer holds.
    CIncoming* copy = addMessage(*mailbox, 10, 1000, true);
    // Changed only after filing, since addMessage writes the id of the current mailbox. The header
    // now points at mailbox 1, which has no message 10.
    copy->m_Header.dwMailboxId = 1;
    COMPONENT_IDS ids{20, copy->m_Header.dwMessageId};
    ASSERT_EQ(copy->AddChild(std::make_unique<CAudio>(ids)), 0);
    addMessage(*mailbox, 11, 2000, true);
    m_cmd->MailboxKeys().UpdateMessageCount();
    auto* list = dynamic_cast<CTreeWnd*>(m_panel->GetControl(5046));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(m_cmd->MailboxKeys().GetShownMessages().size(), 2u);
    int refusals = 0;
    for (const UINT command : {45201u, 45601u}) {
        SCOPED_TRACE(command);
        // A new recorder for each command, so that its list holds the boxes of that command only.
        CScriptedMessageBoxes boxes;
        // The pointer travels as a plain number and is read back as a CTreeObject, so it is
        // converted to that base before the cast; the base need not lie at the same address.
        list->SendMessage(WM_TREEWND_MOVESEL, TREEWND_OBJECT,
                          reinterpret_cast<LPARAM>(static_cast<CTreeObject*>(copy)));
        // Selected and checked anew in each turn, so the second command does not depend on what
        // the first did to the selection.
        ASSERT_EQ(list->GetSelectedItem(), copy);
        Command(command);
        EXPECT_EQ(boxes.ShownIds(), std::vector<UINT>{IDS_MESSAGE_GONE});
        refusals += static_cast<int>(boxes.ShownIds().size());
    }
    // The message and the part commands both found it stale.
    EXPECT_EQ(refusals, 2);
}

TEST_F(PanelCommandsFixture, TheOemServerHearsOfTheKeyboardModulesKeysAndTheMessageCount)
{
    // A private message number below 0xC000, which keeps it apart from registered messages in
    // WindowProc.
    constexpr UINT kMarker = WM_USER + 1;
    // The OEM server's window: what the panel posts to it.
    struct ServerWindow : CWnd
    {
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            // RegisterWindowMessage hands out numbers from 0xC000 up, so this keeps what the panel
            // posts and leaves out the window's ordinary traffic.
            if (message >= 0xC000)
                posted.emplace_back(message, wParam);
            else if (message == kMarker)
                ++markers;
            return CWnd::WindowProc(message, wParam, lParam);
        }
        std::vector<std::pair<UINT, WPARAM>> posted;
        int markers = 0;
    } server;
    // Posting needs a real window handle; the window itself can stay hidden.
    ASSERT_TRUE(server.CreateHidden().ok());
    FakeOemServer oem;
    oem.window = server.GetSafeHwnd();
    m_cmd->SetOemServer(&oem);
    // The same name gives the same number wherever it is registered, so the test and the panel
    // agree without sharing a constant.
    const UINT tam = RegisterWindowMessage("HALDEN_TAM_MSG");
    // Everything posted before the marker has arrived when it does.
    const auto drain = [&] {
        // Counted on from the markers already seen, so that drain can be used more than once.
        const int expected = server.markers + 1;
        PostMessage(server.GetSafeHwnd(), kMarker, 0, 0);
        ASSERT_TRUE(waitFor([&] { return server.markers == expected; }));
    };

    // Without the keyboard module the keys tell the server nothing.
    Click(5037);
    drain();
    EXPECT_TRUE(server.posted.empty());
    // Written while the panel is already running: the next click has to notice it.
    ASSERT_TRUE(kxhelpSetRegistryString(
        HKEY_LOCAL_MACHINE, "SOFTWARE\\Marbek Corporation\\Marbek Kexora\\QX_Keyboard_Module",
        "Port", "1"));
    Click(5037);
    Click(5080);
    Click(5011);
    drain();
    // Three clicks, but two messages in all, both with the value 3.
    const std::vector<std::pair<UINT, WPARAM>> keys{{tam, 3}, {tam, 3}};
    EXPECT_EQ(server.posted, keys);

    // Forgets earlier counts, so that the one call below must report the mailbox exactly once.
    oem.counted.clear();
    m_cmd->MailboxKeys().UpdateMessageCount();
    EXPECT_EQ(oem.counted, std::vector<CMailboxDoc*>{m_panel->GetCurrentMailbox()});
    // oem ends with this function while m_cmd lives on in the fixture, so the pointer is taken
    // back first.
    m_cmd->SetOemServer(nullptr);
}

TEST_F(PanelMessageListTest, APhoneProxyHearsWhichMessageTheUserSelected)
{
    FakeOemServer oem;
    m_cmd->SetOemServer(&oem);
    CMailboxDoc* mailbox = m_panel->GetCurrentMailbox();
    ASSERT_NE(mailbox, nullptr);
    for (DWORD id = 10; id <= 12; ++id)
        addMessage(*mailbox, id, 1000 * id, false);
    m_cmd->MailboxKeys().UpdateMessageCount();
    auto* list = dynamic_cast<CTreeWnd*>(m_panel->GetControl(5046));
    ASSERT_NE(list, nullptr);
    // Without the phone proxy nobody is told.
    list->SendMessage(WM_TREEWND_MOVESEL, TREEWND_INDEX, 1);
    EXPECT_TRUE(oem.selected.empty());
    ASSERT_TRUE(kxhelpSetRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvana\\FARLINE SERVER",
                                        "Port", "1"));
    // Row 2 is reported as 3: the server is told a number that counts from 1.
    list->SendMessage(WM_TREEWND_MOVESEL, TREEWND_INDEX, 2);
    // A selection the device asked for is not reported back to it.
    oem.deviceRequest = TRUE;
    list->SendMessage(WM_TREEWND_MOVESEL, TREEWND_INDEX, 0);
    // Only the second of the three selections was passed on. Row 1 came before the proxy was set
    // up, and row 0 came while deviceRequest was set.
    EXPECT_EQ(oem.selected, std::vector<int>{3});
    m_cmd->SetOemServer(nullptr);
}
