// CPersistentDialStatusDlg: the modeless status of an automatic redial: the attempt, the reason
// the last attempt failed, the status, the countdown to the next attempt and the retry limit,
// with Cancel and a Settings button. It holds the limit ("PersistentDialRetries", 10) and the
// wait ("PersistentDialInterval", 60 s), read when it is made. The panel ticks its countdown
// once a second and deletes it once it reports IsCancelled.
#pragma once

#include "uisupport/CContextHelpDialog.h"

class CSettings;

class CPersistentDialStatusDlg : public CContextHelpDialog
{
public:
    // Creates and shows the dialog; IsWindow tells whether it could be made.
    CPersistentDialStatusDlg(CWnd* pParent, const CSettings& settings);

    BOOL IsCancelled() const { return m_bCancelled; }
    int GetMaxRetries() const { return m_nMaxRetries; }
    int GetInterval() const { return m_nInterval; }
    int GetCountdown() const { return m_nCountdown; }
    void SetStatusText(const std::string& text);
    void SetReasonText(const std::string& text);
    void SetAttempt(UINT nAttempt);
    void ResetCountdown();
    // One second passed: TRUE when it is time to redial.
    BOOL TickCountdown();
    // Takes the settings dialog's values: the limit, and the interval, which restarts the
    // countdown when it changed.
    void ApplySettings(int nMaxRetries, int nInterval);

    const DWORD* GetHelpIds() const override;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The Settings button: the settings dialog over this one.
    virtual void OnSettings();

private:
    const CSettings& m_settings;
    int m_nMaxRetries;
    int m_nInterval;
    int m_nCountdown = 0;
    BOOL m_bCancelled = FALSE;
};
