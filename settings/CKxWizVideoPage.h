// CKxWizVideoPage: the two video-phone steps (introduction and user details). They belong to
// the second-generation video-phone platform, which this system does not have, so both send the
// wizard on in either direction: forward to the tutorial step, back to the printer step. Cancel
// on them asks nothing.
#pragma once

#include "settings/CKxWizardPage.h"

class CKxWizVideoPage : public CKxWizardPage
{
public:
    CKxWizVideoPage(CKxWizard& wizard, WORD templateId);

protected:
    LRESULT Activate() override;
};
