// CStoreServices: what the message operations need of the call handler and the phone panel,
// which live above the store.
//
// The store calls these when a message arrives, is sent or deleted: the outgoing check and the
// call handler's state, and the panel's error report. What the user is asked and shown goes
// through CStoreUser and CStoreViews. The application puts its own implementation in the store's
// context when the message store opens; the call handler installs its own over it, and tests use
// a recording fake. The store never deletes the services.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

class CStoreServices
{
public:
    virtual ~CStoreServices() = default;

    // The call handler: posts itself the outgoing check (WM_TIMER 3); idle when it has no call;
    // stops a running transmission (fax streams, pager stream, then hangs up).
    virtual void PostOutgoingCheck() = 0;
    virtual BOOL IsCallHandlerIdle() = 0;
    virtual void StopTransmission() = 0;
    // The line can send pager messages.
    virtual BOOL IsPagerSupported() = 0;

    // The phone panel's error report (status text, error log).
    virtual void ReportError(const std::string& text) = 0;
};

class CStoreContext;

// The files that a copy of message parts could not copy, told to the user (unattended: into the
// panel's error report). Nothing happens for an empty list.
void ReportCopyFailures(const CStoreContext& context, const std::vector<std::string>& failedFiles,
                        bool unattended);
