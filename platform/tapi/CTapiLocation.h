// CTapiLocation: one dialling location of the telephony interface, read from and written to the
// machine hive.
//
// Locations live under "Telephony\Locations": the DWORD "CurrentID" names the current one, and
// each location is the subkey "Location<id>" (its permanent id) with "Name", "Country" (DWORD),
// "AreaCode", "OutsideAccess" (the code for an outside line on local calls, e.g. "9"),
// "LongDistanceAccess" (the code for an outside line on long-distance and international calls),
// "InternationalAccess" (the international prefix; the country's own when empty), "CallingCard"
// (DWORD, the preferred card's permanent id, 0 none), "Options" (DWORD, LINELOCATIONOPTION_) and
// "TollList" (the prefixes of numbers in the home area that are toll calls, comma-separated).
// A location without "Country" does not count, as the helper library's number translation
// (kxhelp/CLocationCodes) sees it.
//
// The object is a copy of the stored values: callers make one on the stack, find a location and
// read it; Save writes it back. Settings pages, the dialling translation and the toll-list
// checks of the address dialogs use it.
#pragma once

#include "platform/base/Result.h"
#include "platform/registry/RegistryTypes.h"

#include <string>
#include <string_view>
#include <vector>

class CTapiLocation
{
public:
    // The number of stored locations, and the current location's permanent id (0 when none is
    // set). SetCurrentLocationId stores the id without checking that the location exists.
    static DWORD GetNumLocations();
    static DWORD GetCurrentLocationId();
    [[nodiscard]] static kx::Result<void, kx::RegistryError> SetCurrentLocationId(DWORD dwId);

    // TRUE when the location was found; the object then holds its values.
    BOOL FindLocationCurrent();
    BOOL FindLocationIndex(DWORD dwIndex);
    BOOL FindLocationPermanentId(DWORD dwId);

    DWORD GetPermanentLocationId() const { return m_dwId; }
    const std::string& GetLocationName() const { return m_strName; }
    DWORD GetCountryCode() const { return m_dwCountry; }
    const std::string& GetCityCode() const { return m_strCityCode; }
    const std::string& GetLocalAccessCode() const { return m_strLocalAccess; }
    const std::string& GetLongDistanceAccessCode() const { return m_strLongDistanceAccess; }
    // The stored international prefix, else the country's ("011" in country 1, "00" in most).
    std::string GetInternationalAccessCode() const;
    // The prefix that leads a long-distance number inside the country ("1", "0", or none).
    std::string GetLongDistancePrefix() const;
    DWORD GetPreferredCardId() const { return m_dwCardId; }
    DWORD GetOptions() const { return m_dwOptions; }

    // TRUE when the number's exchange prefix (the first three digits of its subscriber part) is
    // on this location's toll list.
    BOOL DoesContainTollPrefix(std::string_view number) const;
    // Adds or removes the number's exchange prefix; FALSE when the number has none.
    BOOL SetTollPrefix(std::string_view number, bool bAdd);

    void SetPermanentLocationId(DWORD dwId) { m_dwId = dwId; }
    void SetLocationName(std::string_view name) { m_strName = name; }
    void SetCountryCode(DWORD dwCountry) { m_dwCountry = dwCountry; }
    void SetCityCode(std::string_view code) { m_strCityCode = code; }
    void SetLocalAccessCode(std::string_view code) { m_strLocalAccess = code; }
    void SetLongDistanceAccessCode(std::string_view code) { m_strLongDistanceAccess = code; }
    void SetInternationalAccessCode(std::string_view code) { m_strInternationalAccess = code; }
    void SetPreferredCardId(DWORD dwId) { m_dwCardId = dwId; }
    void SetOptions(DWORD dwOptions) { m_dwOptions = dwOptions; }

    // Writes every value of the location under its permanent id.
    [[nodiscard]] kx::Result<void, kx::RegistryError> Save() const;

    // The exchange prefix of a number: "+cc (area) 555-1234" and "555 1234" give "555".
    static std::string TollPrefixOf(std::string_view number);

private:
    DWORD m_dwId = 0;
    std::string m_strName;
    DWORD m_dwCountry = 1;
    std::string m_strCityCode;
    std::string m_strLocalAccess;
    std::string m_strLongDistanceAccess;
    std::string m_strInternationalAccess;
    DWORD m_dwCardId = 0;
    DWORD m_dwOptions = 0;
    std::vector<std::string> m_tollList;
};
