// CTapiCallingCard: a calling card of the telephony interface, kept in the machine hive.
//
// Cards live under "Telephony\Cards" as "Card<id>" (the permanent id) with "Name" and one
// dialling rule per kind of call: "LocalRule", "LongDistanceRule", "InternationalRule". The card
// number (the account or PIN the rules dial) is a secret and is not kept in the registry: it
// lies in "cards/Card<id>" of the configuration directory, readable by the user only. A rule is
// what is dialled after the outside-line code, written with the letters
//   E  the country code,  F  the area code,  G  the subscriber number,  H  the card number,
// and digits, '*', '#', ',' (pause), 'W' (wait for dial tone) and '@' (wait for quiet) as they
// stand, e.g. "18005551000W H,,01EFG". A kind without a rule is dialled without the card.
// The displayable form of a translation never shows the card number (see LINETRANSLATEOUTPUT).
//
// Like CTapiLocation the object is a copy of the stored values; callers make one, find a card
// by name or id and hand it to CTapiLine::TranslateAddress.
#pragma once

#include "platform/base/Result.h"
#include "platform/registry/RegistryTypes.h"

#include <string>
#include <string_view>

class CTapiCallingCard
{
public:
    enum class CallKind
    {
        Local,
        LongDistance,
        International,
    };

    static DWORD GetNumCards();

    // TRUE when found; names are compared without regard to case.
    BOOL FindCallingCardName(std::string_view name);
    BOOL FindCallingCardPermanentId(DWORD dwId);
    BOOL FindCallingCardIndex(DWORD dwIndex);

    DWORD GetPermanentCardId() const { return m_dwId; }
    const std::string& GetCardName() const { return m_strName; }
    const std::string& GetCardNumber() const { return m_strCardNumber; }
    const std::string& GetRule(CallKind kind) const;

    void SetPermanentCardId(DWORD dwId) { m_dwId = dwId; }
    void SetCardName(std::string_view name) { m_strName = name; }
    void SetCardNumber(std::string_view number) { m_strCardNumber = number; }
    void SetRule(CallKind kind, std::string_view rule);

    // Writes the card; OpenFailed when the card number's file cannot be written.
    [[nodiscard]] kx::Result<void, kx::RegistryError> Save() const;

private:
    DWORD m_dwId = 0;
    std::string m_strName;
    std::string m_strCardNumber;
    std::string m_strRules[3];
};
