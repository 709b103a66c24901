// CVideoPanel: what the panel's video support (CVideoPhoneSupport) asks of the panel around it.
//
// The video support keeps the video stack and the video state; the panel shows what happens
// (its keys, hands-free and mute switches, status line, call timer, ring), owns the call
// handler, and runs the video dialogs. CControlPanel implements this; the video support's tests
// use a recording one.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/HWND.h"

#include <array>
#include <string>

class CMsgAddress;
class CWnd;

class CVideoPanel
{
public:
    // The six texts of the video-call dialog: country code, area code, phone number, number
    // suffix, e-mail address, network address.
    using CallTexts = std::array<std::string, 6>;

    virtual ~CVideoPanel() = default;

    // The panel's window: the owner of boxes and dialogs and the stack's notification target.
    virtual CWnd* GetPanelWnd() = 0;
    // Disables the panel with the wait cursor while the stack works (FALSE), and back.
    virtual void EnablePanel(BOOL bEnable) = 0;

    // Keys: the overlay-video key's row and the keys a video call disables; the call key; the
    // Internet key.
    virtual void ShowVideoKeys(BOOL bOn) = 0;
    virtual void EnableCallKey(BOOL bEnable) = 0;
    virtual void ShowInternetMode(BOOL bOn) = 0;

    // Hands-free and mute as the panel shows them; the hands-free command itself.
    virtual BOOL IsHandsFreeShown() const = 0;
    virtual void ShowHandsFree(BOOL bOn) = 0;
    virtual void SetHandsFree(BOOL bOn) = 0;
    virtual void OnHandsFree() = 0;
    virtual BOOL IsMuted() const = 0;
    virtual BOOL IsMuteShown() const = 0;
    virtual void ShowMute(BOOL bOn) = 0;
    virtual void SetMute(BOOL bMute) = 0;
    virtual BOOL IsDoNotDisturb() const = 0;

    // The status line (string id, 0 empties it), the call timer, the ring.
    virtual void SetStatusText(UINT nStringId) = 0;
    virtual void UpdateCallDuration() = 0;
    virtual void ResetCallTimer() = 0;
    virtual void Ring() = 0;
    virtual void StopRing() = 0;
    virtual void BringToFront() = 0;
    // The panel's own levels, 0 to 100.
    virtual int GetSpeakerLevel() const = 0;
    virtual int GetMicrophoneLevel() const = 0;

    // The call handler: its state id (CH_STATE_ID; 7 when it has none), whether it rang
    // recently, and leaving video mode (GoVideoPhone(FALSE) with its queued messages).
    virtual int GetCallStateId() const = 0;
    virtual BOOL IsRecentRing() const = 0;
    virtual void EndCallHandlerVideo() = 0;
    // The product line's index for the stack, -1 while it is missing or not open.
    virtual int GetVideoLineIndex() const = 0;
    // The OEM phone manager, when there is one.
    virtual void NotifyToPM(int nEvent) = 0;
    // The redial key's address after an Internet call was placed.
    virtual void SetRedialAddress(const CMsgAddress& address) = 0;

    // The video dialogs, modal. Each answers the button that ended it.
    // The video user directory: IDOK with the chosen user current; bReceiveCalls its check box.
    virtual int RunUserDirectory(BOOL& bReceiveCalls) = 0;
    // The video-call dialog, with the last call's texts (kept on IDOK or 3).
    virtual int RunVideoCallDialog(CallTexts& texts) = 0;
    // The yes/no prompt before a call is dialled as video: 1763, 1764 or IDCANCEL.
    virtual int RunVideoDialPrompt() = 0;
    // The yes/no prompt before a call is answered as video: 1766, 1765 or IDCANCEL.
    virtual int RunVideoAnswerPrompt() = 0;
    // The foreground question (IDYES, IDNO, IDCANCEL when cancelled from outside) and notice.
    virtual int RunForegroundQuestion(const std::string& text) = 0;
    virtual void RunForegroundNotice(const std::string& text) = 0;
    virtual BOOL IsForegroundQuestionShown() const = 0;
    virtual BOOL IsForegroundNoticeShown() const = 0;
    // Ends a shown question, respectively notice, with IDCANCEL.
    virtual void CancelForegroundQuestion() = 0;
    virtual void CancelForegroundNotice() = 0;
};
