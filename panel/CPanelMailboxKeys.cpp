/*
 * Runs the panel's mailbox and message controls: it lists the messages of the shown mailbox,
 * changes to another mailbox, and passes key presses on as commands to a mailbox, message or
 * component. UpdateMessageCount rebuilds m_shownMessages for the list control and refreshes the
 * counters and indicators; ShowMailbox calls it after exchanging the current mailbox. The shown
 * mailbox stays open while it is shown, whereas one opened for a single command is closed before
 * the handler returns. Since a listed message or part may have gone meanwhile, OnMessageCommand
 * and OnComponentCommand look it up again by its ids and drop it from the list if it is not found.
 */
#include "panel/CPanelMailboxKeys.h"

#include "app/CAppMailboxes.h"
#include "app/CAppPaths.h"
#include "panel/CControlAnimation.h"
#include "panel/CControlBitmapTable.h"
#include "panel/CControlPanel.h"
#include "panel/CControlSevenSegment.h"
#include "panel/CControlSlider.h"
#include "panel/CControlToggleButton.h"
#include "panel/CPanelCallKeys.h"
#include "panel/CPanelCommands.h"
#include "panel/CPanelDialogs.h"
#include "panel/CPanelLevels.h"
#include "panel/CPanelOemServer.h"
#include "platform/resources/CStringFormatter.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CMenu.h"
#include "resources/module/PanelCommandIds.h"
#include "resources/module/WindowsIds.h"
#include "store/CAudio.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMailboxIndexEntry.h"
#include "store/CMessage.h"
#include "store/CMsgComponent.h"
#include "store/MailboxRecord.h"
#include "windows/CTreeWnd.h"
#include "windows/TreeObjectWidgets.h"

#include <QCursor>
#include <algorithm>

namespace {

constexpr UINT kVoiceMailKey = 5014;
constexpr UINT kMailboxName = 5036;
constexpr UINT kCountDigits = 5043;
constexpr UINT kNewMessages = 5044;
constexpr UINT kMessageList = 5046;
constexpr UINT kCountText = 5092;
constexpr DWORD kConversationFolder = 9;
constexpr UINT kOpenWindowCommand = 45007;
constexpr UINT kNewMessageCommand = 45008;
constexpr UINT kFirstOpenCommand = 10000;
constexpr UINT kFirstSwitchCommand = 11000;

constexpr UINT kTapeWheels = 5045;
constexpr UINT kPlayKey = 5041;
constexpr UINT kListSlider = 5063;
constexpr UINT kPlayCommand = 45601;
constexpr UINT kMessageShortcutCommand = 45202;
constexpr WPARAM kLineUp = 0;        // SB_LINEUP
constexpr WPARAM kLineDown = 1;      // SB_LINEDOWN
constexpr WPARAM kThumbPosition = 4; // SB_THUMBPOSITION
constexpr UINT kGreetingKey = 5042;
constexpr UINT kRecordKey = 5064;

CTime receivedTime(const CTreeObject* message)
{
    // Messages that are not CIncoming get a default CTime, so they still have a defined place in
    // the order.
    const auto* incoming = dynamic_cast<const CIncoming*>(message);
    return incoming ? incoming->GetIncomingRecord().timeReceived : CTime();
}

} // namespace

CPanelMailboxKeys::CPanelMailboxKeys(CPanelCommands& commands) : m_commands(commands) {}

// --- Indicators -------------------------------------------------------------------------------

void CPanelMailboxKeys::InsertShownMessage(CMessage* message)
{
    // After the last message received before it: one received at the same time as listed ones
    // goes before them.
    const CTime time = receivedTime(message);
    // The start is the place when no listed message is older. The walk runs to the end and keeps
    // the spot after the last older one: with 9:00, 10:00 and 10:00 listed, a new 10:00 goes
    // straight after 9:00.
    auto at = m_shownMessages.begin();
    for (auto it = m_shownMessages.begin(); it != m_shownMessages.end(); ++it) {
        if (receivedTime(*it) < time)
            at = std::next(it);
    }
    m_shownMessages.insert(at, message);
}

void CPanelMailboxKeys::UpdateMessageCount()
{
    CControlPanel& panel = m_commands.Panel();
    CMailboxDoc* mailbox = panel.GetCurrentMailbox();
    // Without a current mailbox the list, counters and indicators keep what they showed last.
    if (!mailbox)
        return;
    const CMailboxIndex* index = m_commands.App().mailboxes.GetMailboxIndex();
    if (CChildWnd* name = panel.GetControl(kMailboxName); name && index)
        name->SetWindowText(index->GetMailboxName(mailbox->GetMailboxId()));
    // The list holds plain pointers to messages owned by the mailbox, so it is rebuilt from
    // nothing rather than patched.
    m_shownMessages.clear();
    std::size_t count = 0;
    // Both folders go into one list ordered by time, and a mailbox that lacks one of them is still
    // counted by the other.
    for (const DWORD folderType : {DWORD(CFolder::kInbox), kConversationFolder}) {
        const CFolder* folder = mailbox->GetFolder(folderType);
        if (!folder)
            continue;
        for (CFolder::Position pos = folder->GetFirstMessagePosition(); pos != CFolder::kEnd;) {
            // A position without a message is not counted, so the number shown equals the length
            // of the list.
            if (CMessage* message = folder->GetNextMessage(pos)) {
                ++count;
                InsertShownMessage(message);
            }
        }
    }
    if (auto* digits = dynamic_cast<CControlSevenSegment*>(panel.GetControl(kCountDigits)))
        digits->SetValue(static_cast<UINT>(count));
    if (CChildWnd* text = panel.GetControl(kCountText)) {
        // At least two digits are shown: 7 gives 07 and 123 stays 123. If formatting fails the
        // plain number is used.
        const auto shown = CStringFormatter::Format("%02lu", {count});
        text->SetWindowText(shown ? shown.value() : std::to_string(count));
    }
    if (CTreeWnd* list = MessageList()) {
        list->SetItems(&m_shownMessages);
        list->Invalidate(TRUE);
    }
    if (CPanelOemServer* oem = m_commands.Oem())
        oem->ReportVoiceMessageCount(mailbox);
    ShowNewMessages(mailbox->CountUnreadMessages() > 0);
}

void CPanelMailboxKeys::ShowNewMessages(BOOL bNew)
{
    CControlPanel& panel = m_commands.Panel();
    if (auto* animation = dynamic_cast<CControlAnimation*>(panel.GetControl(kNewMessages))) {
        if (bNew) {
            animation->Start(TRUE, 1);
        } else {
            animation->Stop();
            // The frame is set after the stop, so the picture does not rest on whichever frame the
            // animation had reached.
            animation->SetFrame(0);
        }
    }
    if (auto* key = dynamic_cast<CControlBitmapTable*>(panel.GetControl(kVoiceMailKey))) {
        const CMailboxIndex* index = m_commands.App().mailboxes.GetMailboxIndex();
        // This key asks the index and not bNew, so it can stay animated while the shown mailbox
        // has nothing unread.
        if (index && index->AnyUnreadMail()) {
            key->StartRowAnimation(750, TRUE);
        } else {
            key->StopRowAnimation();
            key->SetRow(0, FALSE);
        }
    }
}

// --- Choosing the mailbox ---------------------------------------------------------------------

void CPanelMailboxKeys::ShowMailbox(CMailboxDoc* mailbox, DWORD dwId)
{
    CControlPanel& panel = m_commands.Panel();
    // Opens and closes are paired: the caller has opened the new mailbox and hands that open over,
    // so it must not close it again. Only the open of the mailbox shown until now is given back
    // here.
    if (CMailboxDoc* old = panel.GetCurrentMailbox())
        m_commands.App().mailboxes.CloseMailbox(old->GetMailboxId());
    panel.SetCurrentMailbox(mailbox, dwId);
    UpdateMessageCount();
}

void CPanelMailboxKeys::StepMailbox(int nDirection)
{
    const CMailboxIndex* index = m_commands.App().mailboxes.GetMailboxIndex();
    const CMailboxDoc* current = m_commands.Panel().GetCurrentMailbox();
    if (!index || !current || index->GetCount() < 2)
        return;
    const auto& entries = index->GetEntries();
    const auto found = std::ranges::find_if(entries, [&](const auto& entry) {
        return entry->m_dwMailboxId == current->GetMailboxId();
    });
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(entries.size());
    // A shown mailbox that is no longer in the index counts as standing at the first entry.
    std::ptrdiff_t at = found == entries.end() ? 0 : found - entries.begin();
    // The index is a ring: at the latest the walk comes back to the shown mailbox, which opens.
    for (std::ptrdiff_t step = 0; step < count; ++step) {
        // Adding the count keeps the remainder from going negative: with three mailboxes, a step
        // of -1 from 0 gives (0 - 1 + 3) % 3 = 2.
        at = (at + nDirection + count) % count;
        const DWORD dwId = entries[static_cast<std::size_t>(at)]->m_dwMailboxId;
        // A mailbox that cannot be opened is passed over and the walk goes on in the same
        // direction.
        if (CMailboxDoc* mailbox = m_commands.App().mailboxes.OpenMailbox(dwId, TRUE))
            return ShowMailbox(mailbox, dwId);
    }
}

void CPanelMailboxKeys::OnSwitchMailbox(UINT nID)
{
    const DWORD dwId = nID - kFirstSwitchCommand;
    const CMailboxIndex* index = m_commands.App().mailboxes.GetMailboxIndex();
    // The number comes from a menu built earlier, so the mailbox is looked up again before it is
    // opened.
    if (!index || !index->FindEntry(dwId))
        return;
    if (CMailboxDoc* mailbox = m_commands.App().mailboxes.OpenMailbox(dwId, TRUE))
        ShowMailbox(mailbox, dwId);
}

void CPanelMailboxKeys::AppendMailboxItems(CMenu& menu, UINT nFirst) const
{
    const CMailboxIndex* index = m_commands.App().mailboxes.GetMailboxIndex();
    const CMailboxData* data = m_commands.App().mailboxes.GetMailboxData();
    if (!index)
        return;
    // String 9614 gives the item format for the mailbox numbers' length.
    const auto format =
        CStringFormatter::Format(m_commands.LoadString(IDS_PANEL_MAILBOX_ITEM),
                                 {static_cast<int>(data ? data->GetMailboxNumberLength() : 1)});
    // The first formatting gives a format in its turn, which is filled here with each mailbox's id
    // and name. If either step fails the item shows the bare name, so the mailbox can still be
    // chosen.
    for (const auto& entry : index->GetEntries()) {
        const auto text =
            format
                ? CStringFormatter::Format(format.value(), {entry->m_dwMailboxId, entry->m_strName})
                : kx::Result<std::string, std::string>(entry->m_strName);
        // The id travels inside the command number and the handler subtracts the same base:
        // mailbox 3 is 10003 for opening and 11003 for switching. A changed base must be changed
        // in both places.
        menu.AppendMenu(MF_STRING, nFirst + entry->m_dwMailboxId,
                        text ? text.value() : entry->m_strName);
    }
}

void CPanelMailboxKeys::OnMailboxNameMenu()
{
    const auto menu = CMenu::Load(IDM_PANEL_MAILBOX_NAME);
    CMenu* popup = menu ? menu->GetSubMenu(0) : nullptr;
    if (!popup)
        return;
    const CMailboxIndex* index = m_commands.App().mailboxes.GetMailboxIndex();
    if (index && index->GetCount() >= 2) {
        popup->AppendMenu(MF_SEPARATOR);
        AppendMailboxItems(*popup, kFirstSwitchCommand);
    }
    const QPoint cursor = QCursor::pos();
    // The popup is a submenu of the loaded menu, which has to stay alive until tracking has
    // returned.
    TrackPopupMenu(*popup, TPM_RIGHTBUTTON, cursor.x(), cursor.y(), &m_commands.Panel());
}

void CPanelMailboxKeys::OnMailboxWindowMenu()
{
    const CMailboxIndex* index = m_commands.App().mailboxes.GetMailboxIndex();
    if (!index || index->GetCount() < 2) {
        // With no choice to offer the menu is skipped and the first open command is posted, which
        // OnOpenMailbox reads as mailbox 0.
        PostMessage(m_commands.Panel().GetSafeHwnd(), WM_COMMAND, kFirstOpenCommand, 0);
        return;
    }
    CMenu menu;
    AppendMailboxItems(menu, kFirstOpenCommand);
    const QPoint cursor = QCursor::pos();
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, cursor.x(), cursor.y(), &m_commands.Panel());
}

void CPanelMailboxKeys::OnOpenMailbox(UINT nID)
{
    const DWORD dwId = nID - kFirstOpenCommand;
    const CMailboxIndex* index = m_commands.App().mailboxes.GetMailboxIndex();
    if (!index || !index->FindEntry(dwId))
        return;
    CMailboxDoc* mailbox = m_commands.App().mailboxes.OpenMailbox(dwId, TRUE);
    if (!mailbox)
        return;
    int nResult = 0;
    mailbox->OnMailboxCommand(m_commands.Panel().GetWidget(), kOpenWindowCommand, &nResult);
    // Gives back the open made for this command; the panel goes on showing the mailbox it had.
    m_commands.App().mailboxes.CloseMailbox(dwId);
}

void CPanelMailboxKeys::OnOpenMailboxWindow()
{
    // Unlike OnOpenMailbox this goes to the shown mailbox, which is open already, so there is
    // nothing to open or close.
    OnMailboxCommand(kOpenWindowCommand);
}

void CPanelMailboxKeys::OnNewMessage()
{
    // A new message belongs to the default mailbox of the settings, which need not be the one on
    // show.
    const DWORD dwId = CMailboxDoc::GetDefaultMailboxId(m_commands.App().settings);
    CMailboxDoc* mailbox = m_commands.App().mailboxes.OpenMailbox(dwId, TRUE);
    if (!mailbox)
        return;
    int nResult = 0;
    mailbox->OnMailboxCommand(m_commands.Panel().GetWidget(), kNewMessageCommand, &nResult);
    m_commands.App().mailboxes.CloseMailbox(dwId);
}

void CPanelMailboxKeys::OnMailboxCommand(UINT nID)
{
    if (CMailboxDoc* mailbox = m_commands.Panel().GetCurrentMailbox()) {
        int nResult = 0;
        mailbox->OnMailboxCommand(m_commands.Panel().GetWidget(), nID, &nResult);
    }
}

// --- The message keys -------------------------------------------------------------------------

CTreeWnd* CPanelMailboxKeys::MessageList() const
{
    // Null when the layout has no list or has another class of control under that number, so
    // callers test the result.
    return dynamic_cast<CTreeWnd*>(m_commands.Panel().GetControl(kMessageList));
}

CTreeObject* CPanelMailboxKeys::PlayableItem(CTreeObject* item)
{
    const auto* message = dynamic_cast<const CMessage*>(item);
    // A message held by its owner stands for its first child, which is null when it has none; any
    // other item stands for itself. Callers must test the result again.
    if (message && message->IsHeldByOwner())
        return item->GetFirstChild();
    return item;
}

void CPanelMailboxKeys::StepMessage(int nDirection)
{
    // Comes before the search, so the stop takes place even when there is no further row to go to.
    m_commands.Stop();
    CTreeWnd* list = MessageList();
    if (!list)
        return;
    int row = static_cast<int>(list->SendMessage(WM_TREEWND_GETSEL, 0, 0));
    // To the next row that plays; past the list's end nothing moves.
    CTreeObject* item = nullptr;
    // Rows that are not audio are passed over: going forward from row 2, with a text in row 3 and
    // audio in row 4, the selection lands on 4. Going back, a row below 0 ends the search without
    // asking the list.
    do {
        row += nDirection;
        item = row < 0 ? nullptr
                       : reinterpret_cast<CTreeObject*>(
                             list->SendMessage(WM_TREEWND_GETITEM, TREEWND_ITEM_OBJECT, row));
        if (item)
            item = PlayableItem(item);
    } while (item && item->GetType() != CAudio::kType);
    if (!item)
        return;
    if (auto* wheels =
            dynamic_cast<CControlAnimation*>(m_commands.Panel().GetControl(kTapeWheels))) {
        // Stepping uses a shorter period than playback, which is why PlayMessage sets its own
        // again before it starts the wheels.
        wheels->SetPeriod(75);
        wheels->Start(FALSE, nDirection);
    }
    list->SendMessage(WM_TREEWND_MOVESEL, TREEWND_INDEX, row);
}

void CPanelMailboxKeys::OnPlay()
{
    // The key works as a toggle: pressed while a sound plays, it only stops it.
    if (m_commands.Levels().IsPlaying())
        return m_commands.Stop();
    CControlPanel& panel = m_commands.Panel();
    auto* play = dynamic_cast<CControlToggleButton*>(panel.GetControl(kPlayKey));
    // The key goes down before the outcome is known, so each failure below has to release it.
    if (play)
        play->Check();
    CTreeWnd* list = MessageList();
    CTreeObject* item = list ? list->GetSelectedItem() : nullptr;
    if (item)
        item = PlayableItem(item);
    auto* component = dynamic_cast<CMsgComponent*>(item);
    if (!component || component->GetType() != CAudio::kType) {
        if (play)
            play->Uncheck();
        return m_commands.Refuse(IDS_PANEL_NOTHING_TO_PLAY, FALSE);
    }
    int nResult = 0;
    // Playback has started only if the command was handled and its result is 0; otherwise the key
    // comes up again.
    if (!component->OnCommand(kPlayCommand, &nResult) || nResult != 0) {
        if (play)
            play->Uncheck();
    }
    // The played message is marked read: the mailbox is written when that changed it.
    if (CMailboxDoc* mailbox = panel.GetCurrentMailbox(); mailbox && !mailbox->SaveModified())
        m_commands.ReportError("The mailbox " + std::to_string(mailbox->GetMailboxId()) +
                               " could not be saved after a message was played.");
}

void CPanelMailboxKeys::OnListStep(int nDirection)
{
    CControlPanel& panel = m_commands.Panel();
    // Slider and list are moved separately, so the step still works on a layout that has only one
    // of them.
    if (auto* slider = dynamic_cast<CControlSlider*>(panel.GetControl(kListSlider)))
        slider->SetValue(slider->GetValue() + nDirection);
    if (CTreeWnd* list = MessageList())
        list->SendMessage(WM_VSCROLL, nDirection < 0 ? kLineUp : kLineDown, 0);
}

void CPanelMailboxKeys::OnMessageShortcut()
{
    // Posted and not called, so the command runs after the key's own handler has returned.
    PostMessage(m_commands.Panel().GetSafeHwnd(), WM_COMMAND, kMessageShortcutCommand, 0);
}

void CPanelMailboxKeys::OnMessageCommand(UINT nID)
{
    CTreeWnd* list = MessageList();
    CTreeObject* item = list ? list->GetSelectedItem() : nullptr;
    // A selected part stands for its message. Types are tested as bits here, so every kind of
    // component matches.
    if (item && (item->GetType() & CMsgComponent::kType) != 0)
        item = item->GetParent();
    auto* message = dynamic_cast<CMessage*>(item);
    if (!message || (message->GetType() & CMessage::kType) == 0)
        return;
    // The mailbox is taken from the message's own header, so the command does not depend on which
    // mailbox the panel shows.
    const DWORD dwMailbox = message->m_Header.dwMailboxId;
    CMailboxDoc* mailbox = m_commands.App().mailboxes.OpenMailbox(dwMailbox, TRUE);
    if (!mailbox)
        return;
    // The list's message may be a reference whose original has gone meanwhile.
    if (CMessage* found = mailbox->FindMessage(message->m_Header.dwMessageId)) {
        int nResult = 0;
        // The command goes to the message found in the mailbox, not to the list's object, and the
        // mailbox stays open until it returns.
        found->OnCommand(m_commands.Panel().GetWidget(), nID, &nResult);
        m_commands.App().mailboxes.CloseMailbox(dwMailbox);
        return;
    }
    DropStaleMessage(*message, dwMailbox);
}

void CPanelMailboxKeys::DropStaleMessage(CMessage& message, DWORD dwMailbox)
{
    // The caller's open is given back here, so callers return straight afterwards and must not
    // close the mailbox themselves. The delete request comes last, after the user has been told.
    m_commands.App().mailboxes.CloseMailbox(dwMailbox);
    m_commands.Refuse(IDS_MESSAGE_GONE, TRUE);
    message.RequestDelete();
}

void CPanelMailboxKeys::OnListSlider()
{
    auto* slider = dynamic_cast<CControlSlider*>(m_commands.Panel().GetControl(kListSlider));
    CTreeWnd* list = MessageList();
    if (!slider || !list)
        return;
    const auto position = static_cast<WORD>(std::max(0, slider->GetValue()));
    // The scroll position goes in the high word and the request in the low one: position 5 gives
    // 0x00050004. A negative slider value was raised to 0 before, as it would turn into a large
    // position.
    list->SendMessage(WM_VSCROLL, kThumbPosition | (static_cast<WPARAM>(position) << 16), 0);
}

void CPanelMailboxKeys::OnListContextMenu()
{
    CTreeWnd* list = MessageList();
    // The menu belongs to the selected row, not to the one under the cursor, and without a
    // selection none appears.
    CTreeObject* item = list ? list->GetSelectedItem() : nullptr;
    if (!item)
        return;
    const QPoint cursor = QCursor::pos();
    ShowTreeObjectContextMenu(*item, TPM_RIGHTBUTTON, cursor.x(), cursor.y(), &m_commands.Panel());
}

void CPanelMailboxKeys::OnComponentCommand(UINT nID)
{
    CTreeWnd* list = MessageList();
    CTreeObject* item = list ? list->GetSelectedItem() : nullptr;
    // The reverse of OnMessageCommand: a selected message stands for its first part. If it has
    // none, the casts below give null and nothing happens.
    if (item && (item->GetType() & CMessage::kType) != 0)
        item = item->GetFirstChild();
    auto* component = dynamic_cast<CMsgComponent*>(item);
    auto* message = component ? dynamic_cast<CMessage*>(component->GetParent()) : nullptr;
    if (!message)
        return;
    const DWORD dwMailbox = message->m_Header.dwMailboxId;
    CMailboxDoc* mailbox = m_commands.App().mailboxes.OpenMailbox(dwMailbox, TRUE);
    if (!mailbox)
        return;
    CMessage* found = mailbox->FindMessage(message->m_Header.dwMessageId);
    if (!found)
        return DropStaleMessage(*message, dwMailbox);
    CMsgComponent* part = nullptr;
    for (const auto& child : found->GetChildList()) {
        auto* candidate = dynamic_cast<CMsgComponent*>(child.get());
        // Parts are matched by id because the message found may be another object than the list's,
        // with part objects of its own.
        if (candidate && candidate->GetIds().dwComponentId == component->GetIds().dwComponentId)
            part = candidate;
    }
    if (!part) {
        m_commands.Refuse(IDS_MESSAGE_GONE, TRUE);
        // The list's part is gone from its message: so it goes from the list too.
        mailbox->RemoveComponent(component);
        m_commands.App().mailboxes.CloseMailbox(dwMailbox);
        // A message whose last part has just been removed has nothing left to show, so it is
        // dropped as well.
        if (message->GetChildList().empty())
            message->RequestDelete();
        return;
    }
    int nResult = 0;
    part->OnCommand(nID, &nResult);
    m_commands.App().mailboxes.CloseMailbox(dwMailbox);
}

void CPanelMailboxKeys::OnRecordGreeting()
{
    CControlPanel& panel = m_commands.Panel();
    auto* key = dynamic_cast<CControlToggleButton*>(panel.GetControl(kGreetingKey));
    // The click's state is read before the stop, which releases the key: a press records, a
    // release (the key was down already) only stops.
    const bool bPressed = !key || key->IsChecked();
    m_commands.Stop();
    if (!bPressed)
        return;
    CMailboxDoc* mailbox = panel.GetCurrentMailbox();
    // On a layout with key 5064 this key is for greetings even when the panel is not idle. Without
    // that key it records a greeting when idle and otherwise acts as the record key of the call.
    if (panel.GetControl(kRecordKey) || m_commands.IsIdle()) {
        CPanelDialogs* dialogs = m_commands.Dialogs();
        if (mailbox && dialogs) {
            // A copy, since the folder is expanded in place and the mailbox's record must keep its
            // unexpanded form.
            std::string strFolder = mailbox->GetRecordPtr()->strMailboxDir;
            m_commands.App().paths.ExpandDefDir(strFolder);
            // Without a file from the dialog the old greeting stays and nothing is written.
            if (const auto file =
                    dialogs->RunRecordGreeting(&panel, strFolder, mailbox->GetRecordQuality())) {
                mailbox->SetGreetingFilename(*file);
                // The mark has to come before SaveModified, which writes the mailbox only when it
                // counts as changed.
                mailbox->SetModifiedFlag();
                if (!mailbox->SaveModified())
                    m_commands.ReportError("The mailbox " +
                                           std::to_string(mailbox->GetMailboxId()) +
                                           " could not be saved with its new greeting.");
            }
        }
    } else {
        m_commands.CallKeys().OnRecord();
    }
    // Both ways of recording end here, so the key does not stay down and the next click counts as
    // a press again.
    if (key)
        key->Uncheck();
}
