// CIntlSettings: the user's regional settings as the date and time dialog reads them, by the
// names of the [intl] section: "sDate", "sShortDate", "iTime", "iTLZero", "s1159", "s2359",
// "sTime".
//
// The process has one provider, Current(). Unless one is installed it answers from the default
// QLocale (short date format, date separator, 12- or 24-hour clock, hour leading zero, AM and PM
// texts, time separator); a value the locale does not give is absent and the caller's default
// holds. Tests install their own values with Install and restore with Install({}).
#pragma once

#include <QLocale>
#include <map>
#include <optional>
#include <string>

class CIntlSettings
{
public:
    using Values = std::map<std::string, std::string>;

    explicit CIntlSettings(Values values) : m_values(std::move(values)) {}
    static CIntlSettings FromLocale(const QLocale& locale);

    static const CIntlSettings& Current();
    // Installs fixed values for every later read; nothing: back to the default locale.
    static void Install(std::optional<Values> values);

    // A text of at most 127 characters, or the default.
    std::string GetString(const std::string& key, const std::string& strDefault) const;
    // A number, or the default when absent or not a number.
    int GetInt(const std::string& key, int nDefault) const;

private:
    Values m_values;
};
