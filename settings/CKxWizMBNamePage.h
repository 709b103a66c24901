// CKxWizMBNamePage: the name of the mailbox in work (step 12). In answering-machine mode the
// step is passed by in both directions; in voice mail it sends the wizard on around the
// mailbox's greeting and skips a mailbox whose password the user does not give. A name another
// mailbox has is kept only when the user says so.
#pragma once

#include "settings/CKxWizardPage.h"

class CKxWizMBNamePage : public CKxWizardPage
{
public:
    explicit CKxWizMBNamePage(CKxWizard& wizard);

protected:
    LRESULT Activate() override;
    BOOL Store() override;

private:
    CKxWizMBInfo* m_pRecord = nullptr;
};
