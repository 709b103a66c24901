// CKxWizPrinterPage: whether the fax printer becomes the default printer (step 17). In voice
// mail it first walks the mailboxes: while mailboxes remain it moves on to the next one's name
// step. Where the fax printer is the default already the step is passed by.
#pragma once

#include "settings/CKxWizardPage.h"

struct CSettingsApp;

class CKxWizPrinterPage : public CKxWizardPage
{
public:
    explicit CKxWizPrinterPage(CKxWizard& wizard);

    // The default printer is the fax printer now.
    static BOOL IsFaxPrinterDefault(const CSettingsApp& app);

protected:
    LRESULT Activate() override;
    BOOL Store() override;
};
