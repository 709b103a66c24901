#include "calls/CCallState.h"

#include "calls/CCallHandler.h"
#include "calls/CCallPanel.h"

int CCallState::Begin(CCallHandler&)
{
    return kFailure;
}

int CCallState::OnCNG(CCallHandler& handler)
{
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
    handler.StopAudioInput(TRUE);
    handler.StopAudioOutput(TRUE);
    handler.StopStreams();
    return kFailure;
}
