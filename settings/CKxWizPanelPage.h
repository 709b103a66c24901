// CKxWizPanelPage: the basic or the advanced phone panel (step 1). When the wizard runs for the
// first switch to the advanced panel it sends the wizard straight on to the answering step.
#pragma once

#include "settings/CKxWizardPage.h"

class CKxWizPanelPage : public CKxWizardPage
{
public:
    explicit CKxWizPanelPage(CKxWizard& wizard);

protected:
    LRESULT Activate() override;
    BOOL Store() override;
};
