// CMOSender: the mailbox sheet's first page: the mailbox's number (shown only), its name, and
// the seven sender details the mailbox puts on what it sends. Defaults fills the details from
// the owner record the setup wizard keeps; a rename reaches the mailbox index on OK.
#pragma once

#include "settings/CMailboxPropertyPage.h"

#include <string>

class CMOSender : public CMailboxPropertyPage
{
public:
    explicit CMOSender(const CSettingsApp& app);

    const DWORD* GetHelpIds() const override;
    void LoadFromMailbox() override;
    void StoreToMailbox() override;
    UINT GetHelpContext() const override { return 273; }
    void SetDefaults() override;

    std::string m_strMailboxNumber;
    std::string m_strMailboxName;
    std::string m_strSenderName;
    std::string m_strSenderTitle;
    std::string m_strSenderCompany;
    std::string m_strSenderFax;
    std::string m_strSenderVoice;
    std::string m_strSenderAddress;
    std::string m_strSenderEmail;

protected:
    void Exchange(CDataExchange* pDX) override;
};
