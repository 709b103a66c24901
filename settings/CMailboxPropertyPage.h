// CMailboxPropertyPage: the base of the mailbox-properties pages.
//
// A page copies the mailbox's values into its members (LoadFromMailbox), shows and takes them
// in its data exchange, and copies them back (StoreToMailbox), which the sheet does on OK for
// every page, shown or not. Defaults (10008) puts the page's defaults into the members and shows
// them; Revert (10009) reloads the mailbox's values; Revert is enabled exactly while the page
// holds changes. Every change notification of the page's controls marks the page modified and
// runs UpdateControls.
#pragma once

#include "settings/CSettingsApp.h"
#include "uisupport/CContextHelpPropertyPage.h"

class CMailboxDoc;

class CMailboxPropertyPage : public CContextHelpPropertyPage
{
public:
    CMailboxPropertyPage(WORD templateId, const CSettingsApp& app);

    virtual void LoadFromMailbox() = 0;
    virtual void StoreToMailbox() = 0;
    // The help context of the sheet's Help button.
    virtual UINT GetHelpContext() const = 0;
    virtual void SetDefaults() {}
    virtual void UpdateControls() {}
    void ResetPage();

    void SetPageModified(BOOL bModified);
    BOOL IsPageModified() const { return m_bModified; }

    CMailboxDoc* m_pMailbox = nullptr;

protected:
    // What the page reaches of the application.
    const CSettingsApp& App() const { return m_app; }
    // The Revert button, then the page's own exchange (Exchange), with the controls' change
    // notifications ignored while they are filled.
    void DoDataExchange(CDataExchange* pDX) final;
    virtual void Exchange(CDataExchange* pDX) = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnFieldChanged();

private:
    BOOL m_bModified = FALSE;
    // Off while the exchange fills the controls: their notifications are no changes.
    bool m_bFilling = false;

private:
    CSettingsApp m_app;
};
