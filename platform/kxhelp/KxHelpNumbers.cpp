// Dial strings, caller-ID numbers, city codes and passwords.
//
// The canonical form is "+cc (area) number", or "+cc number" where the area cannot be told.
// What a number leaves out comes from the current location: a local number takes its area
// code, a national one its country. In country 1 the national numbering plan is known (ten
// digits: three of area, seven of number; a leading long-distance "1"); elsewhere a national
// number starts with the trunk prefix "0", and its area is told only when it is the location's
// own. Country codes are told apart by the international numbering plan, whose codes are
// prefix-free: 1 and 7 alone, the two-digit codes below, three digits otherwise.
#include "platform/kxhelp/CLocationCodes.h"
#include "platform/kxhelp/kxhelp.h"

#include <algorithm>
#include <array>

namespace {

// Numbers this short (emergency and service numbers, extensions) are dialled as they stand.
constexpr size_t kMaxShortNumber = 4;
constexpr size_t kMaxPassword = 255;

constexpr std::array<std::string_view, 44> kTwoDigitCountryCodes = {
    "20", "27", "30", "31", "32", "33", "34", "36", "39", "40", "41", "43", "44", "45", "46",
    "47", "48", "49", "51", "52", "53", "54", "55", "56", "57", "58", "60", "61", "62", "63",
    "64", "65", "66", "81", "82", "84", "86", "90", "91", "92", "93", "94", "95", "98"};

struct Canonical
{
    std::string strCountry;
    std::string strArea;
    std::string strNumber;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isDialable(char c)
{
    return isDigit(c) || c == '*' || c == '#';
}

std::string digitsOf(std::string_view text)
{
    std::string strDigits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(strDigits), isDigit);
    return strDigits;
}

std::string dialableOf(std::string_view text)
{
    std::string strDialable;
    std::copy_if(text.begin(), text.end(), std::back_inserter(strDialable), isDialable);
    return strDialable;
}

std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

size_t countryCodeLength(std::string_view digits)
{
    if (digits.empty() || digits[0] == '1' || digits[0] == '7')
        return std::min<size_t>(digits.size(), 1);
    if (digits.size() >= 2 && std::find(kTwoDigitCountryCodes.begin(), kTwoDigitCountryCodes.end(),
                                        digits.substr(0, 2)) != kTwoDigitCountryCodes.end())
        return 2;
    return std::min<size_t>(digits.size(), 3);
}

// The part after '+' (or after an international access code): "cc (area) number" as written,
// or digits only.
std::optional<Canonical> parseInternational(std::string_view text)
{
    const auto open = text.find('(');
    const auto close = open == std::string_view::npos ? open : text.find(')', open);
    if (close != std::string_view::npos) {
        Canonical number{digitsOf(text.substr(0, open)),
                         digitsOf(text.substr(open + 1, close - open - 1)),
                         dialableOf(text.substr(close + 1))};
        if (!number.strCountry.empty() && !number.strNumber.empty())
            return number;
    }
    const std::string strDigits = digitsOf(text);
    const size_t nCountry = countryCodeLength(strDigits);
    if (nCountry == 0 || nCountry == strDigits.size())
        return std::nullopt;
    Canonical number{strDigits.substr(0, nCountry), {}, strDigits.substr(nCountry)};
    if (number.strCountry == "1" && number.strNumber.size() == 10) {
        number.strArea = number.strNumber.substr(0, 3);
        number.strNumber.erase(0, 3);
    }
    return number;
}

// The canonical parts of a number, or nothing for a text that stays as it is.
std::optional<Canonical> canonicalOf(std::string_view text, const CLocationCodes& location)
{
    text = trim(text);
    if (!text.empty() && text.front() == '+') {
        if (text.size() > 1 && text[1] >= '0' && text[1] <= '9')
            return parseInternational(text.substr(1));
        // A '+' with no country code after it (older address records wrote one for a number
        // typed bare): the number belongs to the current location, never abroad.
        text = trim(text.substr(1));
    }
    const std::string strDialable = dialableOf(text);
    if (strDialable.size() <= kMaxShortNumber ||
        strDialable.find_first_of("*#") != std::string::npos)
        return std::nullopt;

    const std::string strCountry = std::to_string(location.m_dwCountryCode);
    const std::string_view international = location.m_dwCountryCode == 1 ? "011" : "00";
    const std::string_view digits = strDialable;
    if (digits.starts_with(international))
        return parseInternational(digits.substr(international.size()));

    if (location.m_dwCountryCode == 1) {
        if (digits.size() == 11 && digits[0] == '1')
            return Canonical{strCountry, std::string(digits.substr(1, 3)),
                             std::string(digits.substr(4))};
        if (digits.size() == 10)
            return Canonical{strCountry, std::string(digits.substr(0, 3)),
                             std::string(digits.substr(3))};
        if (digits.size() == 7)
            return Canonical{strCountry, location.m_strAreaCode, std::string(digits)};
        return Canonical{strCountry, {}, std::string(digits)};
    }
    if (digits[0] == '0') {
        const std::string_view national = digits.substr(1);
        const std::string& strArea = location.m_strAreaCode;
        if (!strArea.empty() && national.size() > strArea.size() && national.starts_with(strArea))
            return Canonical{strCountry, strArea, std::string(national.substr(strArea.size()))};
        return Canonical{strCountry, {}, std::string(national)};
    }
    return Canonical{strCountry, location.m_strAreaCode, std::string(digits)};
}

std::string translate(std::string_view number)
{
    const std::string_view text = trim(number);
    const std::string strDialable = dialableOf(text);
    if (strDialable.find_first_of("0123456789") == std::string::npos)
        return std::string(text);
    const auto canonical = canonicalOf(text, CLocationCodes::Current());
    if (!canonical)
        return strDialable;
    std::string strResult = "+" + canonical->strCountry;
    if (!canonical->strArea.empty())
        strResult += " (" + canonical->strArea + ")";
    return strResult + " " + canonical->strNumber;
}

} // namespace

std::string kxhelpTranslateDialString(std::string_view number)
{
    return translate(number);
}

std::string kxhelpTranslateCallerIdNumber(std::string_view number)
{
    // The network delivers caller ID in the forms a user dials (local, national or
    // international), so one set of rules serves both.
    return translate(number);
}

int kxhelpCountDialableCharacters(std::string_view text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), isDialable));
}

int kxhelpCountReadableCharacters(std::string_view text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), isDigit));
}

BOOL kxhelpCompareCityCodes(std::string_view number, std::string_view cityCode)
{
    const CLocationCodes location = CLocationCodes::Current();
    std::string strCity = digitsOf(cityCode);
    if (location.m_dwCountryCode != 1)
        strCity.erase(0, std::min(strCity.find_first_not_of('0'), strCity.size()));
    if (strCity.empty())
        return FALSE;
    const auto canonical = canonicalOf(number, location);
    if (!canonical || canonical->strCountry != std::to_string(location.m_dwCountryCode))
        return FALSE;
    if (!canonical->strArea.empty())
        return canonical->strArea == strCity;
    // Outside country 1 an area code the number did not set apart still leads its digits.
    return location.m_dwCountryCode != 1 && canonical->strNumber.starts_with(strCity) &&
           canonical->strNumber.size() > strCity.size();
}

std::string kxhelpTranslatePasswordString(std::string_view text)
{
    // The letters of the phone keys 2 to 9, as the keypad shows them.
    constexpr std::string_view kKeys = "22233344455566677778889999";
    std::string strResult;
    for (char c : text) {
        if (strResult.size() == kMaxPassword)
            break;
        if (c >= 'a' && c <= 'z')
            strResult += kKeys[static_cast<size_t>(c - 'a')];
        else if (c >= 'A' && c <= 'Z')
            strResult += kKeys[static_cast<size_t>(c - 'A')];
        else if (isDialable(c))
            strResult += c;
    }
    return strResult;
}
