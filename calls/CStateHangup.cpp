/*
 * Closes a call in a single pass through Begin. What still depends on the call, a running
 * conversation recording, is ended first; then the line is hung up, the servers are told, and the
 * handler and panel are put back to their idle values. The switch to waiting for the next call
 * comes last, before queued mail is sent.
 */
#include "calls/CStateHangup.h"

#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallPanel.h"
#include "calls/CCallServers.h"
#include "platform/media/QRVLine.h"
#include "store/CMailboxDoc.h"
#include "store/CStoreContext.h"

int CStateHangup::Begin(CCallHandler& handler)
{
    CCallPanel* panel = handler.GetPanel();
    if (panel)
        panel->SetVoiceCallState(FALSE);
    // With a panel its record command ends the recording, so the panel takes part; without one the
    // handler ends it directly. Both come before the line is hung up.
    if (handler.IsRecordingConversation()) {
        if (panel)
            panel->RecordCommand();
        else
            handler.EndConversation();
    }
    if (QRVLine* line = handler.GetHost().GetKexoraLine())
        (void)line->Hangup();
    if (CCallServers* servers = handler.GetServers(); servers && servers->HasOemServer()) {
        servers->NotifyToPM(1);
        servers->SetIRStatus(CCallServers::kIRIdle);
        servers->DisplayIRInformation();
    }
    handler.SetCallDirection(CCallHandler::kNoDirection);
    handler.SetLastHangupTime(handler.GetClock().Now());
    handler.SetActiveMailbox(CCallHandler::kNoMailbox);
    if (panel) {
        // What the status line said of the call goes with it.
        panel->ClearCallerId();
        panel->ClearStatusText();
        panel->SetHandsFreeSwitch(FALSE);
        panel->SetHoldSwitch(FALSE);
        panel->SetMuteSwitch(FALSE);
        panel->SetPickupSwitch(FALSE);
    }
    handler.KillHoldTimer();
    handler.ResetCallSwitches();
    handler.SetIncomingLineIndex(1);
    handler.SetOutgoingLineIndex(1);
    handler.SwitchStates(CH_STATE_WAITING_FOR_CALL);
    // What waited for the line to be free goes now.
    (void)CMailboxDoc::SendAllQueuedMail(handler.GetStoreContext());
    return kSuccess;
}
