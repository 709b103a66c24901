// CKxWizCallerIdPage: caller-ID display on or off (step 6); in the sequence only where the line
// supports caller ID.
#pragma once

#include "settings/CKxWizardPage.h"

class CKxWizCallerIdPage : public CKxWizardPage
{
public:
    explicit CKxWizCallerIdPage(CKxWizard& wizard);

protected:
    LRESULT Activate() override;
    BOOL Store() override;
};
