// CKxWizDialingPage: where the user dials from and the local number (step 4). The country and
// area code of the current telephony location are shown and refreshed every 1.5 seconds while
// the step is shown, so that what the dialing-properties dialog saves appears at once. On the
// first run Next insists on an area code: it opens the dialing-properties dialog instead of
// moving on, until the dialog has been opened once.
#pragma once

#include "settings/CKxWizardPage.h"

class CKxWizDialingPage : public CKxWizardPage
{
public:
    static constexpr UINT_PTR kRefreshTimer = 1;
    static constexpr UINT kRefreshMs = 1500;

    explicit CKxWizDialingPage(CKxWizard& wizard);
    ~CKxWizDialingPage() override;

protected:
    LRESULT Activate() override;
    BOOL Store() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowLocation();
    void OpenDialingProperties();
    void StopTimer();

    UINT_PTR m_nTimer = 0;
};
