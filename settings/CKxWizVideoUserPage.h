// CKxWizVideoUserPage: the video-phone user's details (step 19): the name, number and e-mail
// address the video phone presents to the people called.
//
// When the page is made it takes the panel's current video user (through CSetupWizardHost); a
// name, e-mail address or phone number that is still the new user's placeholder takes the first
// mailbox owner's name and e-mail address, and the local phone number, where the wizard has them.
// Leaving the page either way checks the fields (the names, then the e-mail address, the area
// code, the country code and phone number), refusing the first that does not do with its message;
// once all do, the panel's current user takes them and the video stack is told, so the identity
// stays even when the wizard is cancelled afterwards. It shows and skips as the introduction does
// (CKxWizVideoPage).
#pragma once

#include "settings/CKxWizVideoPage.h"

class CKxWizVideoUserPage : public CKxWizVideoPage
{
public:
    explicit CKxWizVideoUserPage(CKxWizard& wizard);

protected:
    BOOL OnInitDialog() override;
    LRESULT Activate() override;
    BOOL Store() override;
};
