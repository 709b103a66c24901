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
    // The OEM phone-proxy server is installed on this machine.
    virtual BOOL IsPhoneProxyServerInstalled() const = 0;
    // The rings after which the phone proxy wants calls answered.
    virtual int GetProxyAnswerRings() const = 0;
    // The caller text the OEM device shows ("RINGING" while a call rings).
    virtual std::string GetCallerText() const = 0;
    virtual void SetCallerText(const std::string& text) = 0;
    // The device lists the message (an incoming voice or fax message); its display modes.
    virtual BOOL IsListedMessage(const CMessage& message) const = 0;
    virtual void SetDisplayMode(int mode) = 0;
    virtual int GetPreviousDisplayMode() const = 0;
};
