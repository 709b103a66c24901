/*
 * Turns the registered messages of a remote control into phone-panel commands and shows the
 * program's state on the device's display. WindowProc matches the message id and calls a virtual
 * handler, which checks that the server is registered or serving before it acts through m_host.
 * Key and hang-up handlers first set m_bFromDevice, so the panel can tell a device request from
 * the user's own. For output, SetIRStatus stores a status without drawing it; DisplayIRInformation
 * then draws it from the stored texts and counts, and NotifyToPM reports numbered events through
 * the same display library.
 */
#include "servers/CInfraredDialogServer.h"

#include "app/CAppShell.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "servers/COemServerHost.h"

#include <utility>

namespace {

// Phone-key codes of "HALDEN_PHONE_MSG".
enum PhoneCode
{
    // These values arrive as wParam, so they are fixed by the device's protocol and must not be
    // renumbered; 12 and 13 are left out on purpose of the switch that reads them.
    kPhoneDigit = 0,
    kPhoneStar = 1,
    kPhonePound = 2,
    kPhoneRedial = 3,
    kPhoneFlash = 4,
    kPhoneOffHook = 5,
    kPhoneHangUp = 6,
    kPhoneHold = 7,
    kPhoneDialByName = 8,
    kPhoneVolumeUp = 9,
    kPhoneVolumeDown = 10,
    kPhoneOff = 11,
    kPhoneMute = 14,
};

// Attributes and rows of the display texts.
constexpr int kOsdAll = 255;
constexpr int kAttrStatus = 0x403;
constexpr int kAttrDial = 0x400;
constexpr int kAttrMute = 3;
constexpr int kAttrPlaying = 0x306;
constexpr int kAttrNumber = 0x300;
// The dialled number has this fixed row; the other texts use m_nDisplayMode as their row, which
// starts at 2.
constexpr int kDialRow = 3;
constexpr int kRefreshSeconds = 5;

} // namespace

// The app record is copied, but the host is kept by reference and must outlive the server.
CInfraredDialogServer::CInfraredDialogServer(const COemServerApp& app, COemServerHost& host)
    : m_app(app), m_host(host)
{
    // A virtual call inside a constructor stays in this class: a derived server's own Reset does
    // not run here.
    Reset();
    RegisterMessages();
}

CInfraredDialogServer::~CInfraredDialogServer() = default;

void CInfraredDialogServer::RegisterMessages()
{
    CServerMessage::Register({kHaldenPhoneMsg, kHaldenTamMsg, kHaldenStopAudioPlay,
                              kHaldenTamDeleteAll, kHaldenTamOff, kHaldenPhoneOff,
                              kTeravuPxaClientMode, kTeravuPxaPermitOsd, kTeravuPxaUpdateOsd,
                              kKXQX_Get_ListOfNames, kKXQX_Dial_NameOnList});
}

BOOL CInfraredDialogServer::Create(const std::string& windowName)
{
    // The error of CreateHidden is dropped, so a caller learns that the window failed but not why,
    // for example that the name is in use.
    return CreateHidden(windowName).ok() ? TRUE : FALSE;
}

// Clears the status, pause and text state but leaves the playback flags, message counts and
// display permission alone. The caller text falls back to "RINGING", which the display shows for a
// call whose caller text was never set.
void CInfraredDialogServer::Reset()
{
    m_nIrStatus = IR_STATUS_IDLE;
    m_nPrevIrStatus = IR_STATUS_IDLE;
    m_bPaused = FALSE;
    m_strDialNumber.clear();
    m_strNextFile.clear();
    m_strCID = "RINGING";
}

BOOL CInfraredDialogServer::GetOsdPermitted() const
{
    return m_bOsdPermitted;
}

void CInfraredDialogServer::SetIRStatus(int nStatus)
{
    // Setting the same status twice loses the older one: after idle, dial, dial the previous
    // status is dial, not idle.
    m_nPrevIrStatus = m_nIrStatus;
    m_nIrStatus = nStatus;
}

int CInfraredDialogServer::GetPrevIRStatus() const
{
    return m_nPrevIrStatus;
}

LRESULT CInfraredDialogServer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Registered ids are never 0, so an unregistered static matches nothing.
    if (message >= 0xC000) {
        // The ids are assigned at run time, so they cannot be case labels and are compared one by
        // one.
        if (message == kHaldenStopAudioPlay.Id())
            return OnStopAudioPlay(wParam, lParam);
        if (message == kHaldenPhoneMsg.Id())
            return OnHaldenPhoneMsg(wParam, lParam);
        if (message == kHaldenTamMsg.Id())
            return OnHaldenTamMsg(wParam, lParam);
        if (message == kHaldenPhoneOff.Id())
            return OnHaldenPhoneOffMsg(wParam, lParam);
        if (message == kHaldenTamOff.Id())
            return OnHaldenTamOffMsg(wParam, lParam);
        if (message == kHaldenTamDeleteAll.Id())
            return OnHaldenTamDeleteAllMsg(wParam, lParam);
        if (message == kTeravuPxaPermitOsd.Id())
            return OnTeravuPxaPermitOsd(wParam, lParam);
        if (message == kTeravuPxaUpdateOsd.Id())
            return OnTeravuPxaUpdateOsd(wParam, lParam);
        if (message == kTeravuPxaClientMode.Id())
            return OnTeravuPxaClientMode(wParam, lParam);
        if (message == kKXQX_Get_ListOfNames.Id())
            return OnKXQX_Get_ListOfNames(wParam, lParam);
        if (message == kKXQX_Dial_NameOnList.Id())
            return OnKXQX_Dial_NameOnList(wParam, lParam);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CInfraredDialogServer::PostToSelf(const CServerMessage& message, WPARAM wParam, LPARAM lParam)
{
    PostMessage(message.Id(), wParam, lParam);
}

void CInfraredDialogServer::OnPlaybackStopped()
{
    // Posted, so that the stop is handled after the request that stopped the playback.
    PostToSelf(kHaldenStopAudioPlay, 0, 0);
}

// --- Phone keys -------------------------------------------------------------------------------

LRESULT CInfraredDialogServer::OnHaldenPhoneMsg(WPARAM wParam, LPARAM lParam)
{
    if (!IsServing())
        return 0;
    m_bFromDevice = TRUE;
    switch (wParam) {
    case kPhoneDigit:
        // lParam is signed, so both ends are tested; 7 dials '7', while -1 or 10 dials nothing.
        if (lParam >= 0 && lParam <= 9)
            m_host.DialDigit(static_cast<char>('0' + lParam));
        break;
    case kPhoneStar:
        m_host.DialDigit('*');
        break;
    case kPhonePound:
        m_host.DialDigit('#');
        break;
    case kPhoneRedial:
        m_host.Redial();
        break;
    case kPhoneFlash:
        m_host.Flash();
        break;
    case kPhoneOffHook:
        // HandsFree serves both this key and hang-up, so IsCallShown decides whether the press
        // applies. Off hook with a call already shown does nothing, and so does hang-up without
        // one.
        if (!m_host.IsCallShown()) {
            m_host.SwitchLayout(COemServerHost::kPhoneLayout);
            m_host.HandsFree();
        }
        break;
    case kPhoneHangUp:
        if (m_host.IsCallShown())
            m_host.HandsFree();
        break;
    case kPhoneHold:
        m_host.Hold();
        break;
    case kPhoneDialByName:
        // The atom comes in lParam here but the handler expects it in wParam. Its result is
        // returned, so the sender gets the dial-by-name answer instead of 0.
        return OnKXQX_Dial_NameOnList(static_cast<WPARAM>(lParam), 0);
    case kPhoneVolumeUp:
        AdjustSpeakerVolume(TRUE);
        break;
    case kPhoneVolumeDown:
        AdjustSpeakerVolume(FALSE);
        break;
    case kPhoneOff:
        // Goes through the virtual handler, so a derived server's replacement also applies to this
        // key.
        return OnHaldenPhoneOffMsg(0, 0);
    case kPhoneMute:
        m_host.SetMute(m_host.IsMuted() ? FALSE : TRUE);
        break;
    default:
        // 12, 13, 15 and above: no key of this device.
        break;
    }
    return 0;
}

// --- Hang-up requests -------------------------------------------------------------------------

LRESULT CInfraredDialogServer::OnHaldenPhoneOffMsg(WPARAM, LPARAM)
{
    if (!IsServing())
        return 0;
    m_bFromDevice = TRUE;
    m_host.EndPersistentDial();
    m_host.GoHangup();
    return 0;
}

LRESULT CInfraredDialogServer::OnHaldenTamOffMsg(WPARAM, LPARAM)
{
    if (!IsServing() || !m_host.IsAdvancedSkin())
        return 0;
    m_bFromDevice = TRUE;
    // Cleared before the stop, so that the step following the stopped playback finds no run to
    // continue.
    m_bPlayingAll = FALSE;
    m_host.Stop();
    m_host.GoHangup();
    return 0;
}

// --- Client-mode manager ----------------------------------------------------------------------

LRESULT CInfraredDialogServer::OnTeravuPxaPermitOsd(WPARAM wParam, LPARAM)
{
    // Tests the mode id rather than IsServing, because a derived server may serve without being
    // registered with the manager.
    if (m_nModeId != 0)
        m_bOsdPermitted = wParam != 0 ? TRUE : FALSE;
    return 0;
}

LRESULT CInfraredDialogServer::OnTeravuPxaUpdateOsd(WPARAM, LPARAM)
{
    if (m_nModeId != 0) {
        m_bFromDevice = TRUE;
        DisplayIRInformation();
    }
    return 0;
}

BOOL CInfraredDialogServer::EnsureRegistered()
{
    // A server that serves without a mode id skips the loading and still gets FALSE here, since
    // the answer depends on the mode id alone.
    if (!IsServing())
        LoadInfraredLibrary(m_app.shell.GetOemModeId());
    return m_nModeId != 0 ? TRUE : FALSE;
}

BOOL CInfraredDialogServer::AnswersReportedSubmode(WPARAM wParam, LPARAM lParam)
{
    using namespace std::chrono_literals;
    constexpr auto kAnswerTime = 1s;
    // The expectation is used up by the first message, whether it matches or not. After submode 1
    // was reported, a message with wParam 1 and the own mode id within a second is the answer; the
    // same message again finds -1 and is handled as an order.
    const int reported = std::exchange(m_nReportedSubmode, -1);
    if (reported < 0 || lParam != m_nModeId || static_cast<int>(wParam) != reported ||
        std::chrono::steady_clock::now() - m_reported > kAnswerTime)
        return FALSE;
    m_submode = reported;
    return TRUE;
}

LRESULT CInfraredDialogServer::OnTeravuPxaClientMode(WPARAM wParam, LPARAM lParam)
{
    if (!EnsureRegistered())
        return 0;
    // Must come before the mode change below, which would switch the layout and could press
    // hands-free again.
    if (AnswersReportedSubmode(wParam, lParam))
        return m_submode;
    // A message for another mode id, or with a wParam above 1, changes nothing and is answered
    // with the current submode.
    if (lParam == m_nModeId && wParam < 2) {
        m_bTeravuPxaClientMode = TRUE;
        if (wParam == 1) {
            // Without the advanced skin voice mail is refused: the submode falls back to 0, the
            // layout stays as it is, and the answer 0 tells the manager so.
            if (!m_host.IsAdvancedSkin()) {
                m_submode = 0;
                return 0;
            }
            m_submode = 1;
            m_host.SwitchLayout(COemServerHost::kVoiceMailLayout);
        } else {
            m_submode = 0;
            m_host.SwitchLayout(COemServerHost::kPhoneLayout);
            // A call already shown is left alone, as HandsFree would act on it.
            if (!m_host.IsCallShown())
                m_host.HandsFree();
        }
    }
    return m_submode;
}

// --- Status display and reports ---------------------------------------------------------------

void CInfraredDialogServer::DisplayIRInformation()
{
    if (m_nModeId == 0 || !m_osd.OsdIsEnabled())
        return;
    // Permission blocks just the drawing: the switch below still updates the hold flag and
    // countdown when the display may not be used.
    const auto show = [this](const char* text, int attributes, int row) {
        if (m_bOsdPermitted)
            m_osd.OsdDisplayString(kOsdAll, text, attributes, row);
    };
    switch (m_nIrStatus) {
    case IR_STATUS_IDLE:
        // Drawing the idle status also has a side effect: the dialled number, next file and pause
        // are forgotten, and the previous status becomes idle too.
        Reset();
        DisplayTotalVoiceMessage();
        break;
    case IR_STATUS_OFFHOOK:
        show("IN USE", kAttrStatus, m_nDisplayMode);
        break;
    case IR_STATUS_DIAL:
        show(m_strDialNumber.c_str(), kAttrDial, kDialRow);
        break;
    case IR_STATUS_CID:
        show(m_strCID.c_str(), kAttrStatus, m_nDisplayMode);
        break;
    case IR_STATUS_ONHOLD:
        show("ON HOLD", kAttrStatus, m_nDisplayMode);
        break;
    case IR_STATUS_ONMUTE:
        show("MUTE", kAttrMute, m_nDisplayMode);
        break;
    case IR_STATUS_PLAY:
    case IR_STATUS_NEXT:
    case IR_STATUS_PREV:
        // A pause takes precedence over the message number, and no number is drawn while either
        // count is 0.
        if (m_bPaused)
            show("PAUSED", kAttrPlaying, m_nDisplayMode);
        else if (m_nPlayedCount != 0 && m_iTotalMessages != 0 && m_bOsdPermitted)
            m_osd.OsdDisplayNumber(kOsdAll, m_nPlayedCount, kAttrNumber, m_nDisplayMode);
        // Releasing the hold lets RefreshIdleDisplay replace this text with the message count once
        // no call or playback is under way.
        m_bStatusHeld = FALSE;
        m_nDisplayCountdown = kRefreshSeconds;
        break;
    case IR_STATUS_RECORD:
        show("RECORDING", kAttrPlaying, m_nDisplayMode);
        break;
    case IR_STATUS_DELETE:
        show("DELETING", kAttrPlaying, m_nDisplayMode);
        m_bStatusHeld = FALSE;
        m_nDisplayCountdown = kRefreshSeconds;
        break;
    default:
        break;
    }
}

void CInfraredDialogServer::RefreshIdleDisplay()
{
    // The idle count must not overwrite a held status, or the text of a running call or playback.
    if (m_bStatusHeld || m_host.IsCallInProgress() || IsPlaying())
        return;
    DisplayTotalVoiceMessage();
}

BOOL CInfraredDialogServer::PassesRingOnce(int nEvent)
{
    // Events 4, 4, 1, 4 give TRUE, FALSE, TRUE, TRUE: the on-hook event in between rearms the
    // ring.
    if (nEvent == 1)
        m_bRingShown = FALSE;
    if (nEvent == 4) {
        // One incoming call reports its ringing once.
        if (m_bRingShown)
            return FALSE;
        m_bRingShown = TRUE;
    }
    return TRUE;
}

void CInfraredDialogServer::NotifyToPM(int nEvent)
{
    // The ring check comes first so that its flag follows the events even while the library is not
    // loaded; a ring passed then is not reported later in the same call.
    if (!PassesRingOnce(nEvent) || !m_osd.IsLoaded())
        return;
    const auto report = [this](int phone, int kind, int value) {
        // The library takes 16-bit values, so a larger count wraps: 70000 would be reported as
        // 4464.
        m_osd.OsdAppStatus(phone, static_cast<std::uint16_t>(kind),
                           static_cast<std::uint16_t>(value & 0xFFFF));
    };
    switch (nEvent) {
    case 0:
        return report(1, 0, 0);
    case 1:
        return report(1, 0, 1);
    case 2:
        return report(1, 1, 1);
    case 3:
        return report(1, 1, 0);
    case 4:
        return report(1, 2, 0);
    case 5:
        // Events 5 and 9 carry the stored counts, so those must be brought up to date before the
        // event is sent.
        return report(0, 0, m_iNewMessages);
    case 6:
        return report(0, 1, 0);
    case 9:
        return report(0, 2, m_iTotalMessages);
    case 10:
        return report(1, 3, 0);
    case 11:
        return report(1, 3, 1);
    default:
        // 7, 8 and above 11 report nothing.
        return;
    }
}
