// Resource types and names as the resource modules know them.
//
// A resource is found by its type and its name. Both are either a 16-bit ordinal (the usual case:
// RT_DIALOG 5 and the dialog's id) or a text (a type of the module's own, such as "REGION" of the
// skin modules). Text names compare without regard to case; they are kept in upper case.
#pragma once

#include "platform/base/WinTypes.h"

#include <compare>
#include <string>
#include <variant>

// The predefined resource type ordinals.
constexpr WORD RT_CURSOR = 1;
constexpr WORD RT_BITMAP = 2;
constexpr WORD RT_ICON = 3;
constexpr WORD RT_MENU = 4;
constexpr WORD RT_DIALOG = 5;
constexpr WORD RT_STRING = 6;
constexpr WORD RT_ACCELERATOR = 9;
constexpr WORD RT_RCDATA = 10;
constexpr WORD RT_VERSION = 16;

// A resource type or resource name: an ordinal or an upper-case text.
class CResourceName
{
public:
    CResourceName(WORD ordinal) : m_value(ordinal) {}
    // Upper-cases the text; a text that reads as a decimal number ("#12" or "12") is that
    // ordinal, so that both spellings name the same resource.
    static CResourceName FromText(const std::string& text);

    bool IsOrdinal() const { return m_value.index() == 0; }
    WORD Ordinal() const { return std::get<0>(m_value); }
    const std::string& Text() const { return std::get<1>(m_value); }
    std::string ToString() const;

    auto operator<=>(const CResourceName&) const = default;
    bool operator==(const CResourceName&) const = default;

private:
    explicit CResourceName(std::string upperText) : m_value(std::move(upperText)) {}

    std::variant<WORD, std::string> m_value;
};
