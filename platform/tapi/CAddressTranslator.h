// CAddressTranslator: turns an address in the canonical form "+cc (area) number" into what the
// line dials and what a person reads, for a dialling location and, optionally, a calling card.
//
// The kinds of call and what is dialled for each (parts shown with blanks, dialled without):
//   same area (or no area given)  outside-line code, number                  "9 555-1234"
//   same area, prefix on the toll list, or another area of the same country:
//                                 long-distance line code, trunk prefix, area, number
//                                                                            "9 1 212 555-1234"
//   another country               long-distance line code, international prefix, country
//                                 code, area, number                         "9 011 44 20 7946
//                                 0000"
// With a calling card whose rule covers the kind of call, the rule replaces everything after
// the outside-line code (see CTapiCallingCard). An address that is not canonical is dialled as
// written (its dial characters only). An address without a digit to dial is LINEERR_INVALADDRESS.
//
// The location's country and area code are those the helper library's number translation uses
// (kxhelp/CLocationCodes), so a number made canonical there comes back local here. Without a
// current location that is country 1 without an area code and no access codes. CTapiLine's
// TranslateAddress calls this with the current location.
#pragma once

#include "platform/tapi/TapiTypes.h"

#include <optional>
#include <string>
#include <string_view>

class CLocationCodes;
class CTapiCallingCard;
class CTapiLocation;

class CAddressTranslator
{
public:
    struct CanonicalAddress
    {
        DWORD dwCountry = 0;
        std::string strArea;       // digits only, may be empty
        std::string strSubscriber; // as written, trimmed
    };

    // The parts of a canonical address; nothing when the text does not start with '+' and a
    // country code, or has no digit after it.
    static std::optional<CanonicalAddress> ParseCanonical(std::string_view address);

    // pLocation: the current location's access codes and toll list, or null when there is none.
    static LONG Translate(std::string_view address, const CLocationCodes& codes,
                          const CTapiLocation* pLocation, const CTapiCallingCard* pCard,
                          LINETRANSLATEOUTPUT& output);

    // The characters of a text that a line can dial: digits, '*', '#', ',', 'W' and '@'.
    static std::string DialCharacters(std::string_view text);

    // Whether the text is a network address rather than a telephone number: one word (blanks
    // around it aside) that is a "sip:" or "sips:" URI, holds an '@' ("user@host:port"), or
    // starts with a letter ("user"). A number with letters in it ("1-800-FLOWERS") is a number.
    static bool IsNetworkAddress(std::string_view text);
    // The address dialled and shown as written, blanks around it aside: LINEERR_OK.
    static LONG AsWritten(std::string_view address, LINETRANSLATEOUTPUT& output);
};
