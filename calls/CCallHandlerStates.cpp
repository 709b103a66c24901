// CCallHandler: the call-state machine. Requests are queued by SwitchStates and take effect in
// PerformStateTransition, the one place the current state changes.
#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallMenuState.h"
#include "calls/CCallPanel.h"
#include "platform/kxhelp/CSettings.h"

#include <utility>

void CCallHandler::SwitchStates(WORD id)
{
    // A hang-up while the call is being taken over, and anything an End asks for, is dropped.
    if ((m_bSuppressHangup && id == CH_STATE_HANGUP) || m_bEndingState)
        return;
    ReloadInactivity();
    m_aStateQueue.push_back(id);
    NoteCallMoved();
}

void CCallHandler::PerformStateTransition()
{
    // The outer transition also drains whatever a nested event queued.
    if (m_bInTransition)
        return;
    m_bInTransition = TRUE;
    while (!m_aStateQueue.empty()) {
        const WORD id = m_aStateQueue.front();
        if (m_pCurrentState) {
            m_bEndingState = TRUE;
            m_pCurrentState->End(*this);
            m_bEndingState = FALSE;
        }
        const bool menuCurrent = m_pMenuState && m_pCurrentState == m_pMenuState;
        if (id < CH_MENU_FIRST && menuCurrent)
            m_pMenuState->ResetMenu();
        if (id == CH_MENU_OWNER)
            m_host.StartCallLogActivity(CCallHost::kActivityOwnerMenus);
        if (id == CH_STATE_WAITING_FOR_CALL) {
            ResetCallerStrings();
            m_aDtmfQueue.clear(); // keyed in the call that ended
        }
        if (id == CH_MENU_OWNER) {
            m_bOwnerMenus = TRUE;
            m_wOwnerInactivityPeriod = 60;
        } else if (id == CH_MENU_LEAVE_OWNER) {
            m_bOwnerMenus = FALSE;
        }
        WORD slot = id;
        if (id >= CH_MENU_FIRST) {
            if (m_pMenuState) {
                if (!menuCurrent)
                    m_pMenuState->ResetMenu();
                m_pMenuState->SetNextMenuId(id);
            }
            slot = CH_STATE_SOFT;
        }
        CCallState* next = GetState(slot);
        if (!next) {
            // Slot 7 and ids past the table name no state: the request is dropped.
            m_host.ReportError("The call handler was asked for call state " + std::to_string(id) +
                               ", which does not exist.");
            m_aStateQueue.pop_front();
            continue;
        }
        m_pCurrentState = next;
        NoteCallMoved();
        m_pCurrentState->Begin(*this);
        if (id == CH_STATE_WAITING_FOR_CALL && m_pPanel)
            m_pPanel->RefreshStatus();
        m_aStateQueue.pop_front();
    }
    m_bInTransition = FALSE;
    m_aStateQueue.shrink_to_fit();
    if (const WPARAM mode = std::exchange(m_nPendingDisconnect, 0); mode != 0 && !IsIdle())
        HandleDisconnect(mode);
}

BOOL CCallHandler::IsTransitionPending() const
{
    return m_aStateQueue.size() >= (m_bInTransition ? 2u : 1u);
}

int CCallHandler::GoHangup()
{
    SwitchStates(CH_STATE_HANGUP);
    PerformStateTransition();
    return 0;
}

void CCallHandler::ReloadInactivity()
{
    m_wInactivityCountdown = InactivityPeriod();
}

WORD CCallHandler::InactivityPeriod() const
{
    if (m_bOwnerMenus)
        return m_wOwnerInactivityPeriod;
    return static_cast<WORD>(m_host.GetSettings().GetConfigInt("InactivityPeriod", 5));
}
