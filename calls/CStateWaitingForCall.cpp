/*
 * Decides on each ring whether to alert the user and whether to answer the call. Begin clears the
 * two flags that keep error reports from repeating and turns auto answer on. OnRing then works in
 * a fixed order: alert, ring count, disk space, answer; a ring that stops at one step never
 * reaches the later ones.
 */
#include "calls/CStateWaitingForCall.h"

#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallPanel.h"
#include "calls/CCallServers.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/media/QRVCall.h"
#include "platform/win/WinApi.h"
#include "resources/module/CallIds.h"

namespace {

// Rings beyond which a call is always answered, unless a phone proxy wants fewer.
constexpr WORD kRingLimit = 300;

} // namespace

CStateWaitingForCall::CStateWaitingForCall(DiskFullQuery diskFull) : m_diskFull(std::move(diskFull))
{
}

int CStateWaitingForCall::Begin(CCallHandler& handler)
{
    m_bReported = FALSE;
    m_bDiskFullTold = FALSE;
    handler.EnableAutoAnswer(TRUE);
    // Posted, not called, so the outgoing check runs from the message loop after Begin has
    // returned.
    handler.PostMessage(WM_TIMER, CCallHandler::kOutgoingCheck);
    return kSuccess;
}

int CStateWaitingForCall::OnRing(CCallHandler& handler, WORD rings, QRVCall* call)
{
    CCallPanel* panel = handler.GetPanel();
    if (panel && panel->IsInternetMode())
        return kSuccess;
    if (rings == 1)
        m_bDiskFullTold = FALSE; // a new call
    const DWORD media = call ? call->GetMediaMode() : 0;
    if (panel) {
        panel->SetStatusTextId(IDS_STATUS_RINGING);
        panel->ShowCallButton(TRUE, TRUE);
    }
    handler.SetIncomingLineIndex(1);

    const int line = handler.GetIncomingLine();
    CCallServers* servers = handler.GetServers();
    // A client's refusal silences the ring sound alone; bringing the panel forward and answering
    // are decided separately below.
    if (handler.GetLineSetting(line, "PAFOnRing", 1) &&
        (!servers || servers->NotifyClients(CCallServers::kNotifyRing))) {
        // With 1 the panel sounds on the first ring, with 2 on each ring, and with another value
        // not at all.
        const int when = handler.GetLineSetting(line, "PAFWhen", 2);
        if (panel && ((when == 1 && rings == 1) || when == 2))
            panel->Ring();
    }
    if (panel && rings == 1 && handler.GetLineSetting(line, "FCPOnRing", 1) &&
        handler.GetLineSetting(line, "FCPWhen", 1) == 1)
        panel->BringToFront();

    WORD limit = kRingLimit;
    if (servers && servers->HasOemServer() && servers->IsPhoneProxy())
        limit = static_cast<WORD>(servers->GetProxyAnswerRings());
    // Reaching either count is enough. With 4 answer rings and the limit at 300, rings 1 to 3
    // return here and ring 4 goes on; a proxy limit of 2 lets ring 2 through.
    if (rings < limit && rings < handler.GetAnswerRings())
        return kSuccess;
    if (m_diskFull ? m_diskFull() : handler.GetHost().GetSettings().IsDiskFull()) {
        // No room for a message: the call rings on, and the user is told why, in the error log
        // once for the call, on the status line while it rings.
        if (!m_bDiskFullTold) {
            m_bDiskFullTold = TRUE;
            // The shift turns bytes into megabytes for the text: 52428800 >> 20 gives 50.
            const DWORD level = handler.GetHost().GetSettings().GetDiskSpaceWarningLevel();
            handler.GetHost().ReportError(
                handler.FormatString(IDS_ERR_DISK_FULL_UNANSWERED, {level >> 20}));
        }
        if (panel)
            panel->SetStatusTextId(IDS_STATUS_DISK_FULL);
        return kSuccess;
    }
    if (handler.AutoAnswer(media) == 0)
        return kSuccess;
    if (!m_bReported && panel) {
        panel->ReportError(handler.LoadString(IDS_ERR_AUTO_ANSWER));
    }
    m_bReported = TRUE;
    return kFailure;
}

int CStateWaitingForCall::End(CCallHandler& handler)
{
    if (CCallPanel* panel = handler.GetPanel())
        panel->ResetCallTimer();
    return CCallState::End(handler);
}
