/*
 * Checks text fields by length and by allowed characters, changing nothing. The country code, area
 * code and phone number checks share IsDialDigitString and add their own length limits, which
 * count the untrimmed text, outer blanks included.
 */
#include "platform/video/VPUserValidators.h"

#include <algorithm>
#include <cctype>

namespace {

bool isDigit(char c)
{
    // The character functions are undefined for negative values, which a plain char may hold.
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) && !std::isalpha(u);
}

bool isLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    // Text of blanks alone ends here; substr would throw on npos.
    if (first == std::string_view::npos)
        return {};
    // For "  ab " first is 2 and the last non-blank is 3, giving length 2.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

BOOL IsValidUserName(std::string_view text)
{
    return !text.empty() && text.size() <= 30 && text.find('@') == std::string_view::npos;
}

BOOL IsDialDigitString(std::string_view text)
{
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty())
        return FALSE;
    return std::all_of(trimmed.begin(), trimmed.end(),
                       [](char c) { return isDigit(c) || c == ' ' || c == '-'; })
               ? TRUE
               : FALSE;
}

BOOL IsValidCountryCode(std::string_view text)
{
    return text.size() <= 10 && IsDialDigitString(text);
}

BOOL IsValidAreaCode(std::string_view text)
{
    // Unlike the country code, an area code may be empty or blank.
    return text.size() <= 10 && (TrimBlanks(text).empty() || IsDialDigitString(text));
}

BOOL IsValidPhoneNumber(std::string_view text)
{
    return text.size() <= 20 && IsDialDigitString(text);
}

BOOL IsValidEmailAddress(std::string_view text)
{
    if (text.empty() || text.size() > 50)
        return FALSE;
    const bool allowed = std::all_of(text.begin(), text.end(), [](char c) {
        return isLetter(c) || isDigit(c) || c == '.' || c == '-' || c == '_' || c == '@';
    });
    const auto at = text.find('@');
    // Exactly one @ is needed, neither first nor last; a@b passes, a@b. does not.
    return allowed && at != std::string_view::npos &&
                   text.find('@', at + 1) == std::string_view::npos && at != 0 &&
                   at != text.size() - 1 && text.back() != '.'
               ? TRUE
               : FALSE;
}
