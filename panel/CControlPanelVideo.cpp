// The panel around its video support: loading the stack, the keys a video call changes, the
// video dialogs, and the operations the video support asks of the call switches and the call
// handler.
#include "app/CAppLine.h"
#include "calls/CCallState.h"
#include "panel/CControlBitmapTable.h"
#include "panel/CControlPanel.h"
#include "panel/CForegroundDlg.h"
#include "panel/CPanelCallControl.h"
#include "panel/CPanelCallDisplay.h"
#include "panel/CVPUserDirectoryDlg.h"
#include "panel/CVideoCallDlg.h"
#include "panel/CVideoPhoneSupport.h"
#include "panel/CVideoPromptDlg.h"
#include "platform/media/QRVLine.h"
#include "platform/tapi/CTapiLine.h"
#include "platform/win/ui/CChildWnd.h"
#include "resources/module/PanelWindowIds.h"
#include "store/CMsgAddress.h"

#include <QApplication>

namespace {

constexpr UINT kCallKey = 5011;
constexpr UINT kOverlayVideoKey = 5081;
constexpr UINT kReceiveFaxKey = 5087;
constexpr UINT kRecordKey = 5064;
constexpr UINT kInternetKey = 5152;

// A missing control and one that is no bitmap table both make the cast null, so callers can pass
// the result of GetControl without testing it.
void showRow(CChildWnd* control, UINT nRow)
{
    if (auto* key = dynamic_cast<CControlBitmapTable*>(control))
        key->SetRow(nRow, TRUE);
}

} // namespace

void CControlPanel::InitVideoSupport()
{
    m_pVideo->InitVideoSupport();
}

void CControlPanel::EnablePanel(BOOL bEnable)
{
    // The cursor below changes even when there is no widget to enable or disable.
    if (QWidget* widget = GetWidget())
        widget->setEnabled(bEnable != FALSE);
    // Qt keeps override cursors on a stack, so each call with FALSE needs exactly one later call
    // with TRUE. After two FALSE calls and one TRUE the widget is enabled again, but the wait
    // cursor is still shown.
    if (bEnable)
        QApplication::restoreOverrideCursor();
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CControlPanel::ShowVideoKeys(BOOL bOn)
{
    // A skin without the overlay key leaves the fax and record keys untouched too.
    CChildWnd* overlay = GetControl(kOverlayVideoKey);
    if (!overlay)
        return;
    showRow(overlay, bOn ? 1 : 0);
    // These keys run opposite to the overlay key: bOn draws its row 1 and disables them, and
    // turning it off draws row 0 and enables them again.
    for (UINT nID : {kReceiveFaxKey, kRecordKey}) {
        if (CChildWnd* key = GetControl(nID))
            key->EnableWindow(!bOn);
    }
}

void CControlPanel::EnableCallKey(BOOL bEnable)
{
    if (CChildWnd* key = GetControl(kCallKey))
        key->EnableWindow(bEnable);
}

void CControlPanel::ShowInternetMode(BOOL bOn)
{
    showRow(GetControl(kInternetKey), bOn ? 1 : 0);
}

BOOL CControlPanel::IsHandsFreeShown() const
{
    // Without a call display the queries here answer FALSE and the setters do nothing, so they can
    // be called while m_pCallDisplay is null.
    return m_pCallDisplay && m_pCallDisplay->IsHandsFreeShown();
}

void CControlPanel::ShowHandsFree(BOOL bOn)
{
    if (m_pCallDisplay)
        m_pCallDisplay->ShowHandsFree(bOn);
}

void CControlPanel::SetHandsFree(BOOL bOn)
{
    if (m_pCallDisplay)
        m_pCallDisplay->SetHandsFree(bOn);
}

void CControlPanel::OnHandsFree()
{
    if (m_pCallDisplay)
        m_pCallDisplay->OnHandsFree();
}

BOOL CControlPanel::IsMuted() const
{
    return m_pCallDisplay && m_pCallDisplay->IsMuted();
}

BOOL CControlPanel::IsMuteShown() const
{
    return m_pCallDisplay && m_pCallDisplay->IsMuteShown();
}

void CControlPanel::ShowMute(BOOL bOn)
{
    if (m_pCallDisplay)
        m_pCallDisplay->ShowMute(bOn);
}

void CControlPanel::SetMute(BOOL bMute)
{
    if (m_pCallDisplay)
        m_pCallDisplay->SetMute(bMute);
}

void CControlPanel::SetStatusText(UINT nStringId)
{
    if (m_pCallDisplay)
        m_pCallDisplay->SetStatusText(nStringId);
}

void CControlPanel::UpdateCallDuration()
{
    if (m_pCallDisplay)
        m_pCallDisplay->UpdateCallDuration();
}

void CControlPanel::ResetCallTimer()
{
    if (m_pCallDisplay)
        m_pCallDisplay->ResetCallTimer();
}

void CControlPanel::Ring()
{
    if (m_pCallDisplay)
        m_pCallDisplay->Ring();
}

void CControlPanel::StopRing()
{
    if (m_pCallDisplay)
        m_pCallDisplay->StopRing();
}

void CControlPanel::BringToFront()
{
    if (m_pCallDisplay)
        m_pCallDisplay->BringToFront();
}

void CControlPanel::NotifyToPM(int nEvent)
{
    if (m_pCallDisplay)
        m_pCallDisplay->NotifyToPM(nEvent);
}

int CControlPanel::GetCallStateId() const
{
    if (!m_pCalls)
        return CH_STATE_NONE;
    // The call control has its own value for no state. It is mapped here so that callers need to
    // test for CH_STATE_NONE alone, whether the handler or the state is missing.
    const int nState = m_pCalls->GetCurrentStateId();
    return nState == CPanelCallControl::kNoState ? CH_STATE_NONE : nState;
}

BOOL CControlPanel::IsRecentRing() const
{
    return m_pCalls && m_pCalls->IsRecentRing();
}

void CControlPanel::EndCallHandlerVideo()
{
    if (!m_pCalls)
        return;
    // The order matters: the pending messages are dispatched after GoVideoPhone(FALSE), not while
    // the call handler is still in its video mode.
    m_pCalls->GoVideoPhone(FALSE);
    m_pCalls->DispatchPendingMessages();
}

int CControlPanel::GetVideoLineIndex() const
{
    // The media line is just a gate that must exist and be open. The index itself comes from the
    // configured TAPI line, and -1 stands for a failure of either.
    const QRVLine* line = m_app.line.GetKexoraLine();
    if (!line || !line->IsOpen())
        return -1;
    CTapiLine tapiLine;
    if (!m_app.line.FindConfiguredLine(tapiLine))
        return -1;
    return static_cast<int>(tapiLine.GetLineIndex());
}

int CControlPanel::RunUserDirectory(BOOL& bReceiveCalls)
{
    // m_pVPUsers must be set before this call, as it is dereferenced without a test.
    CVPUserDirectoryDlg dialog(this, *m_pVPUsers);
    const int nResult = static_cast<int>(dialog.DoModal());
    // Any result other than IDOK leaves the caller's flag as it was.
    if (nResult == IDOK)
        bReceiveCalls = dialog.GetReceiveCalls();
    return nResult;
}

int CControlPanel::RunVideoCallDialog(CallTexts& texts)
{
    CVideoCallDlg dialog(this);
    // The dialog starts from the caller's texts. Its edits are copied back for OK and for the
    // video button, and the result tells the caller which of the two it was; any other result
    // drops them.
    dialog.Texts() = texts;
    const int nResult = static_cast<int>(dialog.DoModal());
    if (nResult == IDOK || nResult == IDC_VIDEO_CALL_VIDEO)
        texts = dialog.Texts();
    return nResult;
}

int CControlPanel::RunVideoDialPrompt()
{
    CVideoPromptDlg dialog(CVideoPromptDlg::Kind::Dial, this);
    return static_cast<int>(dialog.DoModal());
}

int CControlPanel::RunVideoAnswerPrompt()
{
    CVideoPromptDlg dialog(CVideoPromptDlg::Kind::Answer, this);
    return static_cast<int>(dialog.DoModal());
}

int CControlPanel::RunForegroundQuestion(const std::string& text)
{
    CForegroundDlg dialog(CForegroundDlg::Kind::Question, this, text);
    // The dialog lives on this stack frame, and its address is published just while DoModal runs
    // its own message loop. That is how CancelForegroundQuestion can reach it from a message
    // handled meanwhile. Clearing the pointer before returning keeps it from outliving the dialog.
    m_pIncomingCallDlg = &dialog;
    const int nResult = static_cast<int>(dialog.DoModal());
    m_pIncomingCallDlg = nullptr;
    return nResult;
}

void CControlPanel::RunForegroundNotice(const std::string& text)
{
    CForegroundDlg dialog(CForegroundDlg::Kind::Notice, this, text);
    // The notice has its own pointer, so cancelling a question does not close a notice, nor the
    // other way round.
    m_pNoticeDlg = &dialog;
    dialog.DoModal();
    m_pNoticeDlg = nullptr;
}

void CControlPanel::CancelForegroundQuestion()
{
    // Once the question has been answered the pointer is null, and a late cancel does nothing.
    if (m_pIncomingCallDlg)
        m_pIncomingCallDlg->Cancel();
}

void CControlPanel::CancelForegroundNotice()
{
    if (m_pNoticeDlg)
        m_pNoticeDlg->Cancel();
}
