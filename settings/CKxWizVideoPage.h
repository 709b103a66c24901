// CKxWizVideoPage: the first of the two video-phone steps, which says what the next one is for.
//
// Both video-phone steps show only with the advanced panel and the panel's video phone running on
// the second-generation stack (CSetupWizardHost::HasVideoPhone); otherwise they send the wizard
// on in either direction: forward to the tutorial step, back to the printer step. This one records
// no step and leaves the sheet's buttons as they are. Cancel on either asks nothing.
#pragma once

#include "settings/CKxWizardPage.h"

class CKxWizVideoPage : public CKxWizardPage
{
public:
    explicit CKxWizVideoPage(CKxWizard& wizard);

protected:
    CKxWizVideoPage(CKxWizard& wizard, WORD templateId);

    LRESULT Activate() override;
    // The rule both steps share: the template to send the wizard on to, or 0 when they show.
    LRESULT SkipRule();
};
