/*
 * Queues the goodbye prompt without waiting for it, and the end of its stream hangs up. When no
 * stream started, Begin hangs up itself.
 */
#include "calls/CStateGoodbye.h"

#include "calls/CCallHandler.h"
#include "calls/CCallWatch.h"
#include "calls/PromptIds.h"

int CStateGoodbye::Begin(CCallHandler& handler)
{
    handler.QueuePrompt(kPromptGoodbye);
    CCallWatch watch(handler);
    const bool played = handler.OutputAudioQueue(FALSE) == 0 && handler.IsStreamInProgress();
    // A call that has meanwhile gone elsewhere is not hung up here.
    if (!played && watch.GoesOn())
        handler.SwitchStates(CH_STATE_HANGUP);
    return kSuccess;
}

int CStateGoodbye::OnStreamStopped(CCallHandler& handler, QRVStream*, WPARAM)
{
    handler.SwitchStates(CH_STATE_HANGUP);
    return kSuccess;
}
