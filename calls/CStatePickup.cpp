/*
 * Moves the panel's audio to the telephone device on entry and back to the sound card on exit;
 * without a panel both steps do nothing.
 */
#include "calls/CStatePickup.h"

#include "calls/CCallHandler.h"
#include "calls/CCallPanel.h"

int CStatePickup::Begin(CCallHandler& handler)
{
    if (CCallPanel* panel = handler.GetPanel())
        panel->SetAudioDevice(CCallPanel::AudioDevice::TelephoneDevice);
    return kSuccess;
}

int CStatePickup::End(CCallHandler& handler)
{
    if (CCallPanel* panel = handler.GetPanel())
        panel->SetAudioDevice(CCallPanel::AudioDevice::SoundCard);
    return kSuccess;
}
