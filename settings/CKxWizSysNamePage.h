// CKxWizSysNamePage: the system's name (step 2); any text is taken, an empty one too.
#pragma once

#include "settings/CKxWizardPage.h"

class CKxWizSysNamePage : public CKxWizardPage
{
public:
    explicit CKxWizSysNamePage(CKxWizard& wizard);

protected:
    BOOL OnInitDialog() override;
    LRESULT Activate() override;
    BOOL Store() override;
};
