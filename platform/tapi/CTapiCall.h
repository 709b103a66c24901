// CTapiCall: one call on a line of the telephony interface, as an opened CTapiLine sees it.
//
// The line makes a call object (through its call factory, CTapiLine::NewCall) when a call
// appears on the device, moves it through the TAPI call states and deletes it once the call has
// gone idle and the line's handlers have seen that. A call's information (origin, media mode,
// caller ID, address id) is brought up to date from the device with UpdateCallInfo.
//
// Caller-ID flags follow what the far end delivered: a number gives LINECALLPARTYID_ADDRESS, a
// name LINECALLPARTYID_NAME; the texts "P" (private) and "O" (out of area), as caller-ID
// equipment reports a withheld number, give LINECALLPARTYID_BLOCKED and
// LINECALLPARTYID_OUTOFAREA; a call whose caller ID has not arrived is LINECALLPARTYID_UNKNOWN.
#pragma once

#include "platform/tapi/TapiTypes.h"

class CTapiLine;

class CTapiCall
{
public:
    CTapiCall(CTapiLine& line, DWORD dwOrigin);
    virtual ~CTapiCall();
    CTapiCall(const CTapiCall&) = delete;
    CTapiCall& operator=(const CTapiCall&) = delete;

    DWORD GetCallState() const { return m_dwCallState; }
    // An idle call is deallocated: the line deletes it once its handlers have run.
    BOOL IsDeallocated() const { return m_dwCallState == LINECALLSTATE_IDLE ? TRUE : FALSE; }
    DWORD GetMediaMode() const { return m_info.dwMediaMode; }

    // Refreshes the information from the device; FALSE for a deallocated call or a line that
    // has lost its device.
    BOOL UpdateCallInfo();
    const LINECALLINFO& GetCallInfo() const { return m_info; }

    // The caller-ID flags for the texts a far end delivered.
    static DWORD CallerIdFlags(const std::string& number, const std::string& name);

private:
    friend class CTapiLine;

    CTapiLine& m_line;
    DWORD m_dwCallState = 0;
    LINECALLINFO m_info;
};
