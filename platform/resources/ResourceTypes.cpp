/*
 * Builds resource names from text, as an ordinal or as upper-case text, and turns them back into
 * text.
 */
#include "platform/resources/ResourceTypes.h"

#include <cctype>

CResourceName CResourceName::FromText(const std::string& text)
{
    std::string digits = text;
    if (!digits.empty() && digits.front() == '#')
        digits.erase(0, 1);
    // Five digits cannot overflow stoul. "65535" becomes an ordinal, "65536" stays text, and "#"
    // alone has no digits left and stays text too.
    if (!digits.empty() && digits.size() <= 5 &&
        digits.find_first_not_of("0123456789") == std::string::npos) {
        const unsigned long value = std::stoul(digits);
        if (value <= 0xFFFF)
            return CResourceName(static_cast<WORD>(value));
    }
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return CResourceName(std::move(upper));
}

std::string CResourceName::ToString() const
{
    return IsOrdinal() ? std::to_string(Ordinal()) : "\"" + Text() + "\"";
}
