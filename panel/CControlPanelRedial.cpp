// Automatic redial: when a call placed from the panel finds the line busy or cannot be started,
// the same address is dialled again after the status dialog's countdown, up to its retry limit.
// The call handler's one-second clock polls CheckPersistentDial.
#include "app/CAppLineCaps.h"
#include "panel/CControlPanel.h"
#include "panel/CPanelCallDisplay.h"
#include "panel/CPersistentDialStatusDlg.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/PanelCommandIds.h"
#include "resources/module/PanelWindowIds.h"

namespace {

std::string text(const CResourceModuleStack& resources, UINT nStringId)
{
    return resources.Current().LoadString(nStringId).value_or(std::string());
}

UINT reasonText(int nReason)
{
    switch (nReason) {
    case 1:
        return IDS_REDIAL_REASON_BUSY;
    case 2:
        return IDS_PANEL_HANDS_FREE_FAILED;
    case 3:
        return IDS_REDIAL_REASON_3;
    default:
        return IDS_REDIAL_REASON_OTHER;
    }
}

} // namespace

BOOL CControlPanel::UpdatePersistentDial(int nReason)
{
    int nUse = m_app.settings.GetConfigInt("UsePersistentDial", 1);
    if (nUse == 0 || !m_app.caps.IsPersistentDialAllowed()) {
        m_nPersistentDialState = 0;
        m_bPersistentDialActive = FALSE;
        m_nPersistentDialAttempt = 0;
        return FALSE;
    }
    // Only the outcome of a call the panel placed counts.
    if (m_nPersistentDialState != 1)
        return FALSE;
    if (!m_bPersistentDialActive) {
        if (!m_pPersistentDialDlg)
            m_pPersistentDialDlg = std::make_unique<CPersistentDialStatusDlg>(this, m_app.settings);
        if (!m_pPersistentDialDlg->IsWindow()) {
            m_pPersistentDialDlg.reset();
            m_nPersistentDialState = 0;
            m_bPersistentDialActive = FALSE;
            return FALSE;
        }
        m_bPersistentDialActive = TRUE;
        m_nPersistentDialAttempt = 0;
        m_pPersistentDialDlg->SetAttempt(0);
    } else {
        if (!m_pPersistentDialDlg) {
            m_nPersistentDialState = 0;
            m_bPersistentDialActive = FALSE;
            return FALSE;
        }
        ++m_nPersistentDialAttempt;
        m_pPersistentDialDlg->SetAttempt(static_cast<UINT>(m_nPersistentDialAttempt));
        if (m_nPersistentDialAttempt >= m_pPersistentDialDlg->GetMaxRetries()) {
            // The dialog stays, showing that the retries are used up.
            m_pPersistentDialDlg->SetStatusText(text(m_app.resources, IDS_REDIAL_RETRIES_USED));
            m_nPersistentDialState = 0;
            m_bPersistentDialActive = FALSE;
            m_nPersistentDialAttempt = 0;
            return FALSE;
        }
    }
    m_nPersistentDialState = 2;
    m_pPersistentDialDlg->ResetCountdown();
    m_pPersistentDialDlg->SetStatusText(text(m_app.resources, IDS_REDIAL_WAITING));
    m_pPersistentDialDlg->SetReasonText(text(m_app.resources, reasonText(nReason)));
    return TRUE;
}

BOOL CControlPanel::CheckPersistentDial()
{
    if (!m_pPersistentDialDlg)
        return FALSE;
    if (m_pPersistentDialDlg->IsCancelled()) {
        m_pPersistentDialDlg.reset();
        m_nPersistentDialState = 0;
        m_bPersistentDialActive = FALSE;
        m_nPersistentDialAttempt = 0;
        return FALSE;
    }
    if (m_bPersistentDialActive && m_nPersistentDialState == 2 &&
        m_pPersistentDialDlg->TickCountdown()) {
        m_nPersistentDialState = 1;
        m_pPersistentDialDlg->SetStatusText(text(m_app.resources, IDS_REDIAL_REDIALLING));
        if (m_pCallDisplay)
            m_pCallDisplay->Redial();
        return TRUE;
    }
    return FALSE;
}

BOOL CControlPanel::EndPersistentDial()
{
    m_pPersistentDialDlg.reset();
    m_nPersistentDialState = 0;
    m_bPersistentDialActive = FALSE;
    m_nPersistentDialAttempt = 0;
    return TRUE;
}

void CControlPanel::OnPanelCallConnected()
{
    // A call of the panel that connected needs no redial: a busy tone at its end must not start
    // one, and a connected redial ends its sequence.
    if (m_nPersistentDialState == 1)
        EndPersistentDial();
}
