// SYSTEMTIME: a calendar time broken into its fields, as the helper library's date formatting
// takes it (local time; month 1 to 12; day of week 0 for Sunday to 6 for Saturday is ignored by
// the formatting, which works the weekday out from the date).
#pragma once

#include "platform/base/WinTypes.h"

struct SYSTEMTIME
{
    WORD wYear = 0;
    WORD wMonth = 0;
    WORD wDayOfWeek = 0;
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};
