/*
 * Plays the hold file and starts it again each time it stops, as long as the line's setting is 1
 * and the state is not ending. Begin and End share the suppression switch that OnStreamStopped
 * reads.
 */
#include "calls/CStateOnHold.h"

#include "calls/CCallHandler.h"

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
    const int line = handler.GetCallDirection() == CCallHandler::kIncoming
                         ? handler.GetIncomingLine()
                         : handler.GetOutgoingLine();
    if (handler.GetLineSetting(line, "HoldRepeat", 1) == 1)
        (void)handler.OutputHoldFile();
    return kSuccess;
}

int CStateOnHold::End(CCallHandler& handler)
{
    // Set before the base class ends the state, so that a stream stop reported from then on does
    // not start the hold file again.
    handler.SetHoldRepeatSuppressed(TRUE);
    handler.KillHoldTimer();
    return CCallState::End(handler);
}
