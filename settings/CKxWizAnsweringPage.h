// CKxWizAnsweringPage: the rings before answering and the toll-saver rings (step 7), within the
// country's limits (m_uiMinRings to m_uiMaxRings; the toll saver no more than the answer rings).
// With the basic panel the step is passed by: forward to the tutorial, back to caller ID or the
// modem test.
#pragma once

#include "settings/CKxWizardPage.h"

class CKxWizAnsweringPage : public CKxWizardPage
{
public:
    explicit CKxWizAnsweringPage(CKxWizard& wizard);

protected:
    LRESULT Activate() override;
    BOOL Store() override;

private:
    // The control's value as a number of rings (text that is no number reads as 0).
    long ReadRings(int controlId) const;
};
