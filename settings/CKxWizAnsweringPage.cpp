/*
 * Lets the user set the two ring counts, kept in the wizard object. Activate shows the stored
 * counts unless the basic panel redirects the step. Store checks the answer rings first, since
 * they are the upper limit for the toll saver, and refuses the move with a range message at the
 * field concerned.
 */
#include "settings/CKxWizAnsweringPage.h"

#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/OptionsIds.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"

#include <cstdlib>

namespace {

constexpr std::size_t kMaxDigits = 49;

// The range message with its limits, or the plain one where it cannot be formatted.
std::string RangeMessage(const CResourceModuleStack& resources, UINT formatId, UINT plainId,
                         std::initializer_list<FormatArg> limits)
{
    // Both texts come from the same module, so the plain message is in the same language as the
    // formatted one would be.
    const CResourceModule& module = resources.Current();
    auto text = module.FormatString(formatId, limits);
    return text.ok() ? text.value() : module.LoadString(plainId).value_or("");
}

} // namespace

CKxWizAnsweringPage::CKxWizAnsweringPage(CKxWizard& wizard)
    : CKxWizardPage(wizard, IDD_WIZ_ANSWERING, IDB_WIZ_RINGS)
{
}

LRESULT CKxWizAnsweringPage::Activate()
{
    // A non-zero result is the redirect for the sheet; zero means that the page is shown.
    if (const LRESULT redirect = BasicPanelRule(IDD_WIZ_TUTORIAL, CKxWizard::kStepTutorial))
        return redirect;
    SetDlgItemText(IDC_WIZ_ANSWER_RINGS, std::to_string(m_wizard.m_uiAARingCount));
    SetDlgItemText(IDC_WIZ_TOLLSAVER_RINGS, std::to_string(m_wizard.m_uiTSRingCount));
    return Show(CKxWizard::kStepRings, PSWIZB_BACK | PSWIZB_NEXT);
}

long CKxWizAnsweringPage::ReadRings(int controlId) const
{
    std::string text = GetDlgItemText(controlId);
    if (text.size() > kMaxDigits)
        text.resize(kMaxDigits);
    // atol stops at the first character that is no digit: "4x" reads as 4, and an empty field as
    // 0.
    return std::atol(text.c_str());
}

BOOL CKxWizAnsweringPage::Store()
{
    const long answer = ReadRings(IDC_WIZ_ANSWER_RINGS);
    // The limits are compared as signed numbers, so a typed -1 falls below the minimum instead of
    // turning into a huge unsigned count.
    const auto minimum = static_cast<long>(m_wizard.m_uiMinRings);
    if (answer < minimum || answer > static_cast<long>(m_wizard.m_uiMaxRings))
        return Refuse(
            RangeMessage(m_wizard.App().resources, IDS_ANS_RINGS_RANGE, IDS_ANS_RINGS_INVALID,
                         {FormatArg(m_wizard.m_uiMinRings), FormatArg(m_wizard.m_uiMaxRings)}),
            IDC_WIZ_ANSWER_RINGS);
    m_wizard.m_uiAARingCount = static_cast<UINT>(answer);

    const long tollSaver = ReadRings(IDC_WIZ_TOLLSAVER_RINGS);
    // The upper limit is the answer count just entered, not the country's maximum: with a minimum
    // of 2 and 4 answer rings, 2 to 4 pass and 5 is refused.
    if (tollSaver < minimum || tollSaver > answer)
        return Refuse(RangeMessage(m_wizard.App().resources, IDS_ANS_TOLL_RANGE,
                                   IDS_ANS_TOLL_INVALID, {FormatArg(m_wizard.m_uiMinRings)}),
                      IDC_WIZ_TOLLSAVER_RINGS);
    m_wizard.m_uiTSRingCount = static_cast<UINT>(tollSaver);
    return TRUE;
}
