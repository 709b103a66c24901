/*
 * Loads one dialling location from the machine hive into an object, answers questions about its
 * prefixes and toll list, and stores it again. The lookups by index and by current id both end in
 * FindLocationPermanentId, the one place that fills the members from the hive. Changes made to the
 * object, including those of SetTollPrefix, stay in memory until Save. Each operation fetches the
 * hive anew, and a hive that cannot be opened becomes FALSE, 0 or OpenFailed.
 */
#include "platform/tapi/CTapiLocation.h"

#include "platform/registry/CRegistry.h"
#include "platform/tapi/TapiRegistry.h"

#include <algorithm>

using kx::tapi::kLocationsKey;

namespace {

constexpr const char* kPrefix = "Location";

// An empty prefix is a real answer here: numbers inside that country are dialled with nothing in
// front.
struct CountryPrefixes
{
    DWORD dwCountry;
    const char* pszLongDistance;
    const char* pszInternational;
};

// Countries whose prefixes differ from the common trunk "0" and international "00".
constexpr CountryPrefixes kCountries[] = {
    {1, "1", "011"}, {7, "8", "810"}, {34, "", "00"},    {39, "", "00"},
    {45, "", "00"},  {47, "", "00"},  {61, "0", "0011"}, {81, "0", "010"},
};

// Null means the country uses the common prefixes, which the callers then supply themselves;
// country 44 takes that path.
const CountryPrefixes* prefixesOf(DWORD dwCountry)
{
    for (const CountryPrefixes& c : kCountries) {
        if (c.dwCountry == dwCountry)
            return &c;
    }
    return nullptr;
}

std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    // The added comma closes the last item, which would otherwise be lost; characters other than
    // digits are dropped, so "555, 42x" gives "555" and "42".
    for (char c : text + ',') {
        if (c == ',') {
            if (!item.empty())
                items.push_back(std::move(item));
            // A moved-from string has no guaranteed content, so it is cleared before the next item
            // is gathered.
            item.clear();
        } else if (c >= '0' && c <= '9') {
            item += c;
        }
    }
    return items;
}

} // namespace

DWORD CTapiLocation::GetNumLocations()
{
    return static_cast<DWORD>(kx::tapi::itemIds(kLocationsKey, kPrefix).size());
}

DWORD CTapiLocation::GetCurrentLocationId()
{
    kx::CRegistry* pHive = kx::tapi::machineHive();
    return pHive ? kx::tapi::readDWord(*pHive, kLocationsKey, "CurrentID", 0) : 0;
}

kx::Result<void, kx::RegistryError> CTapiLocation::SetCurrentLocationId(DWORD dwId)
{
    kx::CRegistry* pHive = kx::tapi::machineHive();
    if (!pHive)
        return kx::fail(kx::RegistryError::OpenFailed);
    return pHive->setDWord(kLocationsKey, "CurrentID", dwId);
}

BOOL CTapiLocation::FindLocationCurrent()
{
    kx::CRegistry* pHive = kx::tapi::machineHive();
    if (!pHive)
        return FALSE;
    auto id = pHive->getDWord(kLocationsKey, "CurrentID");
    // A missing "CurrentID" ends the search; the 0 that GetCurrentLocationId gives for it would be
    // looked up as "Location0".
    return id ? FindLocationPermanentId(id.value()) : FALSE;
}

BOOL CTapiLocation::FindLocationIndex(DWORD dwIndex)
{
    const std::vector<DWORD> ids = kx::tapi::itemIds(kLocationsKey, kPrefix);
    // The index is a place in the list, not an id: with Location3 and Location7 listed in that
    // order, index 1 finds id 7.
    return dwIndex < ids.size() ? FindLocationPermanentId(ids[dwIndex]) : FALSE;
}

BOOL CTapiLocation::FindLocationPermanentId(DWORD dwId)
{
    kx::CRegistry* pHive = kx::tapi::machineHive();
    if (!pHive)
        return FALSE;
    const std::string key = kx::tapi::itemKey(kLocationsKey, kPrefix, dwId);
    // Read before any member is assigned, so a failed search leaves the object's earlier values
    // whole.
    auto country = pHive->getDWord(key, "Country");
    if (!country)
        return FALSE;
    m_dwId = dwId;
    m_dwCountry = country.value();
    m_strName = kx::tapi::readString(*pHive, key, "Name");
    m_strCityCode = kx::tapi::readString(*pHive, key, "AreaCode");
    m_strLocalAccess = kx::tapi::readString(*pHive, key, "OutsideAccess");
    m_strLongDistanceAccess = kx::tapi::readString(*pHive, key, "LongDistanceAccess");
    m_strInternationalAccess = kx::tapi::readString(*pHive, key, "InternationalAccess");
    m_dwCardId = kx::tapi::readDWord(*pHive, key, "CallingCard", 0);
    m_dwOptions = kx::tapi::readDWord(*pHive, key, "Options", 0);
    m_tollList = splitList(kx::tapi::readString(*pHive, key, "TollList"));
    return TRUE;
}

std::string CTapiLocation::GetInternationalAccessCode() const
{
    if (!m_strInternationalAccess.empty())
        return m_strInternationalAccess;
    const CountryPrefixes* pPrefixes = prefixesOf(m_dwCountry);
    return pPrefixes ? pPrefixes->pszInternational : "00";
}

std::string CTapiLocation::GetLongDistancePrefix() const
{
    const CountryPrefixes* pPrefixes = prefixesOf(m_dwCountry);
    // A listed country's empty prefix is returned as it is: country 39 gives "", an unlisted one
    // "0".
    return pPrefixes ? pPrefixes->pszLongDistance : "0";
}

std::string CTapiLocation::TollPrefixOf(std::string_view number)
{
    // The subscriber part follows the area code's ')' in the canonical form; without one, a
    // canonical number's country code comes first and is passed over.
    size_t start = number.rfind(')');
    if (start != std::string_view::npos) {
        ++start;
    } else if (!number.empty() && number.front() == '+') {
        // The blank ends the country code: "+1 555 1234" gives "555", while "+15551234" has no
        // blank and so no prefix.
        start = number.find(' ');
        if (start == std::string_view::npos)
            return {};
    } else {
        start = 0;
    }
    std::string digits;
    for (char c : number.substr(start)) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    // At least one digit must follow the three, so a short number such as "911" has no exchange
    // prefix.
    return digits.size() > 3 ? digits.substr(0, 3) : std::string();
}

BOOL CTapiLocation::DoesContainTollPrefix(std::string_view number) const
{
    const std::string prefix = TollPrefixOf(number);
    return !prefix.empty() &&
           std::find(m_tollList.begin(), m_tollList.end(), prefix) != m_tollList.end();
}

BOOL CTapiLocation::SetTollPrefix(std::string_view number, bool bAdd)
{
    const std::string prefix = TollPrefixOf(number);
    if (prefix.empty())
        return FALSE;
    auto it = std::find(m_tollList.begin(), m_tollList.end(), prefix);
    // Adding a listed prefix or removing an absent one changes nothing and still returns TRUE.
    if (bAdd && it == m_tollList.end())
        m_tollList.push_back(prefix);
    else if (!bAdd && it != m_tollList.end())
        m_tollList.erase(it);
    return TRUE;
}

kx::Result<void, kx::RegistryError> CTapiLocation::Save() const
{
    kx::CRegistry* pHive = kx::tapi::machineHive();
    if (!pHive)
        return kx::fail(kx::RegistryError::OpenFailed);
    // The key comes from m_dwId, so a new location needs its id set first; left at 0, it is
    // written to "Location0".
    const std::string key = kx::tapi::itemKey(kLocationsKey, kPrefix, m_dwId);
    std::string tolls;
    // Builds the form that splitList reads back: "555" and "556" become "555,556".
    for (const std::string& prefix : m_tollList)
        tolls += (tolls.empty() ? "" : ",") + prefix;
    const std::pair<const char*, const std::string*> strings[] = {
        {"Name", &m_strName},
        {"AreaCode", &m_strCityCode},
        {"OutsideAccess", &m_strLocalAccess},
        {"LongDistanceAccess", &m_strLongDistanceAccess},
        {"InternationalAccess", &m_strInternationalAccess},
        {"TollList", &tolls},
    };
    // The first failed write ends the save with its error, and the values after it are not
    // attempted.
    for (const auto& [pszName, pValue] : strings) {
        if (auto saved = pHive->setString(key, pszName, *pValue); !saved)
            return saved;
    }
    // "Country" comes after the strings, so a new location whose save fails among them is not
    // found by FindLocationPermanentId.
    const std::pair<const char*, DWORD> dwords[] = {
        {"Country", m_dwCountry}, {"CallingCard", m_dwCardId}, {"Options", m_dwOptions}};
    for (const auto& [pszName, dwValue] : dwords) {
        if (auto saved = pHive->setDWord(key, pszName, dwValue); !saved)
            return saved;
    }
    return {};
}
