/*
 * Turns a locale's short date and time formats into key and text pairs, and answers reads from
 * them, with the caller's default for a missing key. Current() prefers the installed values, which
 * all threads share; otherwise it rebuilds a per-thread copy from the default locale on each call.
 */
#include "windows/CIntlSettings.h"

#include <QRegularExpression>
#include <QString>
#include <charconv>

namespace {

std::optional<CIntlSettings>& Installed()
{
    static std::optional<CIntlSettings> installed;
    return installed;
}

// The first character of a format that is no letter and no quote: its separator.
std::optional<std::string> Separator(const QString& format, qsizetype from = 0)
{
    for (qsizetype i = from; i < format.size(); ++i) {
        if (!format[i].isLetter() && format[i] != u'\'')
            return QString(format[i]).toStdString();
    }
    return std::nullopt;
}

} // namespace

CIntlSettings CIntlSettings::FromLocale(const QLocale& locale)
{
    Values values;
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    values["sShortDate"] = date.toStdString();
    if (auto sep = Separator(date))
        values["sDate"] = *sep;
    const QString time = locale.timeFormat(QLocale::ShortFormat);
    const bool b12Hour = time.contains(u'a', Qt::CaseInsensitive);
    // "h:mm AP" holds an "A" and gives "0"; "HH:mm" gives "1".
    values["iTime"] = b12Hour ? "0" : "1";
    const qsizetype hour = time.indexOf(QRegularExpression("[hH]"));
    values["iTLZero"] =
        hour >= 0 && time.mid(hour, 2).compare("hh", Qt::CaseInsensitive) == 0 ? "1" : "0";
    // The search starts at the hour, so in "AP h:mm" the blank after the designator is not taken
    // for the time separator.
    if (auto sep = Separator(time, std::max<qsizetype>(hour, 0)))
        values["sTime"] = *sep;
    // A 24-hour clock has no designators: its times show no "AM" or "PM" after them.
    if (!b12Hour) {
        values["s1159"] = "";
        values["s2359"] = "";
    } else {
        if (!locale.amText().isEmpty())
            values["s1159"] = locale.amText().toStdString();
        if (!locale.pmText().isEmpty())
            values["s2359"] = locale.pmText().toStdString();
    }
    return CIntlSettings(std::move(values));
}

const CIntlSettings& CIntlSettings::Current()
{
    if (Installed())
        return *Installed();
    static thread_local std::optional<CIntlSettings> fromLocale;
    // A later call on the same thread overwrites the object behind an earlier reference.
    fromLocale = FromLocale(QLocale());
    return *fromLocale;
}

void CIntlSettings::Install(std::optional<Values> values)
{
    if (values)
        Installed().emplace(std::move(*values));
    else
        Installed().reset();
}

std::string CIntlSettings::GetString(const std::string& key, const std::string& strDefault) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return strDefault;
    // The limit counts UTF-16 units, not UTF-8 bytes.
    return QString::fromStdString(it->second).left(127).toStdString();
}

int CIntlSettings::GetInt(const std::string& key, int nDefault) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return nDefault;
    int value = nDefault;
    const auto [end, ec] =
        std::from_chars(it->second.data(), it->second.data() + it->second.size(), value);
    // Leading digits are enough: "12x" gives 12, while "x", an empty text or an overflow gives the
    // default.
    return ec == std::errc() ? value : nDefault;
}
