/*
 * Turns a stored message into one line of originator, time and date. DescribeMessage takes the
 * sender and receipt time from the message, has the user's regional settings gathered into a
 * clock, and passes both on with the language. FormatMessageDescription then works from its
 * arguments alone, so the same input gives the same text.
 */
#include "servers/MessageDescription.h"

#include "platform/kxhelp/CSettings.h"
#include "store/CIncoming.h"
#include "windows/CIntlSettings.h"

#include <cstdio>

namespace {

constexpr WORD kLanguageJapanese = 1041;
constexpr WORD kLanguageKorean = 1042;
constexpr WORD kLanguageChinese = 2052;

std::string TwoDigits(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

} // namespace

MessageDescriptionClock MessageDescriptionClock::Current(const CSettings& settings)
{
    const CIntlSettings& intl = CIntlSettings::Current();
    MessageDescriptionClock clock;
    // The registry value wins whenever it exists, and anything but "1" in it means 12-hour; the
    // regional settings are asked only when it is absent.
    const std::optional<std::string> iTime =
        settings.GetRegistryString(kx::Hive::User, "Control Panel\\International", "iTime");
    clock.b24Hour = iTime ? *iTime == "1" : intl.GetInt("iTime", 0) == 1;
    clock.strTimeSeparator = intl.GetString("sTime", ":");
    clock.strDateSeparator = intl.GetString("sDate", "/");
    // The short date's first field decides the order; a year first reads month, day.
    const std::string shortDate = intl.GetString("sShortDate", "M/d/yyyy");
    // "dd.MM.yyyy" finds 'd' first and puts the day first; "M/d/yyyy", or a format with none of
    // these letters, leaves the month first.
    const std::size_t field = shortDate.find_first_of("dMy");
    clock.bDayFirst = field != std::string::npos && shortDate[field] == 'd';
    return clock;
}

bool IsPeriodFirstLanguage(WORD wLanguage)
{
    return wLanguage == kLanguageJapanese || wLanguage == kLanguageKorean ||
           wLanguage == kLanguageChinese;
}

std::string FormatMessageDescription(const std::string& originator, const QDateTime& received,
                                     WORD wLanguage, const MessageDescriptionClock& clock)
{
    const QTime time = received.time();
    const QDate date = received.date();
    // Hours 0 and 12 both leave remainder 0 and show as 12; 15 becomes 3.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const std::string period = time.hour() < 12 ? "AM" : "PM";

    std::string text = originator + " ";
    // At 15:07 these languages give "PM 03:07", with a fixed colon and regardless of the 24-hour
    // setting; others give "15:07" or "03:07P" with the user's separator.
    if (IsPeriodFirstLanguage(wLanguage))
        text += period + " " + TwoDigits(hour12) + ":" + TwoDigits(time.minute());
    else if (clock.b24Hour)
        text += TwoDigits(time.hour()) + clock.strTimeSeparator + TwoDigits(time.minute());
    else
        text += TwoDigits(hour12) + clock.strTimeSeparator + TwoDigits(time.minute()) + period[0];
    text += " ";
    const std::string month = TwoDigits(date.month());
    const std::string day = TwoDigits(date.day());
    text += clock.bDayFirst ? day + clock.strDateSeparator + month
                            : month + clock.strDateSeparator + day;
    return text;
}

std::string DescribeMessage(const CMessage& message, WORD wLanguage, const CSettings& settings)
{
    const CMsgAddress& from = message.GetHeader()->originator;
    const std::string originator = from.m_strName.empty() ? from.m_strAddress : from.m_strName;
    // A message that is not incoming keeps the default-constructed time.
    CTime received;
    if (const auto* incoming = dynamic_cast<const CIncoming*>(&message))
        received = incoming->GetIncomingRecord().timeReceived;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(received.GetTime()).toLocalTime();
    return FormatMessageDescription(originator, local, wLanguage,
                                    MessageDescriptionClock::Current(settings));
}
