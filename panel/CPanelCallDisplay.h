// CPanelCallDisplay: the panel's call switches and displays (hands-free, mute, status line, call
// timer, ring, the OEM phone manager, the redial key) as its command code keeps them. The command
// code installs it (CControlPanel::SetCallDisplay); the video support reaches it through the panel.
#pragma once

#include "platform/base/WinTypes.h"

class CPanelCallDisplay
{
public:
    virtual ~CPanelCallDisplay() = default;
    virtual BOOL IsHandsFreeShown() const = 0;
    virtual void ShowHandsFree(BOOL bOn) = 0;
    virtual void SetHandsFree(BOOL bOn) = 0;
    virtual void OnHandsFree() = 0;
    virtual BOOL IsMuted() const = 0;
    virtual BOOL IsMuteShown() const = 0;
    virtual void ShowMute(BOOL bOn) = 0;
    virtual void SetMute(BOOL bMute) = 0;
    virtual void SetStatusText(UINT nStringId) = 0;
    virtual void UpdateCallDuration() = 0;
    virtual void ResetCallTimer() = 0;
    virtual void Ring() = 0;
    virtual void StopRing() = 0;
    virtual void BringToFront() = 0;
    virtual void NotifyToPM(int nEvent) = 0;
    // Dials the redial key's address again.
    virtual void Redial() = 0;
    // Closing: the first close that passed the question tells the keyboard module; the pass
    // that closes the window marks the OEM server closing.
    virtual void OnCloseQuestionPassed() {}
    virtual void OnFinalClose() {}
    // The panel now shows this layout.
    virtual void OnLayoutChanged(UINT nLayout) = 0;
};
