/*
 * Copies the owner's details between the mailbox record and the edit boxes, both ways through the
 * table kFields. Activate first lets the shared owner rule and the detour to the greeting step
 * redirect, then fills the boxes. Store reads them back and derives m_strUserName from the first
 * and last name.
 */
#include "settings/CKxWizOwnerPage.h"

#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"

namespace {

struct Field
{
    int id;
    std::string CKxWizMBInfo::*text;
};

// Pairs each edit box with the record member it shows; a row added here is both loaded and stored.
constexpr Field kFields[] = {
    {IDC_WIZ_FIRST_NAME, &CKxWizMBInfo::m_strFirstName},
    {IDC_WIZ_LAST_NAME, &CKxWizMBInfo::m_strLastName},
    {IDC_WIZ_COMPANY, &CKxWizMBInfo::m_strCompany},
    {IDC_WIZ_TITLE, &CKxWizMBInfo::m_strTitle},
    {IDC_WIZ_FAX_NUMBER, &CKxWizMBInfo::m_strFaxNumber},
    {IDC_WIZ_VOICE_NUMBER, &CKxWizMBInfo::m_strVoiceNumber},
    {IDC_WIZ_EMAIL, &CKxWizMBInfo::m_strEmailAddress},
};

} // namespace

CKxWizOwnerPage::CKxWizOwnerPage(CKxWizard& wizard)
    : CKxWizardPage(wizard, IDD_WIZ_OWNER, IDB_WIZ_OWNER)
{
}

LRESULT CKxWizOwnerPage::Activate()
{
    // An answer, even zero, ends the activation. Without one, the code below uses m_pRecord
    // unchecked, so it relies on the rule having set it.
    if (const auto answer = OwnerStepRule(m_pRecord))
        return *answer;
    if (m_wizard.m_nLastStep == CKxWizard::kStepMailboxName && m_wizard.m_bForward)
        return Redirect(IDD_WIZ_GREETING, CKxWizard::kStepMailboxName);
    SetDlgItemText(IDC_WIZ_OWNER_HEADING, m_wizard.m_bAnswerAsTam
                                              ? LoadText(IDS_WIZ_TAM_OWNER)
                                              : FormatWithPlace(IDS_WIZ_MAILBOX_OWNER));
    // The first mailbox is the user's own: the name typed for the system is its owner's name
    // until the user gives another.
    if (m_wizard.m_iMBIndex == 0 && m_pRecord->m_strFirstName.empty() &&
        m_pRecord->m_strLastName.empty())
        m_pRecord->m_strFirstName = m_wizard.m_strSysName;
    for (const Field& field : kFields)
        SetDlgItemText(field.id, m_pRecord->*field.text);
    return Show(CKxWizard::kStepOwner, PSWIZB_BACK | PSWIZB_NEXT);
}

BOOL CKxWizOwnerPage::Store()
{
    if (!m_pRecord)
        return TRUE;
    for (const Field& field : kFields)
        m_pRecord->*field.text = GetText(field.id);
    // First name "Jane" and last name "Doe" give "Jane Doe"; either alone stands without a space.
    // Two blanks give an empty user name, which leaves the mailbox name alone even in
    // answering-machine mode.
    std::string user = m_pRecord->m_strFirstName;
    if (!m_pRecord->m_strLastName.empty())
        user += (user.empty() ? "" : " ") + m_pRecord->m_strLastName;
    m_pRecord->m_strUserName = user;
    if (m_wizard.m_bAnswerAsTam && !user.empty())
        m_pRecord->m_strMailboxName = user;
    return TRUE;
}
