// The text by which the phone-proxy program learns which message is selected: the originator,
// the time and the date it was received, e.g. "Ann Lee 09:05A 03/24".
//
// The pictures follow the user's regional settings (12- or 24-hour clock, time and date
// separators, day or month first), but the text itself is always the same for the same
// settings: digits are ASCII and the day-period is "AM" or "PM" whatever the process's locale,
// so the other program can read it back.
#pragma once

#include "platform/base/WinTypes.h"

#include <QDateTime>
#include <string>

class CMessage;
class CSettings;

struct MessageDescriptionClock
{
    bool b24Hour = false;
    std::string strTimeSeparator = ":";
    std::string strDateSeparator = "/";
    bool bDayFirst = false;

    // The user's settings: the clock from "iTime" under the user hive's
    // "Control Panel\International" when present, else from the regional settings, which also
    // give the separators and the date order.
    static MessageDescriptionClock Current(const CSettings& settings);
};

// Resource-module languages whose time reads period first ("AM 09:05").
bool IsPeriodFirstLanguage(WORD wLanguage);

// "<name> <time> <date>" for the originator's name (its address when the name is empty) and the
// local time the message was received.
std::string FormatMessageDescription(const std::string& originator, const QDateTime& received,
                                     WORD wLanguage, const MessageDescriptionClock& clock);

// The description of a stored message with the current settings; an outgoing message has no
// received time and reads as received at 1970-01-01 00:00 UTC.
std::string DescribeMessage(const CMessage& message, WORD wLanguage, const CSettings& settings);
