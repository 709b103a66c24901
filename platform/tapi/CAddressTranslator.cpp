/*
 * Translates in two steps: the text is split into country, area and subscriber number, then put
 * together again from the location's access codes or a card's rule. Translate runs the whole path.
 * ParseCanonical supplies the pieces, a comparison with the location's codes picks the kind of
 * call, and CParts collects each piece in two strings at once, one to dial and one to show.
 * Whatever CParts dials passes through DialCharacters, so punctuation survives only in the shown
 * string. AsWritten goes round all of this and filters nothing.
 */
#include "platform/tapi/CAddressTranslator.h"

#include "platform/kxhelp/CLocationCodes.h"
#include "platform/tapi/CTapiCallingCard.h"
#include "platform/tapi/CTapiLocation.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Compares with the ASCII range directly, so the locale plays no part and a negative char needs no
// cast, as it would for std::isdigit.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The result is a view into the caller's text and must not outlive it. A text of blanks alone
// gives an empty view.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Parts of a translation, dialled one after the other and shown with blanks between them.
class CParts
{
public:
    void Add(std::string_view dial, std::string_view show)
    {
        // The two forms are filtered separately: "555-1234" adds "5551234" to the dialled string
        // and "555-1234" to the shown one. An empty part adds nothing to either, so callers pass
        // access codes and area codes without testing them first.
        m_strDial += CAddressTranslator::DialCharacters(dial);
        const std::string_view shown = trimmed(show);
        if (shown.empty())
            return;
        if (!m_strShow.empty())
            m_strShow += ' ';
        m_strShow += shown;
    }
    void Add(std::string_view part) { Add(part, part); }

    void Into(LINETRANSLATEOUTPUT& output) const
    {
        output.strDialableString = m_strDial;
        output.strDisplayableString = m_strShow;
    }

private:
    std::string m_strDial;
    std::string m_strShow;
};

// Expands a calling card's rule: E country code, F area code, G number, H card number; every
// other character is dialled as it stands.
void addRule(CParts& parts, const std::string& rule, const CAddressTranslator::CanonicalAddress& to,
             const std::string& area, const CTapiCallingCard& card)
{
    // Other characters gather here until a letter or blank ends the run, so a run is shown as one
    // part. For country 1, area 212 and number 555-1234, the rule "18005551000W H,,01EFG" is shown
    // as "18005551000W [card] ,,01 1 212 555-1234".
    std::string literal;
    auto flush = [&] {
        parts.Add(literal);
        literal.clear();
    };
    for (char c : rule) {
        switch (c) {
        case 'E':
        case 'e':
            flush();
            parts.Add(std::to_string(to.dwCountry));
            break;
        case 'F':
        case 'f':
            flush();
            parts.Add(area);
            break;
        case 'G':
        case 'g':
            flush();
            parts.Add(to.strSubscriber);
            break;
        case 'H':
        case 'h':
            flush();
            // The two-argument Add keeps the card number out of the shown string; only its dial
            // characters reach the dialled one.
            parts.Add(card.GetCardNumber(), "[card]");
            break;
        case ' ':
            flush();
            break;
        default:
            literal += c;
        }
    }
    // A rule may end in plain characters, which would be lost without this last flush.
    flush();
}

} // namespace

std::string CAddressTranslator::DialCharacters(std::string_view text)
{
    std::string dial;
    for (char c : text) {
        if (isDigit(c) || c == '*' || c == '#' || c == ',' || c == '@')
            dial += c;
        else if (c == 'W' || c == 'w')
            dial += 'W';
    }
    return dial;
}

bool CAddressTranslator::IsNetworkAddress(std::string_view text)
{
    const std::string_view word = trimmed(text);
    if (word.empty() || word.find_first_of(" \t") != std::string_view::npos)
        return false;
    const auto startsWith = [word](std::string_view scheme) {
        // The word must be longer than the scheme, which keeps std::equal inside the word and
        // means that "sip:" alone does not match here. Only the word's characters are lowered, so
        // the schemes must be given in lower case.
        return word.size() > scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), word.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    const auto first = static_cast<unsigned char>(word.front());
    return startsWith("sip:") || startsWith("sips:") || word.find('@') != std::string_view::npos ||
           std::isalpha(first);
}

LONG CAddressTranslator::AsWritten(std::string_view address, LINETRANSLATEOUTPUT& output)
{
    output = LINETRANSLATEOUTPUT();
    output.strDialableString = std::string(trimmed(address));
    output.strDisplayableString = output.strDialableString;
    return LINEERR_OK;
}

std::optional<CAddressTranslator::CanonicalAddress>
CAddressTranslator::ParseCanonical(std::string_view address)
{
    address = trimmed(address);
    if (address.empty() || address.front() != '+')
        return std::nullopt;
    address.remove_prefix(1);
    CanonicalAddress parsed;
    size_t i = 0;
    // Reads the digits up to the first other character: "+44 (20) 7946 0000" gives 4, then 4 * 10
    // + 4 = 44. A fifth digit in a row fails the parse, so a blank or bracket has to end the
    // country code in time.
    for (; i < address.size() && isDigit(address[i]); ++i) {
        if (i >= 4)
            return std::nullopt; // country codes have at most four digits
        parsed.dwCountry = parsed.dwCountry * 10 + static_cast<DWORD>(address[i] - '0');
    }
    if (i == 0)
        return std::nullopt;
    address = trimmed(address.substr(i));
    if (!address.empty() && address.front() == '(') {
        const size_t close = address.find(')');
        if (close == std::string_view::npos)
            return std::nullopt;
        // Only digits are kept, because Translate compares the area with the location's area code
        // as a string. "()" leaves the area empty, the same as no brackets at all.
        for (char c : address.substr(1, close - 1)) {
            if (isDigit(c))
                parsed.strArea += c;
        }
        address = trimmed(address.substr(close + 1));
    }
    parsed.strSubscriber = std::string(address);
    bool bDigit = false;
    for (char c : parsed.strSubscriber)
        bDigit = bDigit || isDigit(c);
    if (!bDigit)
        return std::nullopt;
    return parsed;
}

LONG CAddressTranslator::Translate(std::string_view address, const CLocationCodes& codes,
                                   const CTapiLocation* pLocation, const CTapiCallingCard* pCard,
                                   LINETRANSLATEOUTPUT& output)
{
    // Clearing first means that a failed translation leaves nothing from an earlier one in the
    // output; the current country is filled in even then.
    output = LINETRANSLATEOUTPUT();
    output.dwCurrentCountry = codes.m_dwCountryCode;
    const std::string_view text = trimmed(address);
    if (text.empty() || text.front() != '+') {
        // Not canonical: dialled as the user wrote it.
        CParts parts;
        parts.Add(text);
        parts.Into(output);
        return output.strDialableString.empty() ? LINEERR_INVALADDRESS : LINEERR_OK;
    }
    const std::optional<CanonicalAddress> to = ParseCanonical(text);
    if (!to)
        return LINEERR_INVALADDRESS;
    output.dwDestCountry = to->dwCountry;
    output.dwTranslateResults = LINETRANSLATERESULT_CANONICAL;

    // The location as the dialling rules see it; without one, the helper library's defaults.
    CTapiLocation none;
    none.SetCountryCode(codes.m_dwCountryCode);
    const CTapiLocation& here = pLocation ? *pLocation : none;

    using Kind = CTapiCallingCard::CallKind;
    Kind kind = Kind::International;
    // A working copy: it takes the location's area code when the address names none, so a
    // long-distance call or a card rule has an area to dial. The parsed address itself stays as it
    // was.
    std::string area = to->strArea;
    if (to->dwCountry == codes.m_dwCountryCode) {
        const bool bHomeArea = area.empty() || area == codes.m_strAreaCode;
        if (area.empty())
            area = codes.m_strAreaCode;
        // With home area 212, "+1 (425) 555-1234" is long distance and gets neither toll list
        // flag, since the list is consulted for the home area only. "+1 (212) 555-1234" is local
        // unless its prefix is listed.
        if (!bHomeArea) {
            kind = Kind::LongDistance;
        } else if (here.DoesContainTollPrefix(to->strSubscriber)) {
            kind = Kind::LongDistance;
            output.dwTranslateResults |= LINETRANSLATERESULT_INTOLLLIST;
        } else {
            kind = Kind::Local;
            output.dwTranslateResults |= LINETRANSLATERESULT_NOTINTOLLLIST;
        }
    }
    switch (kind) {
    case Kind::Local:
        output.dwTranslateResults |= LINETRANSLATERESULT_LOCAL;
        break;
    case Kind::LongDistance:
        output.dwTranslateResults |= LINETRANSLATERESULT_LONGDISTANCE;
        break;
    case Kind::International:
        output.dwTranslateResults |= LINETRANSLATERESULT_INTERNATIONAL;
        break;
    }

    CParts parts;
    // The access code comes before the card test, so it is dialled with a card as well as without
    // one.
    parts.Add(kind == Kind::Local ? here.GetLocalAccessCode() : here.GetLongDistanceAccessCode());
    if (pCard && !pCard->GetRule(kind).empty()) {
        output.dwTranslateResults |= LINETRANSLATERESULT_DIALBILLING;
        addRule(parts, pCard->GetRule(kind), *to, area, *pCard);
    } else {
        switch (kind) {
        case Kind::Local:
            break;
        case Kind::LongDistance:
            parts.Add(here.GetLongDistancePrefix());
            parts.Add(area);
            break;
        case Kind::International:
            parts.Add(here.GetInternationalAccessCode());
            parts.Add(std::to_string(to->dwCountry));
            // The address's own area is enough here: the location's area code is filled in only
            // for calls within the same country.
            parts.Add(to->strArea);
            break;
        }
        parts.Add(to->strSubscriber);
    }
    parts.Into(output);
    return LINEERR_OK;
}
