/*
 * Shows the progress of a redial in a modeless window and counts the seconds to the next attempt.
 * The limit, the wait and the countdown live in members, and the controls only mirror them. The
 * owner drives it from outside: ResetCountdown starts a wait and TickCountdown reports its end.
 * Cancelling destroys the window but not the object, whose flag the owner can still read.
 */
#include "panel/CPersistentDialStatusDlg.h"

#include "panel/CPersistentDialSettingsDlg.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/win/WinMessages.h"
#include "resources/module/PanelWindowIds.h"

CPersistentDialStatusDlg::CPersistentDialStatusDlg(CWnd* pParent, const CSettings& settings)
    : CContextHelpDialog(IDD_REDIAL_STATUS, pParent), m_settings(settings),
      m_nMaxRetries(settings.GetConfigInt("PersistentDialRetries", 10)),
      m_nInterval(settings.GetConfigInt("PersistentDialInterval", 60))
{
    // Runs in the body, once the limit and the wait are initialised, because OnInitDialog puts
    // both on screen.
    if (Create(pParent))
        ShowWindow(SW_SHOW);
}

const DWORD* CPersistentDialStatusDlg::GetHelpIds() const
{
    // Static because the caller receives a bare pointer, which has to outlive this call.
    static const DWORD ids[] = {0, 0};
    return ids;
}

BOOL CPersistentDialStatusDlg::OnInitDialog()
{
    SetDlgItemInt(IDC_REDIAL_RETRIES, static_cast<UINT>(m_nMaxRetries), FALSE);
    ResetCountdown();
    return CContextHelpDialog::OnInitDialog();
}

void CPersistentDialStatusDlg::SetStatusText(const std::string& text)
{
    SetDlgItemText(IDC_REDIAL_STATUS, text);
}

void CPersistentDialStatusDlg::SetReasonText(const std::string& text)
{
    SetDlgItemText(IDC_REDIAL_REASON, text);
}

void CPersistentDialStatusDlg::SetAttempt(UINT nAttempt)
{
    SetDlgItemInt(IDC_REDIAL_ATTEMPT, nAttempt, FALSE);
}

void CPersistentDialStatusDlg::ResetCountdown()
{
    m_nCountdown = m_nInterval;
    SetDlgItemInt(IDC_REDIAL_COUNTDOWN, static_cast<UINT>(m_nCountdown), TRUE);
}

BOOL CPersistentDialStatusDlg::TickCountdown()
{
    // Stops at 0, so further ticks keep answering TRUE until ResetCountdown. With an interval of
    // 60 the 60th tick is the first to answer TRUE; with 0 the very first one is.
    if (m_nCountdown > 0)
        --m_nCountdown;
    SetDlgItemInt(IDC_REDIAL_COUNTDOWN, static_cast<UINT>(m_nCountdown), TRUE);
    return m_nCountdown <= 0 ? TRUE : FALSE;
}

void CPersistentDialStatusDlg::ApplySettings(int nMaxRetries, int nInterval)
{
    m_nMaxRetries = nMaxRetries;
    SetDlgItemInt(IDC_REDIAL_RETRIES, static_cast<UINT>(m_nMaxRetries), FALSE);
    // An unchanged interval leaves the running wait alone: with 25 of 60 seconds left, a new limit
    // keeps the 25, while a new interval of 30 restarts at 30.
    if (nInterval != m_nInterval) {
        m_nInterval = nInterval;
        ResetCountdown();
    }
}

void CPersistentDialStatusDlg::OnCancel()
{
    // The panel deletes the object at its next tick; until then it only remembers the cancel.
    m_bCancelled = TRUE;
    // A modeless dialog is closed by destroying its window; EndDialog is for modal ones.
    DestroyWindow();
}

void CPersistentDialStatusDlg::OnSettings()
{
    CPersistentDialSettingsDlg settings(this, m_settings);
    // Replaces the configuration's values set by the constructor, since an earlier visit may have
    // changed the ones this sequence runs with.
    settings.m_nRetries = m_nMaxRetries;
    settings.m_nInterval = m_nInterval;
    if (settings.DoModal() == IDOK)
        ApplySettings(settings.m_nRetries, settings.m_nInterval);
}

BOOL CPersistentDialStatusDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_REDIAL_SETTINGS && HIWORD(wParam) == BN_CLICKED) {
        OnSettings();
        return TRUE;
    }
    return CContextHelpDialog::OnCommand(wParam, lParam);
}
