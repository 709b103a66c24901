// CKxWizFinishedPage: the last step (21): Back or Finish, which marks the wizard finished.
#pragma once

#include "settings/CKxWizardPage.h"

class CKxWizFinishedPage : public CKxWizardPage
{
public:
    explicit CKxWizFinishedPage(CKxWizard& wizard);

    BOOL OnWizardFinish() override;

protected:
    LRESULT Activate() override;
};
