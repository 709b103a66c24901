/*
 * Gives a property page its caption, its modified flag and its default answers to the sheet that
 * drives it. The sheet sets m_pSheet, creates the window and then calls the handlers; by default
 * data goes to the controls in OnSetActive and comes back in OnKillActive.
 */
#include "platform/win/ui/CPropertyPage.h"

#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CPropertySheet.h"

CPropertyPage::CPropertyPage(WORD templateId, UINT captionId)
    : CDialog(templateId), m_nCaptionId(captionId)
{
}

std::string CPropertyPage::GetCaption() const
{
    // An id without a string in the current module falls through to the template's title.
    if (m_nCaptionId != 0)
        if (auto text = CResourceModuleStack::Process().Current().LoadString(m_nCaptionId))
            return *text;
    if (const CDialogTemplateReader* reader = GetReader())
        if (const CDialogTemplate* t = reader->GetTemplate())
            return t->m_strTitle.toStdString();
    // Not created yet: the template tells.
    CDialogTemplateReader template_(GetTemplateId());
    return template_.GetTemplate() ? template_.GetTemplate()->m_strTitle.toStdString()
                                   : std::string();
}

void CPropertyPage::SetModified(BOOL bChanged)
{
    m_bChanged = bChanged;
    if (m_pSheet)
        m_pSheet->PageModified();
}

BOOL CPropertyPage::CreatePage(CPropertySheet& sheet)
{
    m_pSheet = &sheet;
    return CreateDialogWindow(&sheet, false);
}

BOOL CPropertyPage::OnSetActive()
{
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    OnOK();
    // Cleared without telling the sheet, whose ApplyAll recounts after its loop. An override that
    // skips this base call must clear the flag itself, or Apply stays enabled.
    m_bChanged = false;
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

LRESULT CPropertyPage::OnWizardBack()
{
    return 0;
}

LRESULT CPropertyPage::OnWizardNext()
{
    return 0;
}

BOOL CPropertyPage::OnWizardFinish()
{
    return TRUE;
}

LRESULT CPropertyPage::OnWizardActivate()
{
    return 0;
}

BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}
