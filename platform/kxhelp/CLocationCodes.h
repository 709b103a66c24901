// CLocationCodes: the country code and area (city) code of the current telephony location, as
// the dial-string and caller-ID translation needs them.
//
// The locations are kept in the machine hive under "Telephony\Locations": the DWORD
// "CurrentID" names the current one, and its subkey "Location<id>" holds "Country" (DWORD) and
// "AreaCode" (string) beside the values the telephony layer keeps there. This reader only
// reads; when no location is set up the location is country 1 without an area code.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

class CLocationCodes
{
public:
    static CLocationCodes Current();

    DWORD m_dwCountryCode = 1;
    // Digits only, without a trunk prefix ("020" is kept as "20" outside country 1).
    std::string m_strAreaCode;
    // FALSE when no location was found and the defaults stand.
    BOOL m_bFound = FALSE;
};
