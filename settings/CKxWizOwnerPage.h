// CKxWizOwnerPage: the details of the owner of the mailbox in work (step 16); in answering-
// machine mode the owner's name also names the mailbox. In voice mail, reached forward from the
// name step, it sends the wizard to the mailbox's greeting first.
#pragma once

#include "settings/CKxWizardPage.h"

class CKxWizOwnerPage : public CKxWizardPage
{
public:
    explicit CKxWizOwnerPage(CKxWizard& wizard);

protected:
    LRESULT Activate() override;
    BOOL Store() override;

private:
    CKxWizMBInfo* m_pRecord = nullptr;
};
