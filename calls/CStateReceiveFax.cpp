/*
 * Starts receiving a fax and turns the end of its stream into a stored message, a report or
 * nothing, then hangs up. Begin opens a call log activity that is closed either by its own failure
 * path or by OnStreamStopped, with 0 for success and 1 for failure.
 */
#include "calls/CStateReceiveFax.h"

#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallPanel.h"
#include "calls/CCallServers.h"
#include "platform/media/QRVFax.h"
#include "resources/module/CallIds.h"
#include "resources/module/StoreIds.h"

int CStateReceiveFax::Begin(CCallHandler& handler)
{
    if (CCallServers* servers = handler.GetServers(); servers && servers->HasOemServer()) {
        if (servers->IsPhoneProxy()) {
            servers->NotifyToPM(24);
        } else {
            servers->SetCallerIdText(handler.LoadString(IDS_TRANSPORT_FAX));
            servers->DisplayIRInformation();
        }
    }
    CCallHost& host = handler.GetHost();
    host.StartCallLogActivity(CCallHost::kActivityFaxReceived);
    if (handler.InputFaxFile() != 0) {
        host.EndCallLogActivity(CCallHost::kActivityFaxReceived, 1);
        handler.ReportCallError(IDS_FAX_RECEIVE_CANNOT_START, 0);
        handler.SwitchStates(CH_STATE_HANGUP);
        return kFailure;
    }
    if (CCallPanel* panel = handler.GetPanel())
        panel->SetHandsFreeSwitch(FALSE);
    return kSuccess;
}

int CStateReceiveFax::OnStreamStopped(CCallHandler& handler, QRVStream* stream, WPARAM reason)
{
    // A stream that is no QRVFax counts as failed with no pages, so unless the reason is done it
    // is reported and its file deleted.
    const auto* fax = dynamic_cast<const QRVFax*>(stream);
    const int status = fax ? fax->GetStatus() : QRVFAX_STATUS_FAILED;
    const int pages = fax ? fax->GetPages() : 0;
    CCallHost& host = handler.GetHost();
    if (reason != QRV_REASON_DONE && status == QRVFAX_STATUS_FAILED)
        handler.ReportCallError(IDS_FAX_RECEIVE_BROKE_NAMED, IDS_FAX_RECEIVE_BROKE);
    host.EndCallLogActivity(CCallHost::kActivityFaxReceived, reason == QRV_REASON_DONE ? 0 : 1);
    // For example, a fax that fails after 2 pages is reported above and logged with 1, yet still
    // saved here as CutShort.
    if (reason == QRV_REASON_DONE || pages > 0) {
        // The pages that came through are kept, also from a call that broke off later, which
        // says it was cut short, as a fax a crash cut short does when the next start files it.
        (void)handler.SaveFaxMsgComponent(TRUE, reason == QRV_REASON_DONE
                                                    ? CCallHandler::FaxEnd::Whole
                                                    : CCallHandler::FaxEnd::CutShort);
    } else {
        // A failed status was already reported above and a stopped one is left unreported, so
        // neither gets this text. The sender is the fax's remote id, or the caller's number when
        // that is empty.
        if (status != QRVFAX_STATUS_STOPPED && status != QRVFAX_STATUS_FAILED) {
            std::string sender = handler.GetFaxRemoteId();
            if (sender.empty())
                sender = handler.GetCallerNumber();
            handler.ReportCallErrorText(handler.FormatString(IDS_FAX_RECEIVE_NOTHING, {sender}));
        }
        handler.DeleteFaxFile();
    }
    // Cleared after the save or the delete, so the next call does not start with this fax's file
    // name.
    handler.SetFaxFile("", "");
    handler.SwitchStates(CH_STATE_HANGUP);
    return kSuccess;
}
