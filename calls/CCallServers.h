// CCallServers: what the call handler asks of the remote-control servers.
//
// The dialog server lets registered client programs veto steps of a call; at most one OEM
// server drives a device's display (an infrared module, a keyboard, a phone proxy). Both live
// above the call handler, so they implement this interface and start-up hands it over
// (CCallHandler::SetServers); without it no client is asked and no device is told.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

class CMailboxDoc;
class CMessage;

class CCallServers
{
public:
    // Codes of NotifyClients.
    enum NotifyCode
    {
        kNotifyRing = 1,
        kNotifyAutoAnswer = 2,
        kNotifyHandsFree = 3,
        kNotifyFaxSend = 6,
        kNotifyPagerSend = 7,
    };
    // Status codes of SetIRStatus that the call handler sends.
    enum IRStatus
    {
        kIRIdle = 0,
        kIROffHook = 1,
        kIRRecording = 7,
    };

    virtual ~CCallServers() = default;

    // Tells the registered clients; FALSE when one of them vetoes.
    virtual BOOL NotifyClients(int code) = 0;

    // The OEM server; the operations below do nothing without one.
    virtual BOOL HasOemServer() const = 0;
    virtual void SetIRStatus(int status) = 0;
    virtual int GetPreviousIRStatus() const = 0;
    virtual void DisplayIRInformation() = 0;
    virtual void NotifyToPM(int event) = 0;
    virtual void SetDisplayCountdown(int seconds) = 0;
    virtual void UpdateMessageCounts(CMailboxDoc& mailbox) = 0;
    // The OEM server is the phone-proxy server, which is told of fax calls by event.
    virtual BOOL IsPhoneProxy() const { return FALSE; }
    // The caller-ID text of the OEM device's display.
    virtual void SetCallerIdText(const std::string&) {}
    // The OEM device's idle display, refreshed every five seconds while no call runs.
    virtual void RefreshIdleDisplay() {}
    // The caller-ID text the OEM device shows ("RINGING" while a call rings).
    virtual std::string GetCallerIdText() const = 0;
    // The rings after which the phone proxy wants calls answered.
    virtual int GetProxyAnswerRings() const = 0;
    // The device lists the message (an incoming voice or fax message); its display modes.
    virtual BOOL IsListedMessage(const CMessage& message) const = 0;
    virtual void SetDisplayMode(int mode) = 0;
    virtual int GetPreviousDisplayMode() const = 0;
};
