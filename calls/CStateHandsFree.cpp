/*
 * Begin starts the speakerphone and End stops it before the base class ends the state; without a
 * panel, only the switch display is skipped.
 */
#include "calls/CStateHandsFree.h"

#include "calls/CCallHandler.h"
#include "calls/CCallPanel.h"

int CStateHandsFree::Begin(CCallHandler& handler)
{
    if (CCallPanel* panel = handler.GetPanel())
        panel->SetVoiceCallState(TRUE);
    handler.StartSpeakerphone();
    return kSuccess;
}

int CStateHandsFree::End(CCallHandler& handler)
{
    handler.StopSpeakerphone();
    return CCallState::End(handler);
}
