/*
 * Sends one pager notification and gives its outcome to the pager transport. Begin settles the
 * attempt only when the output cannot start; otherwise the end of the stream does, where any
 * reason but done counts as a failure. Each path closes the log activity and switches to hangup.
 */
#include "calls/CStateSendPager.h"

#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/PagerTransport.h"
#include "platform/media/QRVTypes.h"
#include "resources/module/CallIds.h"

int CStateSendPager::Begin(CCallHandler& handler)
{
    CCallHost& host = handler.GetHost();
    host.StartCallLogActivity(CCallHost::kActivityPager);
    if (handler.OutputPagerNotification() == 0)
        return kSuccess;
    host.EndCallLogActivity(CCallHost::kActivityPager, 1);
    handler.ReportCallError(0, IDS_PAGER_FAILED);
    handler.SwitchStates(CH_STATE_HANGUP);
    (void)handler.GetPagerTransport().AttemptFailed();
    return kFailure;
}

int CStateSendPager::OnStreamStopped(CCallHandler& handler, QRVStream*, WPARAM reason)
{
    CCallHost& host = handler.GetHost();
    if (reason == QRV_REASON_DONE) {
        host.EndCallLogActivity(CCallHost::kActivityPager, 0);
        (void)handler.GetPagerTransport().AttemptFinished();
    } else {
        host.EndCallLogActivity(CCallHost::kActivityPager, 1);
        (void)handler.GetPagerTransport().AttemptFailed();
        handler.ReportCallError(0, IDS_PAGER_FAILED);
    }
    // Posted for success and failure alike, and handled from the queue once the transport knows
    // the result.
    handler.PostMessage(WM_TIMER, CCallHandler::kOutgoingCheck);
    handler.SwitchStates(CH_STATE_HANGUP);
    return kSuccess;
}
