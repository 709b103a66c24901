// CPropertyPage: one page of a property sheet, a child dialog built from its template.
//
// The sheet (CPropertySheet) creates the page's window the first time the page is shown, inside
// its page area, and calls the page as the user moves through it: OnSetActive when the page is
// shown, OnKillActive before it is left (FALSE keeps it), OnApply for Apply and OK (by default
// OnOK), OnReset for Cancel, and in wizard mode OnWizardBack, OnWizardNext and OnWizardFinish.
// SetModified(TRUE) enables the sheet's Apply button. The page object belongs to its creator and
// must outlive the sheet's window.
#pragma once

#include "platform/win/ui/CDialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog
{
public:
    // The caption is the template's title unless a string id is given.
    explicit CPropertyPage(WORD templateId, UINT captionId = 0);

    // The tab's text.
    std::string GetCaption() const;
    CPropertySheet* GetSheet() const { return m_pSheet; }
    void SetModified(BOOL bChanged = TRUE);
    bool IsModified() const { return m_bChanged; }

    // The page's answers to the sheet. The defaults: OnSetActive refills the controls after the
    // first activation and answers TRUE; OnKillActive answers UpdateData(TRUE); OnApply calls
    // OnOK and answers TRUE; OnReset calls OnCancel; OnWizardBack and OnWizardNext answer 0 (go
    // to the page before or after), -1 keeps the page, another value is the template id of the
    // page to go to; OnWizardFinish answers TRUE.
    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual void OnReset();
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    virtual BOOL OnWizardFinish();
    // Wizard mode, each time the sheet moves to the page (Next, Back or another page's
    // redirect), before it shows: 0 shows it; a template id shows that page instead, whose own
    // activation is asked in turn. By default 0.
    virtual LRESULT OnWizardActivate();
    // Cancel, asked of the page shown: FALSE keeps the sheet open. By default TRUE.
    virtual BOOL OnQueryCancel();
    // Page-level OK and Cancel: nothing; a page never ends a dialog.
    void OnOK() override {}
    void OnCancel() override {}

private:
    friend class CPropertySheet;
    // Creates the page's window in the sheet, hidden.
    BOOL CreatePage(CPropertySheet& sheet);

    UINT m_nCaptionId;
    CPropertySheet* m_pSheet = nullptr;
    bool m_bFirstSetActive = true;
    bool m_bChanged = false;
};
