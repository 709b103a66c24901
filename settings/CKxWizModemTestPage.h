// CKxWizModemTestPage: the optional line test (step 5). The test asks the device of the chosen
// line whether it responds and does voice and fax; it never touches a call on the line.
#pragma once

#include "settings/CKxWizardPage.h"

class CKxWizModemTestPage : public CKxWizardPage
{
public:
    explicit CKxWizModemTestPage(CKxWizard& wizard);

protected:
    BOOL OnInitDialog() override;
    LRESULT Activate() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void RunTest();
};
