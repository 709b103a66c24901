#include "calls/CStateOnHold.h"

#include "calls/CCallHandler.h"
#include "platform/kxhelp/kxhelp.h"

int CStateOnHold::Begin(CCallHandler& handler)
{
    handler.SetHoldRepeatSuppressed(FALSE);
    (void)handler.OutputHoldFile();
    return kSuccess;
}

int CStateOnHold::OnStreamStopped(CCallHandler& handler, QRVStream*, WPARAM)
{
    if (handler.IsHoldRepeatSuppressed())
        return kSuccess;
    int repeat = 1;
    (void)kxhelpGetConfigLineInt("",
                                 handler.GetCallDirection() == CCallHandler::kIncoming
                                     ? handler.GetIncomingLine()
                                     : handler.GetOutgoingLine(),
                                 "HoldRepeat", 1, repeat);
    if (repeat == 1)
        (void)handler.OutputHoldFile();
    return kSuccess;
}

int CStateOnHold::End(CCallHandler& handler)
{
    handler.SetHoldRepeatSuppressed(TRUE);
    handler.KillHoldTimer();
    return CCallState::End(handler);
}
