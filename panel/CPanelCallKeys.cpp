/*
 * Turns the panel's call keys into call-handler operations and keeps flags and key pictures in
 * step with the outcome. A key's handler checks what stands in the way, a Set method carries out
 * the change, and a Show method updates flag and picture. Hands-free, pickup and mute are shown
 * first and put back if the call handler refuses, while hold is shown from the outcome. Hands-free
 * and pickup also begin and end single-digit dialling. Whether the line is in a call, faxing,
 * paging or busy with video is asked of m_commands each time and not stored here.
 */
#include "panel/CPanelCallKeys.h"

#include "app/CAppLine.h"
#include "app/CAppLineCaps.h"
#include "calls/CCallState.h"
#include "panel/CControlAnimation.h"
#include "panel/CControlBitmapTable.h"
#include "panel/CControlPanel.h"
#include "panel/CDirectDialDlg.h"
#include "panel/CPanelCallControl.h"
#include "panel/CPanelCommands.h"
#include "panel/CPanelDialer.h"
#include "panel/CPanelDialogs.h"
#include "panel/CPanelDisplay.h"
#include "panel/CPanelOemServer.h"
#include "panel/CVideoPhoneSupport.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/media/QRVLine.h"
#include "platform/win/ui/DialogConstants.h"
#include "resources/module/PanelCommandIds.h"
#include "resources/module/PanelWindowIds.h"
#include "store/CMailboxDoc.h"

namespace {

constexpr UINT kScreenKey = 5010;
constexpr UINT kCallKey = 5011;
constexpr UINT kPickupKey = 5012;
constexpr UINT kMuteKey = 5013;
constexpr UINT kHoldKey = 5017;
constexpr UINT kTapeWheels = 5045;
constexpr UINT kLineAnimation = 5000;
constexpr UINT kDoNotDisturbKey = 5060;
constexpr UINT kRecordKey = 5064;
constexpr UINT kVideoKey = 5081;
constexpr UINT kHangupPicture = 6402;
constexpr UINT kMessageKeys[] = {5038, 5039, 5040, 5041, 5042};
constexpr DWORD kConversationFolder = 9;
constexpr UINT kNewMessageCommand = 45008;
// The line's mode word: the microphone is muted in hardware.
constexpr DWORD kModeMuted = 0x200;
constexpr const char* kModemCapsKey =
    "SOFTWARE\\Marbek Coproration\\Marbek Kexora\\NBXMF\\MODEMCAPS\\";

} // namespace

CPanelCallKeys::CPanelCallKeys(CPanelCommands& commands) : m_commands(commands) {}

// Gives the IR status that fits the call's direction: 3 for an answered call, and 1 for the user's
// own call, no direction or no call handler. Hold, mute and recording go back to it when they end.
int CPanelCallKeys::CallStatus() const
{
    const CPanelCallControl* calls = m_commands.Calls();
    return calls && calls->GetCallDirection() == CPanelCallControl::kIncoming ? 3 : 1;
}

// --- Hands-free -------------------------------------------------------------------------------

void CPanelCallKeys::OnHandsFree()
{
    // The call key stays disabled while the command runs, the video dialogs included.
    CVideoPhoneSupport& video = m_commands.Panel().GetVideo();
    video.EnableVideoButtons(FALSE);
    if (!OnVideoHandsFree(video))
        RunHandsFree();
    video.EnableVideoButtons(TRUE);
}

// TRUE means the key press is used up and RunHandsFree must not run: an Internet call was placed
// or hung up, or the video state is still launching.
BOOL CPanelCallKeys::OnVideoHandsFree(CVideoPhoneSupport& video)
{
    if (!video.IsMarbekJUX2())
        return video.GetMarbekVideoState() == CVideoPhoneSupport::MARBEKVIDEO_LAUNCHING;
    if (video.IsInternetMode()) {
        // In Internet mode the key places the Internet call and hangs it up.
        if (!m_bHandsFree && !video.HasH323Call()) {
            video.JUX2MakeH323Call(nullptr);
            return TRUE;
        }
        if (m_bHandsFree && video.HasH323Call()) {
            video.HangupH323Call();
            return TRUE;
        }
    }
    // Internet mode also gets here when the hands-free flag and the H.323 call disagree, such as
    // hands-free on without a call. The key then acts on the telephone line, unless video is
    // launching.
    if (!video.IsH324Initialized())
        video.RegisterVideoLine();
    return video.GetMarbekVideoState() == CVideoPhoneSupport::MARBEKVIDEO_LAUNCHING;
}

// Tries the key's meanings in order: answer or hang up a present call, dial the digits already
// typed, ask for a whole number on a pulse line, and last go off the hook for dialling by keys.
void CPanelCallKeys::RunHandsFree()
{
    // The user takes over from a running automatic redial.
    m_commands.Panel().EndPersistentDial();
    if (m_commands.IsInCall() || m_commands.IsRecentRing()) {
        // Within a ring's gap the call key answers, even while the call handler still waits.
        const BOOL bHangUp = m_commands.IsInCall() && m_bHandsFree;
        if (bHangUp && m_commands.IsVideoBusy())
            m_commands.Panel().GetVideo().EndVideoCall();
        // A ring without a call gives bHangUp FALSE, so within the ring's gap the key can only
        // switch hands-free on.
        SetHandsFree(bHangUp ? FALSE : TRUE);
        return;
    }
    if (m_commands.Dialer().DialBufferedDigits(FALSE, FALSE))
        return;
    // Pulses cannot follow keys one at a time: the number is asked for first and dialled whole.
    if (m_commands.Dialer().IsPulseDialing()) {
        CDirectDialDlg dialog(&m_commands.Panel(), FALSE, FALSE);
        const INT_PTR nResult = dialog.DoModal();
        if (nResult == IDCANCEL || dialog.GetNumber().empty())
            return;
        // Only the flag and pictures change here, without GoHandsFree: DialWholeNumber does the
        // dialling, and single-digit dialling is not begun.
        ShowHandsFree(TRUE);
        m_commands.Dialer().DialWholeNumber(dialog.GetNumber(),
                                            nResult == IDC_DIRECT_VIDEO ? TRUE : FALSE);
        return;
    }
    // Off the hook: the user dials with the keys, one digit at a time.
    SetHandsFree(TRUE);
}

// The new state is shown before the call handler is asked, so code that runs during GoHandsFree or
// the message dispatch already sees it. Each way out that does not reach the new state therefore
// has to show the old one again. A request for the state already held does nothing.
void CPanelCallKeys::SetHandsFree(BOOL bOn)
{
    if (bOn == m_bHandsFree)
        return;
    ShowHandsFree(bOn);
    CPanelCallControl* calls = m_commands.Calls();
    if (bOn) {
        BOOL bStopped = FALSE;
        if (m_commands.IsFaxing()) {
            if (!m_commands.Ask(IDS_PANEL_STOP_FAX, TRUE))
                return ShowHandsFree(FALSE);
            calls->StopFaxing(TRUE);
            calls->GoHangup();
            bStopped = TRUE;
        } else if (m_commands.IsPaging()) {
            if (!m_commands.Ask(IDS_PANEL_STOP_PAGER, TRUE))
                return ShowHandsFree(FALSE);
            calls->StopPaging();
            calls->GoHangup();
            bStopped = TRUE;
        }
        ShowHandsFree(TRUE);
        // The messages posted by the stop and the hangup are handled now, so that GoHandsFree
        // starts from the state they leave and not from the fax or pager call.
        if (bStopped)
            calls->DispatchPendingMessages();
        if (CPanelOemServer* oem = m_commands.Oem()) {
            oem->NotifyToPM(0);
            oem->SetIRStatus(1);
            oem->DisplayIRInformation();
        }
    }
    if (m_bHandsFree)
        m_commands.Display().StopRing();
    // Without a call handler the result is 1, which takes the failure path below and puts the
    // display back.
    const int result = calls ? calls->GoHandsFree(m_bHandsFree, FALSE) : 1;
    if (calls)
        calls->DispatchPendingMessages();
    if (result != 0) {
        ShowHandsFree(!bOn);
        // 8: the user cancelled in the call handler's own question; nothing more to say. An
        // automatic redial shows the failure in its own dialog and tries again.
        if (result != 8 && !m_commands.Panel().IsPersistentDialActive())
            m_commands.Refuse(IDS_PANEL_HANDS_FREE_FAILED, TRUE);
        return;
    }
    if (m_bHandsFree)
        m_commands.Dialer().BeginSingleDigitDialing();
    else
        m_commands.Dialer().EndSingleDigitDialing();
}

void CPanelCallKeys::ShowHandsFree(BOOL bOn)
{
    m_bHandsFree = bOn;
    CControlPanel& panel = m_commands.Panel();
    // The last two digits of a layout number select the variant within its family, and hands-free
    // is variant 1: from layout 2301 the family is 2300, so on selects 2301 and off selects 2300.
    const UINT nFamily = panel.GetCurrentLayout() - panel.GetCurrentLayout() % 100;
    if (panel.GetCurrentLayout() != kNoLayout)
        panel.SetLayout(bOn ? nFamily + 1 : nFamily, kCallKey);
    // The key is looked up after the layout change, so no pointer from the previous layout is
    // used.
    if (auto* button = dynamic_cast<CControlBitmapTable*>(panel.GetControl(kCallKey))) {
        m_bCallButtonBlinking = FALSE;
        // ShowCallButton may have left the hangup picture on the key, so the normal table is
        // loaded again before a row is chosen.
        button->SetBitmapTable(kCallKey, 2, 2, FALSE);
        button->StopRowAnimation();
        button->SetRow(bOn ? 1 : 0, TRUE);
    }
    // This also covers a failed attempt that is being put back: digits must not go out singly once
    // hands-free is off.
    if (!bOn)
        m_commands.Dialer().EndSingleDigitDialing();
}

// Sets picture and blinking independently, so a hangup picture can be steady or blinking.
// m_bCallButtonBlinking records a running blink for StopCallButtonBlinking.
void CPanelCallKeys::ShowCallButton(BOOL bHangupPicture, BOOL bBlink)
{
    auto* button = dynamic_cast<CControlBitmapTable*>(m_commands.Panel().GetControl(kCallKey));
    // While hands-free is on the button keeps its picture and never blinks.
    if (!button || m_bHandsFree)
        return;
    if (bBlink) {
        button->StartRowAnimation(300, TRUE);
        m_bCallButtonBlinking = TRUE;
    } else {
        button->StopRowAnimation();
        m_bCallButtonBlinking = FALSE;
    }
    if (bHangupPicture) {
        button->SetBitmapTable(kHangupPicture, 2, 2, FALSE);
        button->SetRow(1, FALSE);
    } else {
        button->SetBitmapTable(kCallKey, 2, 2, FALSE);
        button->SetRow(0, FALSE);
    }
}

void CPanelCallKeys::StopCallButtonBlinking()
{
    // Only a blinking key is reset to the plain call picture; a steady hangup picture stays.
    if (m_bCallButtonBlinking)
        ShowCallButton(FALSE, FALSE);
}

// --- Pickup, mute, hold, flash ----------------------------------------------------------------

void CPanelCallKeys::OnPickup()
{
    // The IR status is set only when the press is about to switch pickup on, which is why the flag
    // is tested before the toggle below.
    if (CPanelOemServer* oem = m_commands.Oem(); oem && !m_bPickup) {
        oem->SetIRStatus(1);
        oem->DisplayIRInformation();
    }
    m_commands.Panel().EndPersistentDial();
    SetPickup(!m_bPickup);
}

void CPanelCallKeys::OnMute()
{
    SetMute(!m_bMute);
}

void CPanelCallKeys::OnHold()
{
    if (m_commands.IsVideoBusy())
        return;
    if (m_commands.IsFaxing())
        return m_commands.Refuse(IDS_PANEL_BUSY_FAXING, TRUE);
    if (m_commands.IsPaging())
        return m_commands.Refuse(IDS_PANEL_BUSY_PAGING, TRUE);
    DWORD dwMode = 0;
    // A muted microphone is released before the hold state changes: a mode of 0x204 contains bit
    // 0x200, so SetMute(FALSE) runs, while 0x004 leaves mute alone. Without a line, or when
    // GetAudioMode fails, the mute state is not touched.
    if (QRVLine* line = m_commands.App().line.GetKexoraLine();
        line && line->GetAudioMode(&dwMode) == 0 && (dwMode & kModeMuted) != 0)
        SetMute(FALSE);
    SetHold(!m_bHold);
}

void CPanelCallKeys::OnFlash()
{
    if (m_commands.IsVideoBusy())
        return;
    if (m_commands.IsFaxing())
        return m_commands.Refuse(IDS_PANEL_BUSY_FAXING, TRUE);
    if (m_commands.IsPaging())
        return m_commands.Refuse(IDS_PANEL_BUSY_PAGING, TRUE);
    if (CPanelCallControl* calls = m_commands.Calls())
        calls->Flash();
}

void CPanelCallKeys::ShowMute(BOOL bOn)
{
    if (auto* key = dynamic_cast<CControlBitmapTable*>(m_commands.Panel().GetControl(kMuteKey)))
        key->SetRow(bOn ? 1 : 0, bOn);
    // The flag is kept even when the layout has no mute key, so the next press still toggles
    // correctly.
    m_bMute = bOn;
}

void CPanelCallKeys::SetMute(BOOL bOn)
{
    // During a video call the stack mutes the call's microphone.
    if (m_commands.IsVideoBusy()) {
        // The video stack takes the call handler's place here, and neither the call handler nor
        // the OEM server is told.
        m_commands.Panel().GetVideo().MuteMarbekAudio(bOn);
        return ShowMute(bOn);
    }
    // Mute means nothing during a fax.
    if (m_commands.IsFaxing())
        return;
    ShowMute(bOn);
    if (CPanelOemServer* oem = m_commands.Oem()) {
        oem->SetIRStatus(bOn ? 5 : CallStatus());
        oem->DisplayIRInformation();
    }
    CPanelCallControl* calls = m_commands.Calls();
    // A missing call handler counts as a refusal, so the key and the flag return to the opposite
    // state.
    if (!calls || calls->SetMute(bOn) != 0)
        ShowMute(!bOn);
}

void CPanelCallKeys::ShowPickup(BOOL bOn)
{
    if (auto* key = dynamic_cast<CControlBitmapTable*>(m_commands.Panel().GetControl(kPickupKey)))
        key->SetRow(bOn ? 1 : 0, bOn);
    m_bPickup = bOn;
    if (!bOn)
        m_commands.Dialer().EndSingleDigitDialing();
}

void CPanelCallKeys::SetPickup(BOOL bOn)
{
    if (bOn == m_bPickup)
        return;
    // The question comes before anything is shown, so a No needs no undoing, unlike in
    // SetHandsFree. A Yes goes straight on to GoPickup; the fax is not stopped separately here.
    if (bOn && m_commands.IsFaxing() && !m_commands.Ask(IDS_PANEL_STOP_FAX, TRUE))
        return;
    ShowPickup(bOn);
    if (bOn)
        m_commands.Display().StopRing();
    CPanelCallControl* calls = m_commands.Calls();
    const int result = calls ? calls->GoPickup(bOn, FALSE) : 1;
    if (calls)
        calls->DispatchPendingMessages();
    // A refused pickup goes back without a message, whereas a refused hands-free tells the user.
    if (result != 0)
        return ShowPickup(!bOn);
    if (bOn)
        m_commands.Dialer().BeginSingleDigitDialing();
    else
        m_commands.Dialer().EndSingleDigitDialing();
}

void CPanelCallKeys::ShowHold(BOOL bOn)
{
    CControlPanel& panel = m_commands.Panel();
    auto* line = dynamic_cast<CControlAnimation*>(panel.GetControl(kLineAnimation));
    auto* key = dynamic_cast<CControlBitmapTable*>(panel.GetControl(kHoldKey));
    if (bOn) {
        if (line)
            line->Start(TRUE, 1);
        m_commands.Display().SetStatusTextId(IDS_PANEL_ON_HOLD);
        if (key)
            key->SetRow(1, TRUE);
    } else {
        if (line)
            line->Stop();
        m_commands.Display().SetStatusText({});
        if (key)
            key->SetRow(0, FALSE);
        // The hold animation and text are gone by now, so the display is rebuilt from whether the
        // line is in use.
        m_commands.Display().ShowLineState(m_commands.Display().IsLineInUse());
    }
    if (CChildWnd* video = panel.GetControl(kVideoKey))
        video->EnableWindow(!bOn);
    m_bHold = bOn;
}

void CPanelCallKeys::SetHold(BOOL bOn)
{
    if (bOn == m_bHold)
        return;
    CPanelCallControl* calls = m_commands.Calls();
    // The call handler is asked first and m_bHold follows only a result of 0. A missing call
    // handler therefore leaves the hold state as it was.
    if (calls && calls->GoHold(bOn) == 0) {
        if (CPanelOemServer* oem = m_commands.Oem()) {
            oem->NotifyToPM(bOn ? 2 : 3);
            oem->SetIRStatus(bOn ? 4 : CallStatus());
            oem->DisplayIRInformation();
        }
        m_bHold = bOn;
    }
    // A refused hold shows the state that holds.
    ShowHold(m_bHold);
}

// --- Screening, recording, do-not-disturb ------------------------------------------------------

void CPanelCallKeys::OnScreenCalls()
{
    if (m_commands.IsFaxing())
        return m_commands.Refuse(IDS_PANEL_BUSY_FAXING, FALSE);
    if (m_commands.IsPaging())
        return m_commands.Refuse(IDS_PANEL_BUSY_PAGING, FALSE);
    // The saved setting serves as the toggle's state. SetScreenCalls writes it only after the call
    // handler agreed, so after a refusal the next press tries the same change again.
    int nScreen = m_commands.App().settings.GetConfigInt("ScreenCalls", 0);
    SetScreenCalls(nScreen == 0);
}

void CPanelCallKeys::SetScreenCalls(BOOL bOn)
{
    // In a layout without the screening key nothing happens at all: neither the call handler nor
    // the setting is touched.
    auto* key = dynamic_cast<CControlBitmapTable*>(m_commands.Panel().GetControl(kScreenKey));
    if (!key)
        return;
    CPanelCallControl* calls = m_commands.Calls();
    if (!calls || !calls->SetCallScreening(bOn))
        return m_commands.Refuse(
            bOn ? IDS_PANEL_SCREENING_ON_FAILED : IDS_PANEL_SCREENING_OFF_FAILED, FALSE);
    // Picture and setting change together, and only on success, so the key matches what the next
    // press will read.
    key->SetRow(bOn ? 1 : 0, TRUE);
    m_commands.App().settings.SetConfigInt("ScreenCalls", bOn ? 1 : 0);
}

void CPanelCallKeys::ShowRecordButton(BOOL bOn)
{
    if (auto* key = dynamic_cast<CControlBitmapTable*>(m_commands.Panel().GetControl(kRecordKey)))
        key->SetRow(bOn ? 1 : 0, bOn);
}

void CPanelCallKeys::SetMessageKeysEnabled(BOOL bEnable)
{
    // Keys that the current layout lacks are passed over.
    for (UINT nID : kMessageKeys) {
        if (CChildWnd* key = m_commands.Panel().GetControl(nID))
            key->EnableWindow(bEnable);
    }
}

void CPanelCallKeys::OnRecord()
{
    if (m_commands.IsVideoBusy())
        return;
    CPanelCallControl* calls = m_commands.Calls();
    const BOOL bRecording = calls && calls->IsRecordingConversation();
    // The modem warning concerns only the start of a recording during a call, so stopping one
    // never asks.
    if (m_commands.IsInCall() && !m_bDontWarnModem && !bRecording) {
        const std::string strLine =
            m_commands.App().settings.GetConfigString("TapiLineName", "").substr(0, 255);
        // The line name, cut to 255 characters, is appended to the key path; when a subkey of that
        // name exists, the warning is skipped.
        if (!m_commands.App().settings.RegistrySubKeyExists(HKEY_LOCAL_MACHINE,
                                                            kModemCapsKey + strLine)) {
            CPanelDialogs* dialogs = m_commands.Dialogs();
            BOOL bDontWarn = FALSE;
            const int answer = dialogs ? dialogs->RunModemWarning(&m_commands.Panel(), bDontWarn)
                                       : CPanelDialogs::kNoWarningDialog;
            // Without a dialogs object the answer is kNoWarningDialog, which lets the recording go
            // on. Any other answer but OK gives up before the key or the call is touched.
            if (answer != IDOK && answer != CPanelDialogs::kNoWarningDialog)
                return;
            // The user's choice counts only together with OK. When no dialog ran, bDontWarn was
            // never filled in and the flag keeps its value.
            if (answer == IDOK)
                m_bDontWarnModem = bDontWarn;
        }
    }
    if (m_commands.IsFaxing())
        return m_commands.Refuse(IDS_PANEL_BUSY_FAXING, TRUE);
    if (m_commands.IsPaging())
        return m_commands.Refuse(IDS_PANEL_BUSY_PAGING, TRUE);
    auto* wheels = dynamic_cast<CControlAnimation*>(m_commands.Panel().GetControl(kTapeWheels));
    if (bRecording) {
        calls->EndConversation();
        ShowRecordButton(FALSE);
        if (CPanelOemServer* oem = m_commands.Oem()) {
            oem->SetIRStatus(CallStatus());
            oem->NotifyToPM(8);
        }
    } else {
        // The key is shown as recording before the attempt; if one of the conditions below fails,
        // the code runs on to the end of the method, which releases it again.
        ShowRecordButton(TRUE);
        CMailboxDoc* mailbox = m_commands.Panel().GetCurrentMailbox();
        // The conditions run from left to right, so RecordConversation is reached only with a
        // mailbox that has the conversation folder, a line that can record, a call in progress and
        // a call handler.
        if (mailbox && mailbox->GetFolder(kConversationFolder) &&
            m_commands.App().caps.CanRecordConversation(TRUE) && m_commands.IsInCall() && calls &&
            calls->RecordConversation(mailbox->GetMailboxId()) == 0) {
            if (CPanelOemServer* oem = m_commands.Oem()) {
                oem->NotifyToPM(7);
                oem->SetIRStatus(7);
                oem->DisplayIRInformation();
            }
            int nSpin = m_commands.App().settings.GetConfigInt("SpinTapeWheels", 1);
            if (nSpin != 0 && wheels) {
                wheels->SetPeriod(200);
                wheels->Start(TRUE, 1);
            }
            // The message keys stay disabled for the length of the recording; the press that ends
            // it enables them again at the end of this method.
            SetMessageKeysEnabled(FALSE);
            return;
        }
    }
    // Reached after a recording has ended and after a start that failed; a successful start has
    // already returned.
    if (wheels)
        wheels->Stop();
    SetMessageKeysEnabled(TRUE);
    ShowRecordButton(FALSE);
}

void CPanelCallKeys::OnDoNotDisturb()
{
    SetDoNotDisturb(!m_commands.Panel().GetDoNotDisturb());
    if (CPanelOemServer* oem = m_commands.Oem(); oem && oem->IsPhoneProxyInstalled())
        oem->NotifyToPM(28);
}

void CPanelCallKeys::SetDoNotDisturb(BOOL bOn)
{
    CControlPanel& panel = m_commands.Panel();
    // The panel holds the flag, so it is compared there. An unchanged state neither stores
    // anything nor stops a ring.
    if (bOn == panel.GetDoNotDisturb())
        return;
    panel.StoreDoNotDisturb(bOn);
    // A ring that is already sounding is silenced at once, not only the ones to come.
    if (bOn)
        m_commands.Display().StopRing();
    if (auto* key = dynamic_cast<CControlBitmapTable*>(panel.GetControl(kDoNotDisturbKey)))
        key->SetRow(bOn ? 1 : 0, FALSE);
}

// --- Faxes ------------------------------------------------------------------------------------

void CPanelCallKeys::TakeCallAsFax()
{
    CPanelCallControl* calls = m_commands.Calls();
    // The mailbox is made active before GoReceiveFax, so that reception begins with it. Without a
    // current mailbox no change is requested.
    if (CMailboxDoc* mailbox = m_commands.Panel().GetCurrentMailbox())
        calls->SetActiveMailbox(mailbox->GetMailboxId());
    calls->GoReceiveFax();
    // The keys are released only after the call has been handed to fax reception. Each of these
    // calls returns at once when its state is already off.
    SetHandsFree(FALSE);
    SetPickup(FALSE);
    SetHold(FALSE);
}

void CPanelCallKeys::OnReceiveFax()
{
    if (!m_commands.IsLiveCall())
        return;
    CPanelOemServer* oem = m_commands.Oem();
    // With the phone proxy installed the call is taken as a fax without asking.
    const BOOL bAsk = !(oem && oem->IsPhoneProxyInstalled());
    if (bAsk && !m_commands.Ask(IDS_PANEL_TAKE_AS_FAX, FALSE))
        return;
    TakeCallAsFax();
}

void CPanelCallKeys::OnFaxOrNewMessage()
{
    m_commands.Panel().EndPersistentDial();
    // A No to the question falls through to the new-message command, just as when there is no live
    // call.
    if (m_commands.IsLiveCall() && m_commands.Ask(IDS_PANEL_TAKE_AS_FAX, FALSE))
        return TakeCallAsFax();
    if (CMailboxDoc* mailbox = m_commands.Panel().GetCurrentMailbox()) {
        int nResult = 0;
        mailbox->OnMailboxCommand(m_commands.Panel().GetWidget(), kNewMessageCommand, &nResult);
    }
}

void CPanelCallKeys::OnStopFax()
{
    if (!m_commands.IsFaxing())
        return m_commands.Refuse(IDS_PANEL_NO_FAX, FALSE);
    if (!m_commands.Ask(IDS_PANEL_STOP_FAX, FALSE))
        return;
    // The fax is stopped with the wait flag set and the line hung up afterwards, the same order
    // SetHandsFree uses.
    m_commands.Calls()->StopFaxing(TRUE);
    m_commands.Calls()->GoHangup();
}
