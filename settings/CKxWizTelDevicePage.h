// CKxWizTelDevicePage: the telephone line (step 3): the lines of the telephony interface and
// the choice of no line. A line the support test refuses keeps the step, with the test's
// message. New SIP Account opens the account's dialog, as Options does; the account made is the
// line chosen.
#pragma once

#include "settings/CKxWizardPage.h"

class CKxWizTelDevicePage : public CKxWizardPage
{
public:
    explicit CKxWizTelDevicePage(CKxWizard& wizard);

protected:
    LRESULT Activate() override;
    BOOL Store() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void NewLine();
};
