// CLogLineBase: what the application asks of a call-log line.
//
// A call-log line is a line of the telephony interface opened as a monitor, which writes every
// call on its line to the call log and marks the system's own activities on the current call.
// The call handling provides the class (CLogLine) and installs its factory in the application
// (CKexApp::SetLogLineFactory); the application makes one per watched line, owns them and
// passes the activities of the product line's current call to the one that watches it.
#pragma once

#include "platform/tapi/CTapiLine.h"

class CTapiCall;

class CLogLineBase : public CTapiLine
{
public:
    // Binds the object to the line of that index and opens it for monitoring; TRUE on success.
    virtual BOOL OpenMonitor(DWORD dwLineIndex) = 0;
    // Starts or ends an activity (one bit) on the call's log record; with no call the activity
    // waits for the next call (start) or is dropped (end).
    virtual void LogCallActivityStart(CTapiCall* pCall, DWORD dwActivity) = 0;
    virtual void LogCallActivityEnd(CTapiCall* pCall, DWORD dwActivity, DWORD dwResult) = 0;
    // Whether this system works the current call on the line.
    virtual void SetLineOwnerKexora(BOOL bOwned) = 0;
    // Fills the record of every live call afresh.
    virtual void RefreshCallLogInfo() = 0;
};
