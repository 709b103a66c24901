/*
 * Plays a prompt and leaves the switch to fax reception to the notice that its stream stopped.
 * OnCNG therefore just stops the audio, and the same path serves a prompt that ran out.
 */
#include "calls/CStateWaitForFax.h"

#include "calls/CCallHandler.h"
#include "calls/CCallWatch.h"
#include "calls/PromptIds.h"

int CStateWaitForFax::Begin(CCallHandler& handler)
{
    handler.QueuePrompt(kPromptStartFax);
    // Without the prompt the caller's fax is awaited at once.
    CCallWatch watch(handler);
    const bool played = handler.OutputAudioQueue(FALSE) == 0 && handler.IsStreamInProgress();
    // While the prompt plays, nothing is switched here, because OnStreamStopped will do it.
    if (!played && watch.GoesOn())
        handler.SwitchStates(CH_STATE_RECEIVE_FAX);
    return kSuccess;
}

int CStateWaitForFax::OnCNG(CCallHandler& handler)
{
    handler.StopAudioOutput(TRUE);
    return kSuccess;
}

int CStateWaitForFax::OnStreamStopped(CCallHandler& handler, QRVStream*, WPARAM)
{
    handler.SwitchStates(CH_STATE_RECEIVE_FAX);
    return kSuccess;
}
