/*
 * Runs one formatter over a table of times, language ids and clock settings and compares the whole
 * string, so a change in field order, zero padding or the AM/PM mark fails the row it belongs to.
 */
#include "servers/MessageDescription.h"

#include <gtest/gtest.h>

TEST(MessageDescription, FollowsTheClockAndDateSettingsWithFixedTexts)
{
    const QDateTime morning(QDate(2026, 3, 24), QTime(9, 5));
    const QDateTime midnight(QDate(2026, 12, 1), QTime(0, 30));
    const QDateTime evening(QDate(2026, 3, 24), QTime(21, 7));
    MessageDescriptionClock us; // 12-hour, ":" and "/", month first
    MessageDescriptionClock de;
    de.b24Hour = true;
    de.strTimeSeparator = ".";
    de.strDateSeparator = ".";
    de.bDayFirst = true;
    // The Japanese row passes de, yet expects "PM 09:07": for language 1041 the 24-hour flag and
    // the "." time separator give way, while the date still follows de as 24.03.
    const struct
    {
        const char* name;
        QDateTime when;
        WORD language;
        const MessageDescriptionClock& clock;
        const char* text;
    } cases[] = {
        {"12-hour morning", morning, 1033, us, "Ann 09:05A 03/24"},
        {"12-hour evening", evening, 1033, us, "Ann 09:07P 03/24"},
        {"12-hour midnight is 12", midnight, 1033, us, "Ann 12:30A 12/01"},
        {"24-hour, day first", evening, 1031, de, "Ann 21.07 24.03"},
        {"period first for Japanese", evening, 1041, de, "Ann PM 09:07 24.03"},
        {"period first for Korean", morning, 1042, us, "Ann AM 09:05 03/24"},
        {"period first for Chinese", midnight, 2052, us, "Ann AM 12:30 12/01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatMessageDescription("Ann", c.when, c.language, c.clock), c.text);
    }
}
