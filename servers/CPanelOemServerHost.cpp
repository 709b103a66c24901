/*
 * Carries out the servers' requests by forwarding them to the panel and its command objects, with
 * little logic of its own. The exceptions are placing a call, where the outcome is worked out from
 * the call state, and the message list. Its rows are counted from the shown mailbox's folders,
 * while the selection and the message at a row come from the list control, so a row number is
 * meaningful only while both agree.
 */
#include "servers/CPanelOemServerHost.h"

#include "panel/CControlPanel.h"
#include "panel/CPanelCallControl.h"
#include "panel/CPanelCallKeys.h"
#include "panel/CPanelCommands.h"
#include "panel/CPanelDialer.h"
#include "panel/CPanelLevels.h"
#include "panel/CPanelMailboxKeys.h"
#include "platform/addrbook/CAddressBook.h"
#include "store/CFolder.h"
#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "windows/CTreeWnd.h"

#include <QApplication>
#include <QWidget>

namespace {

constexpr UINT kMessageList = 5046;
// GetKXPersonID's answer for a group or an unknown entry.
constexpr DWORD kNotAPerson = 0xFFFFFFFF;

} // namespace

CPanelOemServerHost::CPanelOemServerHost(CControlPanel& panel, CPanelCommands& commands)
    : m_panel(panel), m_commands(commands)
{
}

BOOL CPanelOemServerHost::IsAdvancedSkin() const
{
    return m_panel.IsAdvancedCpi();
}

void CPanelOemServerHost::SwitchLayout(UINT nFamily)
{
    m_panel.SwitchLayout(nFamily, 0);
}

void CPanelOemServerHost::DialDigit(char digit)
{
    m_commands.Dialer().DialDigit(digit);
}

void CPanelOemServerHost::Redial()
{
    m_commands.Redial();
}

void CPanelOemServerHost::Flash()
{
    m_commands.Flash();
}

BOOL CPanelOemServerHost::IsCallShown() const
{
    return m_commands.IsHandsFreeShown();
}

void CPanelOemServerHost::HandsFree()
{
    m_commands.HandsFree();
}

void CPanelOemServerHost::Hold()
{
    m_commands.Hold();
}

BOOL CPanelOemServerHost::IsMuted() const
{
    return m_commands.IsMuted();
}

void CPanelOemServerHost::SetMute(BOOL bMute)
{
    m_commands.SetMute(bMute);
}

void CPanelOemServerHost::EndPersistentDial()
{
    m_panel.EndPersistentDial();
}

int CPanelOemServerHost::GetSpeakerVolume() const
{
    return m_panel.GetSpeakerVolume();
}

void CPanelOemServerHost::SetSpeakerVolume(int nVolume)
{
    m_commands.Levels().SetSpeakerVolume(nVolume);
}

void CPanelOemServerHost::ToggleRecord()
{
    m_commands.ToggleRecord();
}

BOOL CPanelOemServerHost::ContactAddress(const CMsgAddress& address)
{
    // A number dialled into a call goes to that call; otherwise the panel places a call, which
    // it refuses while the line rings or when the line does not dial.
    const BOOL bInCall = m_commands.IsInCall();
    // Only checked without a call: with one in progress, a recent ring does not stop the number.
    if (!bInCall && (m_commands.IsRecentRing() || !m_commands.Calls()))
        return FALSE;
    m_commands.Dialer().ContactAddress(address, FALSE, FALSE);
    // Nothing is taken from the dialler itself. A number sent into an existing call counts as
    // success; otherwise a call must be in progress by now, so a refusal by the panel shows as
    // FALSE.
    return bInCall || m_commands.IsInCall();
}

std::vector<DWORD> CPanelOemServerHost::GetAddressListPersonIds() const
{
    std::vector<DWORD> ids;
    const CAddressBook& book = CAddressBook::Process();
    auto entries = book.Entries();
    if (!entries)
        return ids;
    for (const AB_ENTRY& entry : entries.value()) {
        // Groups drop out, so an index into the result is not an index into the book: person,
        // group, person gives two ids.
        if (const DWORD person = book.GetKXPersonID(entry.dwEntryId); person != kNotAPerson)
            ids.push_back(person);
    }
    return ids;
}

void CPanelOemServerHost::Stop()
{
    m_commands.Stop();
}

void CPanelOemServerHost::PausePlayback()
{
    m_commands.Levels().PausePlayback();
}

void CPanelOemServerHost::PlayMessage(const std::string& file, BOOL bSpin)
{
    m_commands.Levels().PlayMessage(file, bSpin, nullptr);
}

CMailboxDoc* CPanelOemServerHost::GetCurrentMailbox() const
{
    return m_panel.GetCurrentMailbox();
}

void CPanelOemServerHost::ShowMailbox(CMailboxDoc* pMailbox, DWORD dwId)
{
    m_commands.MailboxKeys().ShowMailbox(pMailbox, dwId);
}

void CPanelOemServerHost::UpdateMessageCount()
{
    m_commands.UpdateMessageCount();
}

BOOL CPanelOemServerHost::IsPanelHiddenOrMinimised() const
{
    const QWidget* widget = m_panel.GetWidget();
    return !widget || widget->isHidden() || widget->isMinimized();
}

BOOL CPanelOemServerHost::IsVoiceMailInFront() const
{
    // Qt returns null here while another application has the focus, so any active window of this
    // program is enough.
    return m_panel.IsVoiceMailLayout() && QApplication::activeWindow() != nullptr;
}

HWND CPanelOemServerHost::GetPanelWindow() const
{
    return m_panel.GetSafeHwnd();
}

void CPanelOemServerHost::SetScreenCalls(BOOL bOn)
{
    m_commands.CallKeys().SetScreenCalls(bOn);
}

void CPanelOemServerHost::ReceiveFax()
{
    m_commands.ReceiveFax();
}

BOOL CPanelOemServerHost::IsDoNotDisturb() const
{
    return m_panel.GetDoNotDisturb();
}

CTreeWnd* CPanelOemServerHost::MessageList() const
{
    // Null when the control is absent or of another type, so each user has to check the pointer.
    return dynamic_cast<CTreeWnd*>(m_panel.GetControl(kMessageList));
}

// Counted from the store, so it works without the list control. An Inbox of 3 and a Conversation
// folder of 2 give 5 rows, numbered 0 to 4; a missing folder adds nothing.
int CPanelOemServerHost::GetRowCount() const
{
    const CMailboxDoc* mailbox = m_panel.GetCurrentMailbox();
    if (!mailbox)
        return 0;
    std::size_t rows = 0;
    for (DWORD folderType : {DWORD(CFolder::kInbox), DWORD(CFolder::kConversation)})
        if (const CFolder* folder = mailbox->GetFolder(folderType))
            rows += folder->GetChildList().size();
    return static_cast<int>(rows);
}

int CPanelOemServerHost::GetSelectedRow() const
{
    CTreeWnd* list = MessageList();
    // The -1 suits the servers' arithmetic: MoveToNext adds 1 and gets row 0, and PlayCurrMessage
    // rejects a negative row.
    return list ? static_cast<int>(list->SendMessage(WM_TREEWND_GETSEL)) : -1;
}

void CPanelOemServerHost::SelectRow(int nRow)
{
    if (CTreeWnd* list = MessageList())
        list->SendMessage(WM_TREEWND_MOVESEL, TREEWND_INDEX, nRow);
}

CMessage* CPanelOemServerHost::GetRowMessage(int nRow) const
{
    CTreeWnd* list = MessageList();
    if (!list)
        return nullptr;
    // The result carries an object address as a number. It must first become a CTreeObject
    // pointer, and the checked cast then yields null for a row that holds something other than a
    // message.
    auto* item = reinterpret_cast<CTreeObject*>(
        list->SendMessage(WM_TREEWND_GETITEM, TREEWND_ITEM_OBJECT, nRow));
    return dynamic_cast<CMessage*>(item);
}

void CPanelOemServerHost::CountRows()
{
    if (CTreeWnd* list = MessageList())
        list->CountRows();
}

BOOL CPanelOemServerHost::IsCallInProgress() const
{
    return m_commands.IsInCall();
}

WORD CPanelOemServerHost::GetCallDirection() const
{
    const CPanelCallControl* calls = m_commands.Calls();
    // Without call control the answer is 0, neither incoming nor outgoing.
    return calls ? calls->GetCallDirection() : 0;
}

BOOL CPanelOemServerHost::IsFaxOrPageRunning() const
{
    return m_commands.IsFaxing() || m_commands.IsPaging();
}

void CPanelOemServerHost::GoHangup()
{
    if (CPanelCallControl* calls = m_commands.Calls())
        calls->GoHangup();
}
