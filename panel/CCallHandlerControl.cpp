/*
 * Passes the panel's calls on to the call handler and returns its answers unchanged, so result
 * codes arrive as the handler gave them. Two methods do more: the state query turns the handler's
 * current state into a slot number, and the message dispatch runs a short wait on the handler's
 * window. Nothing is cached here, so each query reflects the handler at that moment.
 */
#include "panel/CCallHandlerControl.h"

#include "calls/CCallHandler.h"
#include "platform/win/Wait.h"

#include <QTimer>

int CCallHandlerControl::GetCurrentStateId() const
{
    if (!m_handler.GetCurrentState())
        return kNoState;
    // The handler is asked about one slot after another, and the first slot that matches is the
    // id. A current state that matches none of them is reported like no state at all.
    for (WORD slot = 0; slot < CH_STATE_COUNT; ++slot) {
        if (m_handler.IsCurrentState(slot))
            return slot;
    }
    return kNoState;
}

BOOL CCallHandlerControl::IsRecentRing() const
{
    return m_handler.IsRecentRing();
}

WORD CCallHandlerControl::GetCallDirection() const
{
    return m_handler.GetCallDirection();
}

int CCallHandlerControl::GetIncomingLine() const
{
    return m_handler.GetIncomingLine();
}

BOOL CCallHandlerControl::IsRecordingConversation() const
{
    return m_handler.IsRecordingConversation();
}

std::string CCallHandlerControl::GetRingFile() const
{
    return m_handler.GetRingFilename();
}

void CCallHandlerControl::DispatchPendingMessages()
{
    // One pass over what the call handler's window has queued; the zero timer ends the pass
    // even when nothing is queued.
    bool bPassed = false;
    // Declared after the flag its callback sets by reference, so the timer is destroyed first and
    // cannot fire into a dead variable.
    QTimer pass;
    pass.setSingleShot(true);
    QObject::connect(&pass, &QTimer::timeout, [&bPassed] { bPassed = true; });
    pass.start(0);
    kx::WaitUntilForWindow(
        m_handler.GetSafeHwnd(), [&bPassed] { return bPassed; }, std::chrono::milliseconds(1000));
}

int CCallHandlerControl::GoHandsFree(BOOL bBegin, BOOL bForce)
{
    return m_handler.GoHandsFree(bBegin, bForce);
}

// The force flag is accepted for the interface but goes no further: the handler's pickup takes
// only the begin flag.
int CCallHandlerControl::GoPickup(BOOL bBegin, BOOL)
{
    return m_handler.GoPickup(bBegin);
}

int CCallHandlerControl::GoHold(BOOL bOn)
{
    return m_handler.GoHold(bOn);
}

int CCallHandlerControl::SetMute(BOOL bMute)
{
    return m_handler.SetMute(bMute);
}

int CCallHandlerControl::Flash()
{
    return m_handler.Flash();
}

BOOL CCallHandlerControl::SetCallScreening(BOOL bOn)
{
    return m_handler.SetCallScreening(bOn);
}

int CCallHandlerControl::DialDigits(const std::string& digits)
{
    return m_handler.DialDigits(digits);
}

int CCallHandlerControl::Dial(const std::string& number, BOOL bVideo, BOOL bNoPrompt)
{
    return m_handler.Dial(number, bVideo, bNoPrompt);
}

int CCallHandlerControl::GoHangup()
{
    return m_handler.GoHangup();
}

int CCallHandlerControl::GoVideoPhone(BOOL bBegin)
{
    return m_handler.GoVideoPhone(bBegin);
}

void CCallHandlerControl::StopFaxing(BOOL bWait)
{
    m_handler.StopFaxing(bWait);
}

void CCallHandlerControl::StopPaging()
{
    m_handler.StopPaging();
}

int CCallHandlerControl::GoReceiveFax()
{
    return m_handler.GoReceiveFax();
}

BOOL CCallHandlerControl::SetActiveMailbox(DWORD mailboxId)
{
    return m_handler.SetActiveMailbox(mailboxId);
}

int CCallHandlerControl::RecordConversation(DWORD mailboxId)
{
    return m_handler.RecordConversation(mailboxId);
}

int CCallHandlerControl::EndConversation()
{
    return m_handler.EndConversation();
}
