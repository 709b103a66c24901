/*
 * Fills a small details window from one message. ShowMessage picks a layout by the message's
 * class, SetLayout swaps the controls, and the matching Show method writes the texts; the
 * thumbnail comes last, because its label belongs to the layout. Controls exist only while their
 * layout is current, so a layout must be set before anything is written. The address box holds
 * pointers into the shown message, which must live until another message or null is shown. Button
 * and close commands are passed to the mailbox window, not carried out here.
 */
#include "windows/CMessageInfoWnd.h"

#include "app/CAppLine.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinMessages.h"
#include "resources/module/StoreIds.h"
#include "resources/module/WindowsIds.h"
#include "store/CDocFile.h"
#include "store/CFax.h"
#include "store/CIncoming.h"
#include "store/COutgoing.h"
#include "store/CTextMsg.h"

#include <QComboBox>
#include <QLabel>

namespace {

// Compared with the whole transport value, not tested as a bit: 128 takes the pager layout, while
// 129 takes the outgoing one.
constexpr DWORD kPagerOnly = 128;
// The message id for which ShowOutgoing disables the ID_MESSAGE_ADDRESS_TOO button.
constexpr DWORD kReservedMessage = 1;
// The buttons UpdateButtons goes through; one that the current layout lacks is skipped.
const UINT kButtons[] = {ID_MESSAGE_ADDRESS_TOO, ID_MESSAGE_DELETE,   ID_MESSAGE_FORWARD,
                         ID_MESSAGE_REPLY,       ID_MESSAGE_SCHEDULE, ID_MESSAGE_SEND};
const DWORD kNoHelpIds[] = {0, 0};

// Text and time are independent: a state may have no text and still show its send time.
struct StatusText
{
    UINT nID; // 0: no text
    bool bShowTime;
};

// The text of an address's delivery state, in the outgoing layout or in the pager layout.
StatusText statusText(WORD status, WORD retries, bool bPager)
{
    // State 0 depends on the layout. For a pager it gives no text but the time; otherwise it is
    // treated as state 1, where 0 retries give the waiting text and 2 retries the retry text.
    switch (status) {
    case 0:
        if (bPager)
            return {0, true};
        [[fallthrough]];
    case 1:
        return {retries != 0 ? UINT(IDS_STATUS_RETRY) : UINT(IDS_STATUS_WAITING), true};
    case 2:
        return {IDS_STATUS_SENDING, false};
    case 3:
        return {IDS_STATUS_DELIVERED, false};
    case 4:
        return {IDS_STATUS_FAILED, false};
    case 5:
        return {IDS_STATUS_5, false};
    case 6:
        return {IDS_STATUS_6, true};
    case 7:
        return {IDS_STATUS_NO_NUMBER, true};
    // An unknown state leaves the text empty but still shows the time.
    default:
        return {0, true};
    }
}

// Id 0 and a string that cannot be loaded both give an empty text, which clears the control it is
// written to.
std::string loadString(const CResourceModuleStack& resources, UINT nID)
{
    return nID ? resources.Current().LoadString(nID).value_or(std::string()) : std::string();
}

// The image file of the message's thumbnail: the first fax that is no cover page, or the fax
// rendition of the first document or text part that has one.
std::string previewFileOf(CMessage* message)
{
    // A null message fails both casts too, so UpdatePreview can pass the current message
    // unchecked.
    if (!dynamic_cast<CIncoming*>(message) && !dynamic_cast<COutgoing*>(message))
        return {};
    for (const auto& child : message->GetChildList()) {
        std::string path;
        switch (child->GetType()) {
        case CFax::kType:
            if (auto* fax = dynamic_cast<CFax*>(child.get()); fax && !fax->m_bCoverPage)
                path = fax->m_strFaxFilename;
            break;
        case CDocFile::kType:
            if (auto* doc = dynamic_cast<CDocFile*>(child.get()))
                path = doc->GetDocRecord().strFaxFilename;
            break;
        case CTextMsg::kType:
            if (auto* text = dynamic_cast<CTextMsg*>(child.get()))
                path = text->GetTextRecord().strTifFilename;
            break;
        default:
            break;
        }
        // The first child with a file name wins, in list order. With a cover page, then a document
        // without a rendition, then a text with one, the text's file is returned.
        if (!path.empty())
            return path;
    }
    return {};
}

} // namespace

// The four templates are made once and live as long as the window; m_pLayout only points at one of
// them and owns nothing.
CMessageInfoWnd::CMessageInfoWnd(CAppLine& line, const CResourceModuleStack& resources)
    : CContextHelpDialog(IDD_MESSAGE_INFO), m_line(line), m_resources(resources),
      m_pIncoming(std::make_unique<CDialogTemplateReader>(WORD(IDD_INFO_INCOMING))),
      m_pEmpty(std::make_unique<CDialogTemplateReader>(WORD(IDD_INFO_EMPTY))),
      m_pOutgoing(std::make_unique<CDialogTemplateReader>(WORD(IDD_INFO_OUTGOING))),
      m_pPager(std::make_unique<CDialogTemplateReader>(WORD(IDD_INFO_PAGER)))
{
}

CMessageInfoWnd::~CMessageInfoWnd() = default;

const DWORD* CMessageInfoWnd::GetHelpIds() const
{
    return kNoHelpIds;
}

BOOL CMessageInfoWnd::Create(CWnd& mailboxWindow)
{
    // Stored before the window is created, so that a command arriving during creation already has
    // its target.
    m_pMailboxWindow = &mailboxWindow;
    return CContextHelpDialog::Create(&mailboxWindow);
}

WORD CMessageInfoWnd::GetLayoutId() const
{
    if (!m_pLayout)
        return 0;
    const CResourceName& id = m_pLayout->GetTemplateId();
    // A template identified by a name instead of a number also gives 0.
    return id.IsOrdinal() ? id.Ordinal() : 0;
}

// Returns TRUE for null and for the two known kinds, FALSE for another kind, although that also
// gets the empty layout.
BOOL CMessageInfoWnd::ShowMessage(CMessage* message)
{
    // Set before any layout, because SetLayout ends in UpdateButtons, which asks this message
    // about its commands.
    m_pMessage = message;
    BOOL bShown = FALSE;
    if (!message) {
        SetLayout(m_pEmpty.get());
        bShown = TRUE;
    } else if (auto* incoming = dynamic_cast<CIncoming*>(message)) {
        bShown = ShowIncoming(*incoming);
    } else if (auto* outgoing = dynamic_cast<COutgoing*>(message)) {
        bShown = ShowOutgoing(*outgoing);
    } else {
        // A kind this window has no layout for shows nothing of the message before.
        SetLayout(m_pEmpty.get());
    }
    UpdatePreview();
    return bShown;
}

void CMessageInfoWnd::ShowIfLayout()
{
    if (m_pLayout && IsWindow() && !IsWindowVisible()) {
        // Keeps the keyboard focus where it is, so that showing the details does not take it from
        // the window in use.
        GetWidget()->setAttribute(Qt::WA_ShowWithoutActivating);
        ShowWindow(SW_SHOW);
    }
}

void CMessageInfoWnd::SetLayout(CDialogTemplateReader* layout)
{
    // Controls are rebuilt only when the template changes. Two incoming messages in a row use the
    // same controls, which keep their old texts until new ones are written.
    if (layout != m_pLayout) {
        if (m_pLayout)
            m_pLayout->DestroyItems(*this);
        m_pLayout = layout;
        if (m_pLayout)
            m_pLayout->CreateItems(*this);
        // Connected only when the controls are new, so one combo box never gets two connections.
        // With the combo box as context object, the connection ends when the box is destroyed.
        if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_INFO_ADDRESSES)))
            QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                             [this] { OnRecipientSelChange(); });
    }
    // Done even when the layout stays, because the buttons depend on the message as well.
    FitToLayout();
    UpdateButtons();
}

void CMessageInfoWnd::FitToLayout()
{
    if (!m_pLayout || !IsWindow())
        return;
    // The template's size is in dialog units; MapDialogRect turns it into pixels for the current
    // font before the widget is fixed to it.
    QRect rect(QPoint(0, 0), m_pLayout->GetSize());
    MapDialogRect(rect);
    GetWidget()->setFixedSize(rect.size());
}

void CMessageInfoWnd::UpdateButtons()
{
    for (UINT nID : kButtons) {
        if (!GetDlgItem(static_cast<int>(nID)))
            continue;
        BOOL bEnabled = FALSE;
        // Without a message, or when the message does not know the command, the button is disabled
        // whatever the query wrote to the flag.
        if (!m_pMessage || !m_pMessage->QueryCommand(nID, &bEnabled))
            bEnabled = FALSE;
        EnableDlgItem(static_cast<int>(nID), bEnabled);
    }
}

// Shared by the incoming and outgoing layouts; the caller sets the layout first.
void CMessageInfoWnd::ShowHeader(CMessage& message)
{
    SetDlgItemText(IDC_INFO_FROM, message.GetOriginatorText());
    SetDlgItemText(IDC_INFO_TO, message.FormatRecipients());
    SetDlgItemText(IDC_INFO_CC, message.FormatCopyRecipients());
    SetDlgItemText(IDC_INFO_SUBJECT, message.GetSubject());
}

BOOL CMessageInfoWnd::ShowIncoming(CIncoming& message)
{
    SetLayout(m_pIncoming.get());
    ShowHeader(message);
    const INCOMING_RECORD& record = *message.GetIncomingRecord();
    SetDlgItemText(IDC_INFO_RECEIVED, FormatMessageTime(record.timeReceived));
    SetDlgItemText(IDC_INFO_CALLER_NAME, record.strCallerName);
    SetDlgItemText(IDC_INFO_CALLER_NUMBER, record.strCallerNumber);
    return TRUE;
}

BOOL CMessageInfoWnd::ShowOutgoing(COutgoing& message)
{
    if (message.GetTransportTypes() == kPagerOnly)
        return ShowPager(message);
    SetLayout(m_pOutgoing.get());
    ShowHeader(message);
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_INFO_ADDRESSES))) {
        // Clearing and filling the box would otherwise call OnRecipientSelChange on a half-filled
        // list; it is called once below instead.
        const QSignalBlocker quiet(combo);
        combo->clear();
        // Recipients come before copy recipients, and addresses without a name are left out. Each
        // item carries the address's pointer as a number, valid only while the message keeps that
        // address.
        for (const CAddressList* list : {&message.GetRecipients(), &message.GetCopyRecipients()})
            for (const auto& address : *list)
                if (!address->m_strName.empty())
                    combo->addItem(QString::fromStdString(address->m_strName),
                                   QVariant::fromValue(reinterpret_cast<quintptr>(address.get())));
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    }
    // Overrides the state UpdateButtons gave this button inside SetLayout, so it has to come after
    // it.
    EnableDlgItem(ID_MESSAGE_ADDRESS_TOO,
                  message.GetHeader()->dwMessageId != kReservedMessage ? TRUE : FALSE);
    OnRecipientSelChange();
    return TRUE;
}

void CMessageInfoWnd::OnRecipientSelChange()
{
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(IDC_INFO_ADDRESSES));
    // No selection, as with an empty list, blanks the three fields instead of leaving those of the
    // previous address.
    if (!combo || combo->currentIndex() < 0) {
        SetDlgItemText(IDC_INFO_STATUS, {});
        SetDlgItemText(IDC_INFO_RETRIES, {});
        SetDlgItemText(IDC_INFO_SEND_TIME, {});
        return;
    }
    const auto* address =
        reinterpret_cast<const CMsgAddress*>(combo->currentData().value<quintptr>());
    const StatusText text = statusText(address->m_wStatus, address->m_wRetries, false);
    SetDlgItemText(IDC_INFO_STATUS, loadString(m_resources, text.nID));
    // Shown as a signed number: a stored 65535 appears as -1, while statusText still counts it as
    // not zero.
    SetDlgItemText(IDC_INFO_RETRIES, std::to_string(static_cast<short>(address->m_wRetries)));
    SetDlgItemText(IDC_INFO_SEND_TIME,
                   text.bShowTime ? FormatMessageTime(address->GetSendTime()) : std::string());
}

BOOL CMessageInfoWnd::ShowPager(COutgoing& message)
{
    SetLayout(m_pPager.get());
    const CAddressList& recipients = message.GetRecipients();
    if (recipients.empty())
        return TRUE;
    // Only the first recipient is shown in the pager layout.
    const CMsgAddress& address = *recipients.front();
    // Starts as the raw address, which is what is shown if the translation writes nothing.
    std::string displayable = address.m_strAddress;
    m_line.TranslateDisplayableAddress(address.m_strAddress.c_str(), displayable, FALSE, nullptr);
    SetDlgItemText(IDC_INFO_PAGER_NUMBER, displayable);
    SetDlgItemText(IDC_INFO_PAGER_TEXT, message.GetOutgoingRecord()->strText);
    const StatusText text = statusText(address.m_wStatus, address.m_wRetries, true);
    SetDlgItemText(IDC_INFO_PAGER_STATUS, loadString(m_resources, text.nID));
    SetDlgItemText(IDC_INFO_PAGER_RETRIES, std::to_string(static_cast<short>(address.m_wRetries)));
    SetDlgItemText(IDC_INFO_PAGER_SEND_TIME,
                   text.bShowTime ? FormatMessageTime(address.GetSendTime()) : std::string());
    return TRUE;
}

void CMessageInfoWnd::UpdatePreview()
{
    // Messages are compared by image file, so going to another message with the same file reuses
    // the picture.
    const std::string path = previewFileOf(m_pMessage);
    // The thumbnail is built once per image file and kept.
    if (path != m_strPreviewFile) {
        m_strPreviewFile = path;
        m_preview = QPixmap();
        if (!path.empty())
            BuildPreview();
    }
    // Set on each call even if the file is unchanged, because a layout switch may have created a
    // new, empty label.
    if (auto* control = qobject_cast<QLabel*>(GetDlgItem(IDC_INFO_PREVIEW)))
        control->setPixmap(m_strPreviewFile.empty() ? QPixmap() : m_preview);
}

void CMessageInfoWnd::BuildPreview()
{
    // Counted before the checks below, so attempts that give no picture count too.
    ++m_nPreviewBuilds;
    QWidget* control = GetDlgItem(IDC_INFO_PREVIEW);
    if (!control)
        return;
    // A file that is no readable fax leaves no picture, never the one of the message before.
    auto reader = kx::CFaxTiffReader::Open(QString::fromStdString(m_strPreviewFile));
    if (!reader)
        return;
    auto page = reader.value()->ReadPage(0);
    if (!page)
        return;
    // The page is stretched to fill the label exactly; its proportions are not kept.
    const QSize size = control->contentsRect().size();
    m_preview = QPixmap::fromImage(
        page.value().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

BOOL CMessageInfoWnd::OnCommand(WPARAM wParam, LPARAM /*lParam*/)
{
    const WORD nID = LOWORD(wParam);
    // Escape closes the window as its close box does.
    if (nID == IDCANCEL) {
        // Posted to this window itself: the command comes back through OnCommand, passes both
        // tests and is forwarded below, so Escape and the close box end on the same path.
        PostMessage(WM_COMMAND, MAKEWPARAM(WORD(ID_VIEW_INFO_WINDOW), 0), 0);
        return TRUE;
    }
    // Enter is swallowed so that it does not close the window. Selection changes are handled by
    // the combo box's signal.
    if (nID == IDOK || HIWORD(wParam) == CBN_SELCHANGE)
        return TRUE;
    // The message buttons, and the switch of the window, belong to the mailbox window.
    if (m_pMailboxWindow)
        m_pMailboxWindow->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
    return TRUE;
}

LRESULT CMessageInfoWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        PostMessage(WM_COMMAND, MAKEWPARAM(WORD(ID_VIEW_INFO_WINDOW), 0), 0);
        // The base class does not see the message, so the window stays until the mailbox window
        // acts on the command.
        return 0;
    }
    return CContextHelpDialog::WindowProc(message, wParam, lParam);
}
