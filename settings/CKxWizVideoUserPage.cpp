/*
 * Carries the video user's details between the host, the wizard's shared m_videoUser and the
 * dialog's controls. OnInitDialog seeds the shared record once, Activate copies it into the
 * controls when the page shows, and Store copies the controls back, checks them and hands the
 * record to the host. One table of controls and members drives both copies, so reading and writing
 * cover the same fields.
 */
#include "settings/CKxWizVideoUserPage.h"

#include "platform/video/VPUserValidators.h"
#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/PanelWindowIds.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"

namespace {

// Pairs a control with a pointer to a member of VideoUser; a new field needs one more row in
// kFields and no change to either loop.
struct Field
{
    int id;
    std::string CSetupWizardHost::VideoUser::*text;
};

constexpr Field kFields[] = {
    {IDC_WIZ_VP_FIRST_NAME, &CSetupWizardHost::VideoUser::firstName},
    {IDC_WIZ_VP_LAST_NAME, &CSetupWizardHost::VideoUser::lastName},
    {IDC_WIZ_VP_COUNTRY, &CSetupWizardHost::VideoUser::countryCode},
    {IDC_WIZ_VP_AREA, &CSetupWizardHost::VideoUser::areaCode},
    {IDC_WIZ_VP_NUMBER, &CSetupWizardHost::VideoUser::phoneNumber},
    {IDC_WIZ_VP_SUFFIX, &CSetupWizardHost::VideoUser::numberSuffix},
    {IDC_WIZ_VP_EMAIL, &CSetupWizardHost::VideoUser::emailAddress},
};

// Replaces a placeholder by what the wizard knows, when it knows something.
void ReplacePlaceholder(std::string& text, const std::string& placeholder, const std::string& known)
{
    // The match is exact, so a name the user has changed stays. A placeholder string that fails to
    // load is "", and an empty field then counts as a placeholder too.
    if (text == placeholder && !known.empty())
        text = known;
}

} // namespace

CKxWizVideoUserPage::CKxWizVideoUserPage(CKxWizard& wizard)
    : CKxWizVideoPage(wizard, IDD_WIZ_VIDEO_USER)
{
}

BOOL CKxWizVideoUserPage::OnInitDialog()
{
    const BOOL result = CKxWizVideoPage::OnInitDialog();
    CSetupWizardHost* host = m_wizard.GetHost();
    // Without a host, or when it has no current user, the record keeps what the wizard already
    // held.
    if (auto user = host ? host->GetVideoUser() : std::nullopt)
        m_wizard.m_videoUser = *user;
    CSetupWizardHost::VideoUser& user = m_wizard.m_videoUser;
    if (const CKxWizMBInfo* owner = m_wizard.GetMBInfo(0)) {
        ReplacePlaceholder(user.firstName, LoadText(IDS_VIDEO_DEFAULT_FIRST),
                           owner->m_strFirstName);
        ReplacePlaceholder(user.lastName, LoadText(IDS_VIDEO_DEFAULT_LAST), owner->m_strLastName);
        ReplacePlaceholder(user.emailAddress, LoadText(IDS_VIDEO_DEFAULT_EMAIL),
                           owner->m_strEmailAddress);
    }
    ReplacePlaceholder(user.phoneNumber, LoadText(IDS_VIDEO_DEFAULT_NUMBER),
                       m_wizard.m_strLocalNumber);
    return result;
}

LRESULT CKxWizVideoUserPage::Activate()
{
    if (const LRESULT redirect = SkipRule())
        return redirect;
    for (const Field& field : kFields)
        SetDlgItemText(field.id, m_wizard.m_videoUser.*field.text);
    return Show(CKxWizard::kStepVideoUser, PSWIZB_BACK | PSWIZB_NEXT);
}

BOOL CKxWizVideoUserPage::Store()
{
    // The record takes the fields before they are checked, so refused input stays in m_videoUser;
    // the host gets it only after all checks pass.
    CSetupWizardHost::VideoUser& user = m_wizard.m_videoUser;
    for (const Field& field : kFields)
        user.*field.text = GetText(field.id);
    if (!IsValidUserName(user.firstName) || !IsValidUserName(user.lastName))
        return Refuse(IDS_WIZ_VIDEO_BAD_NAME, IDC_WIZ_VP_FIRST_NAME);
    if (!IsValidEmailAddress(user.emailAddress))
        return Refuse(IDS_WIZ_VIDEO_BAD_EMAIL, IDC_WIZ_VP_EMAIL);
    if (!IsValidAreaCode(user.areaCode))
        return Refuse(IDS_WIZ_VIDEO_BAD_AREA_CODE, IDC_WIZ_VP_AREA);
    // Tested ahead of the country code so that the flag can pick the control for the shared
    // message: a good number with a bad country code focuses the country, while a bad number takes
    // the focus even when both are bad.
    const BOOL bNumber = IsValidPhoneNumber(user.phoneNumber);
    if (!IsValidCountryCode(user.countryCode) || !bNumber)
        return Refuse(IDS_WIZ_VIDEO_BAD_NUMBER, bNumber ? IDC_WIZ_VP_COUNTRY : IDC_WIZ_VP_NUMBER);
    if (CSetupWizardHost* host = m_wizard.GetHost())
        host->SetVideoUser(user);
    return TRUE;
}
