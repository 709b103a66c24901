/*
 * Moves the owner's address between the mailbox record and the page's fields. Activate lets
 * OwnerStepRule decide first whether the step is shown, then fills the fields from m_pRecord;
 * Store reads them back and rebuilds the composed address from the parts. Both walk the kFields
 * table, so loading and saving cover the same parts.
 */
#include "settings/CKxWizAddressPage.h"

#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/SetupIds.h"
#include "resources/module/StoreIds.h"
#include "settings/CKxWizard.h"

namespace {

struct Field
{
    int id;
    std::string CKxWizMBInfo::*text;
};

// A part added here is loaded and stored without further code, but it enters the composed text
// only when ComposeAddress handles it too.
constexpr Field kFields[] = {
    {IDC_WIZ_STREET, &CKxWizMBInfo::m_strStreet},
    {IDC_WIZ_CITY, &CKxWizMBInfo::m_strCity},
    {IDC_WIZ_ZIP, &CKxWizMBInfo::m_strZipCode},
    {IDC_WIZ_APARTMENT, &CKxWizMBInfo::m_strApartment},
    {IDC_WIZ_STATE, &CKxWizMBInfo::m_strState},
    {IDC_WIZ_COUNTRY, &CKxWizMBInfo::m_strCountry},
};

// The fallback also replaces a string that is present but empty, so a separator is never lost to a
// blank resource.
std::string TextOr(const CResourceModuleStack& resources, UINT id, const char* fallback)
{
    const std::string text = resources.Current().LoadString(id).value_or(std::string());
    return text.empty() ? fallback : text;
}

} // namespace

CKxWizAddressPage::CKxWizAddressPage(CKxWizard& wizard)
    : CKxWizardPage(wizard, IDD_WIZ_ADDRESS, IDB_WIZ_OWNER)
{
}

LRESULT CKxWizAddressPage::Activate()
{
    // An answer from the rule ends the activation here, before the record is read.
    if (const auto answer = OwnerStepRule(m_pRecord))
        return *answer;
    SetDlgItemText(IDC_WIZ_OWNER_HEADING, m_wizard.m_bAnswerAsTam
                                              ? LoadText(IDS_WIZ_TAM_ADDRESS)
                                              : FormatWithPlace(IDS_WIZ_MAILBOX_ADDRESS));
    for (const Field& field : kFields)
        SetDlgItemText(field.id, m_pRecord->*field.text);
    FocusAndSelect(IDC_WIZ_STREET);
    return Show(CKxWizard::kStepOwner, PSWIZB_BACK | PSWIZB_NEXT);
}

BOOL CKxWizAddressPage::Store()
{
    // Without a record there is nothing to store, and the move goes on.
    if (!m_pRecord)
        return TRUE;
    for (const Field& field : kFields)
        m_pRecord->*field.text = GetText(field.id);
    // This comes after the loop because it reads the parts just stored; the composed text would
    // otherwise show the previous values.
    m_pRecord->m_strAddress = ComposeAddress(m_wizard.App().resources, *m_pRecord);
    return TRUE;
}

// With the fallback separators, street "S", apartment "4", city "C", state "T" and zip "9" give "S
// Apt. 4", a line break, then "C, T 9".
std::string CKxWizAddressPage::ComposeAddress(const CResourceModuleStack& resources,
                                              const CKxWizMBInfo& info)
{
    // A separator goes only between two parts: none is left dangling at the end.
    std::string address = info.m_strStreet;
    if (!info.m_strApartment.empty())
        address += TextOr(resources, IDS_WIZ_APARTMENT_SEPARATOR, " Apt. ") + info.m_strApartment;
    // The line break is added only when something will follow it, so a street alone stays one
    // line.
    const bool bSecondLine = !info.m_strCity.empty() || !info.m_strState.empty() ||
                             !info.m_strZipCode.empty() || !info.m_strCountry.empty();
    if (!address.empty() && bSecondLine)
        address += "\r\n";
    address += info.m_strCity;
    if (!info.m_strState.empty()) {
        if (!info.m_strCity.empty())
            address += TextOr(resources, IDS_ADDRESS_CITY_SEPARATOR, ", ");
        else if (!address.empty())
            address += " ";
        address += info.m_strState;
    }
    // Zip code and country follow the same rule in this order: an empty one is skipped, and the
    // first text of an otherwise empty address gets no space before it.
    for (const std::string* part : {&info.m_strZipCode, &info.m_strCountry}) {
        if (part->empty())
            continue;
        if (!address.empty())
            address += " ";
        address += *part;
    }
    return address;
}
