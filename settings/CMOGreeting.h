// CMOGreeting: the mailbox sheet's greeting and password page: the greeting file (chosen,
// recorded or listened to), the password and where it is asked, and what the voice menu
// announces with a message. The password changes only through the password dialog and stays in
// the store's hashed form; Defaults clears it. Leaving the page stops a playing greeting before
// the file is checked.
#pragma once

#include "settings/CMailboxPropertyPage.h"
#include "settings/CSoundFileGroup.h"

#include <string>

class CMOGreeting : public CMailboxPropertyPage
{
public:
    explicit CMOGreeting(const CSettingsApp& app);

    const DWORD* GetHelpIds() const override;
    void LoadFromMailbox() override;
    void StoreToMailbox() override;
    UINT GetHelpContext() const override { return 275; }
    void SetDefaults() override;
    void UpdateControls() override;

    BOOL m_bPasswordLocal = FALSE;
    BOOL m_bPasswordPhone = TRUE;
    std::string m_strPassword;
    std::string m_strGreeting;
    BOOL m_bAnnounceExtra = TRUE;
    BOOL m_bAnnounceSender = TRUE;
    BOOL m_bAnnounceTime = TRUE;
    BOOL m_bTextToSpeech = FALSE;

protected:
    void Exchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnChangePassword();

    CSoundFileGroup m_greeting;
};
