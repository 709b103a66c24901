// CPanelOemServer: the OEM device's server window as the phone panel sees it.
//
// An OEM device (an infrared handset, a keyboard module, a phone proxy) has one server window;
// without one (the default) the panel tells nobody. The server sets its device-request flag for
// every request of its device; the panel's click halves of the call, dial, volume and message
// keys clear it, so the server knows the user took over. The status codes: 0 idle, 1 off hook,
// 2 dial string shown, 3 caller shown, 4 on hold, 5 mute, 7 recording. The servers implement this
// interface; start-up hands it to the panel's commands. The reports below the core do nothing
// for a server that has no use for them.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/HWND.h"

#include <string>

class CMailboxDoc;

class CPanelOemServer
{
public:
    virtual ~CPanelOemServer() = default;

    virtual BOOL GetDeviceRequest() const = 0;
    virtual void SetDeviceRequest(BOOL bOn) = 0;
    virtual void SetIRStatus(int nStatus) = 0;
    virtual int GetPreviousIRStatus() const = 0;
    virtual void DisplayIRInformation() = 0;
    virtual void NotifyToPM(int nEvent) = 0;
    // The caller text the device shows ("RINGING" while the caller is not known yet).
    virtual std::string GetCallerText() const = 0;
    virtual void SetCallerText(const std::string& text) = 0;
    virtual void SetDialString(const std::string& text) = 0;
    virtual BOOL IsPhoneProxyInstalled() const = 0;

    // The server's window, to which the panel posts the keyboard module's registered message
    // ("HALDEN_TAM_MSG"); none: nothing is posted.
    virtual HWND GetServerWindow() const { return {}; }
    // The shown mailbox's message count changed (after every count update).
    virtual void ReportVoiceMessageCount(CMailboxDoc* /*mailbox*/) {}
    // The phone proxy's selected-message report: the row (from 1) the message list selected.
    virtual void ReportSelectedMessage(int /*nRow*/) {}
    // The panel is closing for good: the keyboard module stops sending.
    virtual void MarkPanelClosing() {}
    // The panel's layout family changed (submode 1: the voice-mail layout, else 0), or the program
    // was activated (bActivate) in that submode.
    virtual void SetCurrentSubmode(int, BOOL) {}
    // The panel's message playback has ended or was stopped; the server's playback runs go on
    // from here.
    virtual void OnPlaybackStopped() {}
    // The panel's WM_SIZE and WM_ACTIVATE, which the phone proxy's device hears of.
    virtual void PhoneWindowMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {}
};
