/*
 * Default reactions of a call state: the events answered with kFailure change nothing, while
 * silence, or a fax tone under the advanced skin, asks the handler for another state through
 * SwitchStates.
 */
#include "calls/CCallState.h"

#include "calls/CCallHandler.h"
#include "calls/CCallPanel.h"
#include "calls/CCallWatch.h"

int CCallState::Begin(CCallHandler&)
{
    return kFailure;
}

int CCallState::OnCNG(CCallHandler& handler)
{
    // Without a panel, or with another skin, the tone is taken without effect: the call stays in
    // its state and the result is still kSuccess.
    if (CCallPanel* panel = handler.GetPanel(); panel && panel->IsAdvancedSkin())
        handler.SwitchStates(CH_STATE_RECEIVE_FAX);
    return kSuccess;
}

int CCallState::OnDTMF(CCallHandler&, int)
{
    return kFailure;
}

int CCallState::OnRing(CCallHandler&, WORD, QRVCall*)
{
    return kFailure;
}

int CCallState::OnSilence(CCallHandler& handler)
{
    handler.SwitchStates(CH_STATE_HANGUP);
    return kSuccess;
}

int CCallState::OnStreamStopped(CCallHandler&, QRVStream*, WPARAM)
{
    return kFailure;
}

int CCallState::End(CCallHandler& handler)
{
    // Whatever happened while one stream stopped, the others are stopped too; only a handler
    // gone meanwhile leaves nothing to stop.
    CCallWatch watch(handler);
    handler.StopAudioInput(TRUE);
    if (watch.HandlerLives())
        handler.StopAudioOutput(TRUE);
    if (watch.HandlerLives())
        handler.StopStreams();
    return kFailure;
}
