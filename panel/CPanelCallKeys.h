// CPanelCallKeys: the phone panel's call keys and call switches.
//
// Hands-free (which also places, answers and ends calls), handset pickup, mute, hold, hook
// flash, call screening, conversation recording, do-not-disturb, taking a live call as a fax and
// stopping a fax. Each key tests the call's state first, refuses or asks by message box, calls
// the call handler and then shows what the call handler left: the Set operations act and show,
// the Show operations only show. A refusal by the call handler puts the display back.
#pragma once

#include "platform/base/WinTypes.h"

class CPanelCommands;
class CVideoPhoneSupport;

class CPanelCallKeys
{
public:
    explicit CPanelCallKeys(CPanelCommands& commands);

    void OnHandsFree();
    void SetHandsFree(BOOL bOn);
    void ShowHandsFree(BOOL bOn);
    BOOL IsHandsFree() const { return m_bHandsFree; }
    void ShowCallButton(BOOL bHangupPicture, BOOL bBlink);
    // The status line found the panel idle: the call button stops blinking.
    void StopCallButtonBlinking();
    BOOL IsCallButtonBlinking() const { return m_bCallButtonBlinking; }

    void OnPickup();
    void OnMute();
    void OnHold();
    void OnFlash();
    void OnScreenCalls();
    void SetScreenCalls(BOOL bOn);
    void OnRecord();
    void ShowRecordButton(BOOL bOn);
    void OnDoNotDisturb();
    void OnReceiveFax();
    void OnFaxOrNewMessage();
    void OnStopFax();

    void ShowMute(BOOL bOn);
    void SetMute(BOOL bOn);
    BOOL IsMute() const { return m_bMute; }
    void ShowPickup(BOOL bOn);
    void SetPickup(BOOL bOn);
    BOOL IsPickup() const { return m_bPickup; }
    void ShowHold(BOOL bOn);
    void SetHold(BOOL bOn);
    BOOL IsHold() const { return m_bHold; }
    void SetDoNotDisturb(BOOL bOn);

private:
    // The video stack's part of the key: TRUE when it placed or ended an Internet call, or
    // the video application is starting, and nothing else is to be done.
    BOOL OnVideoHandsFree(CVideoPhoneSupport& video);
    // The key on the telephone line: answers, hangs up or goes off the hook to dial.
    void RunHandsFree();
    // The call's direction as the OEM device's status: 3 caller shown (incoming), else 1.
    int CallStatus() const;
    void TakeCallAsFax();
    void SetMessageKeysEnabled(BOOL bEnable);

    CPanelCommands& m_commands;
    BOOL m_bHandsFree = FALSE;
    BOOL m_bCallButtonBlinking = FALSE;
    BOOL m_bMute = FALSE;
    BOOL m_bPickup = FALSE;
    BOOL m_bHold = FALSE;
    // The modem warning's check box; asked again after every start of the program.
    BOOL m_bDontWarnModem = FALSE;
};
