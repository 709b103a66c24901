// CKxWizAddressPage: the postal address of the owner of the mailbox in work (step 16), kept
// part by part and composed into one address text.
#pragma once

#include "settings/CKxWizardPage.h"

class CResourceModuleStack;

class CKxWizAddressPage : public CKxWizardPage
{
public:
    explicit CKxWizAddressPage(CKxWizard& wizard);

    // street [" Apt. " apartment] "\r\n" city ", " state " " zip " " country, each separator
    // only between two parts that are there.
    static std::string ComposeAddress(const CResourceModuleStack& resources,
                                      const CKxWizMBInfo& info);

protected:
    LRESULT Activate() override;
    BOOL Store() override;

private:
    CKxWizMBInfo* m_pRecord = nullptr;
};
