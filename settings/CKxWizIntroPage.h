// CKxWizIntroPage: the setup wizard's welcome (step 0); Next only.
#pragma once

#include "settings/CKxWizardPage.h"

class CKxWizIntroPage : public CKxWizardPage
{
public:
    explicit CKxWizIntroPage(CKxWizard& wizard);

protected:
    LRESULT Activate() override;
};
