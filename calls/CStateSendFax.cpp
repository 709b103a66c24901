/*
 * Sends one prepared fax and gives its outcome to the fax transport. A send that cannot start is
 * settled in Begin; otherwise OnStreamStopped settles it. Both paths close the log activity that
 * Begin opened, tell the transport how the attempt ended and switch to hangup.
 */
#include "calls/CStateSendFax.h"

#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallServers.h"
#include "calls/FaxTransport.h"
#include "platform/media/QRVFax.h"
#include "resources/module/CallIds.h"

namespace {

// Maps the fax status to its error texts; a status without a case here ends the attempt without a
// report.
void ReportStatus(CCallHandler& handler, int status)
{
    switch (status) {
    case QRVFAX_STATUS_NO_ANSWER:
        handler.ReportCallError(0, IDS_FAX_SEND_NO_ANSWER);
        break;
    case QRVFAX_STATUS_NO_FAX:
        handler.ReportCallError(IDS_FAX_SEND_NOT_FAX_NAMED, IDS_FAX_SEND_NOT_FAX);
        break;
    case QRVFAX_STATUS_FAILED:
        handler.ReportCallError(IDS_FAX_SEND_BROKE_NAMED, IDS_FAX_SEND_BROKE);
        break;
    case QRVFAX_STATUS_REFUSED:
        handler.ReportCallError(IDS_FAX_SEND_REFUSED_NAMED, IDS_FAX_SEND_REFUSED);
        break;
    default:
        break;
    }
}

} // namespace

int CStateSendFax::Begin(CCallHandler& handler)
{
    if (CCallServers* servers = handler.GetServers(); servers && servers->HasOemServer()) {
        servers->NotifyToPM(0);
        servers->SetIRStatus(CCallServers::kIROffHook);
        servers->DisplayIRInformation();
        // The phone proxy gets 27 in addition to the 0 sent above, not in its place.
        if (servers->IsPhoneProxy())
            servers->NotifyToPM(27);
    }
    CCallHost& host = handler.GetHost();
    host.StartCallLogActivity(CCallHost::kActivityFaxSent);
    if (handler.OutputFaxFile() == 0)
        return kSuccess;
    // No stream is running, so the activity, the report and the attempt are all settled here.
    host.EndCallLogActivity(CCallHost::kActivityFaxSent, 1);
    handler.ReportCallError(IDS_FAX_SEND_CANNOT_START, IDS_FAX_SEND_CANNOT_START_PLAIN);
    handler.SwitchStates(CH_STATE_HANGUP);
    (void)handler.GetFaxTransport().AttemptFailed();
    return kFailure;
}

int CStateSendFax::OnStreamStopped(CCallHandler& handler, QRVStream* stream, WPARAM reason)
{
    CCallHost& host = handler.GetHost();
    // Every end but a complete one fails the attempt, to be retried by the mailbox's rules.
    if (reason == QRV_REASON_DONE) {
        host.EndCallLogActivity(CCallHost::kActivityFaxSent, 0);
        (void)handler.GetFaxTransport().AttemptFinished();
    } else {
        const auto* fax = dynamic_cast<const QRVFax*>(stream);
        // A stream that is no QRVFax is reported as a failed send.
        ReportStatus(handler, fax ? fax->GetStatus() : QRVFAX_STATUS_FAILED);
        host.EndCallLogActivity(CCallHost::kActivityFaxSent, 1);
        (void)handler.GetFaxTransport().AttemptFailed();
    }
    // Posted rather than sent, so the outgoing check is handled from the message queue, after this
    // method has returned and the attempt is settled.
    handler.PostMessage(WM_TIMER, CCallHandler::kOutgoingCheck);
    handler.SetFaxFile("", "");
    handler.SwitchStates(CH_STATE_HANGUP);
    return kSuccess;
}
