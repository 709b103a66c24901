// CKxWizTelDevicePage: the telephone line (step 3): the lines of the telephony interface and
// the choice of no line. A line the support test refuses keeps the step, with the test's
// message.
#pragma once

#include "settings/CKxWizardPage.h"

class CKxWizTelDevicePage : public CKxWizardPage
{
public:
    explicit CKxWizTelDevicePage(CKxWizard& wizard);

protected:
    LRESULT Activate() override;
    BOOL Store() override;
};
