/*
 * Shows one message in a frame with a header bar, a tool bar and, if the message holds a sound, a
 * sound bar. Header edits live in the controls until SaveInfoBar writes them to the message, so
 * addressing, sending, forwarding, replying and closing call it first and stop when it fails. Idle
 * time runs RouteUpdate, which derives the state of buttons and commands from the message's type
 * and progress; OnCommand then passes a chosen command to the message or its mailbox. Commands
 * without a case here go to the base frame.
 */
#include "windows/CViewerFrame.h"

#include "faxview/CFaxFrame.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CCmdUI.h"
#include "platform/win/ui/CDialogControls.h"
#include "platform/win/ui/CDocTemplate.h"
#include "platform/win/ui/CMDIChildWnd.h"
#include "resources/module/FaxViewIds.h"
#include "resources/module/StoreIds.h"
#include "resources/module/WindowsIds.h"
#include "store/CAudio.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CMsgComponent.h"
#include "store/COutgoing.h"
#include "store/CStoreContext.h"
#include "uisupport/CContextHelp.h"
#include "uisupport/CViewerChildFrame.h"
#include "windows/CTextFrame.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QShortcut>
#include <QToolBar>

namespace {

// IsEditable and the delete command both refuse a message with this id.
constexpr DWORD kOldFaxQueueMessage = 1;
// These two tell COutgoing::Address which recipient list was asked for.
constexpr int kToList = 1;
constexpr int kCopyList = 2;
// The sound bar follows the playing sound at this period.
constexpr UINT_PTR kSoundBarTimer = 1;
// In milliseconds, so four updates a second.
constexpr UINT kSoundBarPeriod = 250;

const std::vector<UINT> kToolBarEntries = {ID_MESSAGE_ADDRESS_TOO,
                                           ID_MAILBOX_NEW_MESSAGE,
                                           ID_MESSAGE_DELETE,
                                           ID_MESSAGE_FORWARD,
                                           ID_MESSAGE_REPLY,
                                           ID_MESSAGE_SEND,
                                           0,
                                           ID_MESSAGE_ATTACH_FILE,
                                           ID_COMPONENT_REMOVE,
                                           0,
                                           ID_FILE_PRINT,
                                           ID_FILE_PRINT_PREVIEW};

} // namespace

// The two functions make the templates for fax and text parts. The first builds its application
// object once and keeps it; the second holds only a reference, so the resource modules must
// outlive this frame.
CViewerFrame::CViewerFrame(CMessage& message, CAppPaths& paths, const CAppImageLists& images,
                           const CResourceModuleStack& resources)
    : CComponentFrame(
          message,
          {[app = CFaxViewApp{message.Context().Settings(), resources}](WORD nIDResource) {
               return CFaxFrame::CreateTemplate(app, nIDResource);
           },
           [&resources](WORD nIDResource) {
               return CTextFrame::CreateTemplate(nIDResource, resources);
           }},
          paths, images),
      m_soundBar(resources)
{
}

// --- Bars ----------------------------------------------------------------------------------

BOOL CViewerFrame::CreateInfoBar()
{
    const HWND hWnd = GetSafeHwnd();
    // Written back when the subject edit loses the focus, while the viewer still stands.
    if (!m_wndInfoBar.CreateInfoBar(*this, [this, hWnd] {
            // The edit can lose the focus while the window is being torn down. The handle is
            // looked up and the pointers are compared before any member is used, so a frame no
            // longer registered under that handle is not touched.
            if (CWnd::FromHandle(hWnd) == this)
                SaveInfoBar();
        }))
        return FALSE;
    // Gives the base frame the dock and the tree of the bar just created, so it cannot come before
    // the creation.
    SetInfoBar(m_wndInfoBar.GetDock(), &m_wndInfoBar.GetTree());
    // F1 asks the window for help: the active part's window, else the viewer.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), GetMainWindow());
    QObject::connect(help, &QShortcut::activated, help, [this] {
        HELPINFO info;
        info.iContextType = HELPINFO_WINDOW;
        // Looked up at each key press, as the active part changes while the viewer is open.
        CWnd* target = MDIGetActive();
        (target ? target : this)->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    });
    return TRUE;
}

BOOL CViewerFrame::CreateToolBar()
{
    if (!GetToolBar().Create(*GetMainWindow(), IDB_VIEWER_TOOLBAR, kToolBarEntries,
                             [this](UINT nID) { PostCommand(nID); }))
        return FALSE;
    // QMainWindow's saveState and restoreState find a tool bar by its object name, so the name has
    // to stay the same from run to run.
    GetToolBar().GetWidget()->setObjectName(QString::number(ID_VIEW_TOOLBAR_BAR));
    return TRUE;
}

// Writes the subject back only if it differs, so merely leaving the field does not refresh the
// mailbox views. The result is the base frame's, and callers give up their action when it is
// FALSE.
BOOL CViewerFrame::SaveInfoBar()
{
    const std::string subject = m_wndInfoBar.GetDlgItemText(IDC_VIEWER_SUBJECT);
    if (m_wndInfoBar.GetWidget() && subject != GetMessage().GetSubject()) {
        GetMessage().SetSubject(subject);
        // The views of the message's folder list the subject, and a viewer may have no mailbox to
        // refresh.
        if (CMailboxDoc* mailbox = GetMailbox())
            mailbox->UpdateViews(GetMessage().GetHeader()->dwFolderId);
    }
    return CComponentFrame::SaveInfoBar();
}

// Refills the header from the message. The subject field is overwritten as well, so text typed
// there must have gone through SaveInfoBar before.
void CViewerFrame::UpdateInfoBar()
{
    CMessage& message = GetMessage();
    m_wndInfoBar.SetDlgItemText(IDC_VIEWER_FROM, message.GetOriginatorText());
    m_wndInfoBar.SetDlgItemText(IDC_VIEWER_TO, message.FormatRecipients());
    m_wndInfoBar.SetDlgItemText(IDC_VIEWER_CC, message.FormatCopyRecipients());
    m_wndInfoBar.SetDlgItemText(IDC_VIEWER_SUBJECT, message.GetSubject());
    // A message with a sound gets the sound bar, also when the sound was added later.
    if (!m_soundBar.GetWidget() && FindSound() && GetMainWindow() &&
        m_soundBar.Create(*GetMainWindow(), [this] { return FindSound(); }))
        SetTimer(kSoundBarTimer, kSoundBarPeriod);
    m_soundBar.Update();
    CComponentFrame::UpdateInfoBar();
}

// Looks at the direct children only and returns the first sound, or null. The child list owns it;
// the sound bar gets a function and not the pointer, so it searches again and does not hold on to
// a sound that was removed.
CAudio* CViewerFrame::FindSound() const
{
    for (const auto& child : GetMessage().GetChildList())
        if (auto* sound = dynamic_cast<CAudio*>(child.get()))
            return sound;
    return nullptr;
}

// --- Enabling ------------------------------------------------------------------------------

BOOL CViewerFrame::IsBeingPrepared() const
{
    const auto* outgoing = dynamic_cast<const COutgoing*>(&GetMessage());
    return outgoing && outgoing->m_bPreparing ? TRUE : FALSE;
}

BOOL CViewerFrame::IsEditable() const
{
    const CMessage& message = GetMessage();
    const auto* outgoing = dynamic_cast<const COutgoing*>(&message);
    // The type is compared besides the cast, so a class derived from COutgoing that reports
    // another type is not editable.
    return outgoing && message.GetType() == COutgoing::kType && !outgoing->m_bPreparing &&
                   !outgoing->IsSending() && message.GetHeader()->dwMessageId != kOldFaxQueueMessage
               ? TRUE
               : FALSE;
}

// Each address field has a button and a label, of which one shows: the button while the message is
// editable, the label otherwise. A control that the bar lacks is skipped.
void CViewerFrame::UpdateAddressButtons(BOOL bEditable)
{
    for (const auto& [button, label] :
         {std::pair{ID_MESSAGE_ADDRESS, IDC_VIEWER_TO_LABEL},
          std::pair{ID_MESSAGE_ADDRESS_COPIES, IDC_VIEWER_CC_LABEL}}) {
        if (QWidget* control = m_wndInfoBar.GetDlgItem(button)) {
            control->setVisible(bEditable != FALSE);
            control->setEnabled(bEditable != FALSE);
        }
        if (QWidget* control = m_wndInfoBar.GetDlgItem(label)) {
            control->setVisible(bEditable == FALSE);
            control->setEnabled(bEditable == FALSE);
        }
    }
}

void CViewerFrame::RouteUpdate(CCmdUI& update)
{
    const CMessage& message = GetMessage();
    switch (update.m_nID) {
    case ID_MESSAGE_ADDRESS_TOO: {
        const BOOL bEditable = IsEditable();
        // A side effect of this query: the header buttons are no part of the tool bar and get
        // their state here.
        UpdateAddressButtons(bEditable);
        update.Enable(bEditable);
        return;
    }
    case ID_MESSAGE_DELETE:
        update.Enable(message.GetHeader()->dwMessageId != kOldFaxQueueMessage &&
                      !IsBeingPrepared());
        return;
    case ID_MESSAGE_FORWARD:
    case ID_MESSAGE_REPLY:
        update.Enable(message.GetType() == CIncoming::kType);
        return;
    case ID_MESSAGE_SEND: {
        // Sending needs at least one child with the component bit in its type; a message with
        // recipients but no part keeps the command disabled.
        bool bPart = false;
        for (const auto& child : message.GetChildList())
            bPart = bPart || (child->GetType() & CMsgComponent::kType) != 0;
        update.Enable(message.GetType() == COutgoing::kType && !IsBeingPrepared() && bPart);
        return;
    }
    case ID_MAILBOX_NEW_MESSAGE:
    case ID_VIEWER_CLOSE:
        update.Enable(TRUE);
        return;
    default:
        CComponentFrame::RouteUpdate(update);
    }
}

void CViewerFrame::RunIdleUpdate()
{
    CComponentFrame::RunIdleUpdate();
    // The header buttons follow the message's state with the address command.
    CCmdUI address(ID_MESSAGE_ADDRESS_TOO);
    // Called for its effect on the header buttons; the state left in the local object is not used.
    RouteUpdate(address);
    GetToolBar().Update([this](CCmdUI& update) { RouteUpdate(update); });
}

// --- Commands ------------------------------------------------------------------------------

BOOL CViewerFrame::OnCommand(UINT nID)
{
    // TRUE means the command was taken, even if its handler then did nothing, for instance because
    // a dialog was cancelled.
    switch (nID) {
    case ID_MESSAGE_ADDRESS:
    case ID_MESSAGE_ADDRESS_TOO:
        OnAddress(kToList);
        return TRUE;
    case ID_MESSAGE_ADDRESS_COPIES:
        OnAddress(kCopyList);
        return TRUE;
    case ID_MESSAGE_DELETE:
        OnDelete();
        return TRUE;
    case ID_MESSAGE_FORWARD:
    case ID_MESSAGE_REPLY:
        OnForwardOrReply(nID);
        return TRUE;
    case ID_MESSAGE_SEND:
        OnSend();
        return TRUE;
    case ID_MAILBOX_NEW_MESSAGE:
        OnNewMessage();
        return TRUE;
    case ID_VIEWER_CLOSE:
        // Goes through WindowProc, so the command obeys the same conditions as closing the window.
        SendMessage(WM_CLOSE);
        return TRUE;
    default:
        return CComponentFrame::OnCommand(nID);
    }
}

void CViewerFrame::OnAddress(int nList)
{
    if (!SaveInfoBar())
        return;
    if (auto* outgoing = dynamic_cast<COutgoing*>(&GetMessage()))
        outgoing->Address(GetWidget(), nList);
}

void CViewerFrame::OnDelete()
{
    CMessage& message = GetMessage();
    // Deletion needs the user's consent, and nothing may use the message after Delete.
    if (message.ConfirmDelete(GetWidget()))
        message.Delete();
}

void CViewerFrame::OnForwardOrReply(UINT nID)
{
    auto* incoming = dynamic_cast<CIncoming*>(&GetMessage());
    // Other kinds of message are ignored here too, so the handler does not rely on the command
    // having been disabled.
    if (!incoming || !SaveInfoBar())
        return;
    // Edits in the open parts are saved before the new message is made from this one.
    SaveAllModified();
    if (nID == ID_MESSAGE_FORWARD)
        incoming->Forward(GetWidget());
    else
        incoming->Reply(GetWidget());
}

void CViewerFrame::OnSend()
{
    auto* outgoing = dynamic_cast<COutgoing*>(&GetMessage());
    if (!outgoing || !SaveInfoBar())
        return;
    SaveAllModified();
    // The viewer closes only after a successful Send; otherwise it stays open with the message.
    if (outgoing->Send(GetWidget()))
        PostClose();
}

void CViewerFrame::OnNewMessage()
{
    // The mailbox files the new draft (a refused one goes with its files), asks for its
    // recipients (a cancelled one is deleted) and has its viewer open a text part.
    int result = 0;
    if (CMailboxDoc* mailbox = GetMailbox())
        mailbox->OnMailboxCommand(GetWidget(), ID_MAILBOX_NEW_MESSAGE, &result);
}

// --- Messages ------------------------------------------------------------------------------

LRESULT CViewerFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // Nothing closes while the message is being prepared for sending.
        if (!SaveInfoBar() || IsBeingPrepared())
            return 0;
        break;
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            ShowViewerHelp(*info, true);
        return 0;
    case WM_TIMER:
        // Other timers are left to the base frame.
        if (wParam == kSoundBarTimer) {
            m_soundBar.Update();
            return 0;
        }
        break;
    default:
        break;
    }
    return CComponentFrame::WindowProc(message, wParam, lParam);
}

BOOL CViewerFrame::OnMenuHelp(UINT nID)
{
    // A part's child window answers for its own commands first.
    if (CComponentFrame::OnMenuHelp(nID))
        return TRUE;
    HELPINFO info;
    info.iContextType = HELPINFO_MENUITEM;
    info.iCtrlId = static_cast<int>(nID);
    // Menu help takes the same way as F1, through WM_HELP in WindowProc. The message is sent, not
    // posted, so the local structure is still there when it is read.
    SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    return TRUE;
}
