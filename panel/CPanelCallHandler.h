// CPanelCallHandler: the call handler as the panel's closing, power handling, automatic redial
// and video support see it. Start-up installs the call handler's side (CControlPanel::
// SetCallHandler); without one the panel has no call to ask about, stop or hang up.
#pragma once

#include "platform/base/WinTypes.h"

class CPanelCallHandler
{
public:
    virtual ~CPanelCallHandler() = default;
    // The current state's id (CH_STATE_ID); CH_STATE_NONE (7) when there is none.
    virtual int GetCallStateId() const = 0;
    // The last ring came less than 6501 ms ago.
    virtual BOOL IsRecentRing() const = 0;
    virtual void StopFaxing(BOOL bWait) = 0;
    virtual void StopPaging() = 0;
    virtual int GoHangup() = 0;
    // Leaves video mode (GoVideoPhone(FALSE)) and handles the messages already queued for the
    // call handler's window.
    virtual void EndVideoPhone() = 0;
};
