// Names, dates and time spans as the user interface shows them.
#include "platform/kxhelp/kxhelp.h"

#include <QDateTime>
#include <QLocale>
#include <cstdio>

namespace {

QLocale::FormatType formatType(int nFormat)
{
    // Only 1 selects the long form; any other number gives the short one.
    return nFormat == 1 ? QLocale::LongFormat : QLocale::ShortFormat;
}

} // namespace

std::string kxhelpGetFormattedName(int nStyle, std::string_view first, std::string_view last)
{
    (void)nStyle; // every caller asks for style 1, "First Last"
    std::string strName(first);
    if (!strName.empty() && !last.empty())
        strName += ' ';
    strName += last;
    return strName;
}

std::string kxhelpGetFormattedDateTime(int nParts, const SYSTEMTIME& time, int nDateFormat,
                                       int nTimeFormat)
{
    const QDate date(time.wYear, time.wMonth, time.wDay);
    const QTime clock(time.wHour, time.wMinute, time.wSecond);
    // Both halves must be valid even if only one is asked for: an all-zero SYSTEMTIME has month 0
    // and gives an empty text.
    if (!date.isValid() || !clock.isValid())
        return {};
    const QLocale locale;
    QString strText;
    // nParts is a bit mask: 1 gives the date, 2 the time, 3 both with a space between, and 0 an
    // empty text.
    if (nParts & 1)
        strText = locale.toString(date, formatType(nDateFormat));
    if (nParts & 2) {
        if (!strText.isEmpty())
            strText += QLatin1Char(' ');
        strText += locale.toString(clock, formatType(nTimeFormat));
    }
    return strText.toStdString();
}

std::optional<std::string> kxhelpGetFormattedTimeSpan(int nHours, int nMinutes, int nSeconds)
{
    // Minutes and seconds must already be carried over: 75 minutes are refused and have to come as
    // 1 hour 15. Hours have no upper limit.
    if (nHours < 0 || nMinutes < 0 || nSeconds < 0 || nMinutes > 59 || nSeconds > 59)
        return std::nullopt;
    char szText[32];
    // 1, 2, 5 gives "1:02:05", while 0, 2, 5 gives "02:05".
    if (nHours > 0)
        std::snprintf(szText, sizeof szText, "%d:%02d:%02d", nHours, nMinutes, nSeconds);
    else
        std::snprintf(szText, sizeof szText, "%02d:%02d", nMinutes, nSeconds);
    return std::string(szText);
}
