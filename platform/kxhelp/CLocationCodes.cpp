/*
 * Follows the current location's id to its country and area code in the machine hive; without an
 * id or a country the defaults are returned, while a missing area code still counts as found.
 */
#include "platform/kxhelp/CLocationCodes.h"

#include "platform/kxhelp/KxHelpHives.h"

CLocationCodes CLocationCodes::Current()
{
    CLocationCodes codes;
    kx::CRegistry* pHive = kx::kxhelp::hive(kx::Hive::Machine);
    if (!pHive)
        return codes;
    const char* const pszLocations = "Telephony\\Locations";
    auto id = pHive->getDWord(pszLocations, "CurrentID");
    if (!id)
        return codes;
    const std::string strKey =
        kx::kxhelp::joinKey(pszLocations, "Location" + std::to_string(id.value()));
    auto country = pHive->getDWord(strKey, "Country");
    if (!country)
        return codes;
    codes.m_dwCountryCode = country.value();
    codes.m_bFound = TRUE;
    if (auto area = pHive->getString(strKey, "AreaCode")) {
        for (char c : area.value()) {
            if (c >= '0' && c <= '9')
                codes.m_strAreaCode += c;
        }
        // Outside country 1 leading zeros are a trunk prefix: with country 49, "(030)" becomes
        // "030" in the loop above and "30" here.
        if (codes.m_dwCountryCode != 1) {
            while (!codes.m_strAreaCode.empty() && codes.m_strAreaCode.front() == '0')
                codes.m_strAreaCode.erase(0, 1);
        }
    }
    return codes;
}
