// CKxWizVoiceMailPage: answering machine or voice mail, and the number of mailboxes (step 8,
// 1 to 10). Leaving it makes a record for each mailbox the wizard does not hold yet.
#pragma once

#include "settings/CKxWizardPage.h"

class CKxWizVoiceMailPage : public CKxWizardPage
{
public:
    explicit CKxWizVoiceMailPage(CKxWizard& wizard);

protected:
    LRESULT Activate() override;
    BOOL Store() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void EnableCount(BOOL bEnable);
};
