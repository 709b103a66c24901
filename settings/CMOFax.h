// CMOFax: the mailbox sheet's page of how the mailbox sends faxes: the cover page they carry,
// whether a failed fax is tried again, how often and after how many minutes, and whether sent
// messages are kept in Sent Mail.
//
// The page shows one retry less than the mailbox holds (the first attempt counts as one) and
// stores the shown number plus one. OK needs an existing cover-page file and, while retrying,
// 1 to 100 retries and 1 to 1440 minutes; while not, any number that fits the file's 16 bits.
// Edit opens the cover page in the desktop's program for it; the swap of Browse and Edit follows
// the installation's "Annotation" switch.
#pragma once

#include "settings/CMailboxPropertyPage.h"

#include <string>

class CMOFax : public CMailboxPropertyPage
{
public:
    explicit CMOFax(const CSettingsApp& app);

    const DWORD* GetHelpIds() const override;
    void LoadFromMailbox() override;
    void StoreToMailbox() override;
    UINT GetHelpContext() const override { return 106; }
    void SetDefaults() override;
    void UpdateControls() override;

    std::string m_strCoverPage;
    BOOL m_bRetry = TRUE;
    int m_nRetries = 3;
    int m_nRetryInterval = 5;
    BOOL m_bStoreSentMail = TRUE;

protected:
    BOOL OnInitDialog() override;
    void Exchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Validate(CDataExchange* pDX);
    void OnBrowseCoverPage();
    void OnEditCoverPage();
};
