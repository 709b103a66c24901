/*
 * Runs ProxyStatusFor over a table of event numbers against one fixed set of values and compares
 * the optional triple that comes back, with nullopt for numbers that report nothing, a negative
 * one included.
 */
#include "servers/PhoneProxyReports.h"

#include <gtest/gtest.h>

TEST(PhoneProxyReports, EachEventItsTripleAndTheRestNothing)
{
    ProxyReportValues values;
    values.nNewMessages = 3;
    values.nTotalMessages = 0x12345; // passed as 16 bits
    values.nDeletedMessage = 2;
    // Event 26 reports a quarter of this in whole numbers: 99 / 4 = 24, with the remainder
    // dropped.
    values.nSpeakerVolume = 99;
    values.bDoNotDisturb = TRUE;
    const struct
    {
        int event;
        std::optional<ProxyStatus> status;
    } cases[] = {
        {0, ProxyStatus{1, 0, 0}},   {1, ProxyStatus{1, 0, 1}},
        {2, ProxyStatus{1, 1, 1}},   {3, ProxyStatus{1, 1, 0}},
        {4, ProxyStatus{1, 2, 0}},   {5, ProxyStatus{0, 0, 3}},
        {6, ProxyStatus{0, 1, 0}},   {9, ProxyStatus{0, 2, 0x2345}},
        {10, ProxyStatus{1, 3, 0}},  {11, ProxyStatus{1, 3, 1}},
        {20, ProxyStatus{0, 5, 2}},  {21, ProxyStatus{0, 5, 2}},
        {22, ProxyStatus{0, 6, 0}},  {23, ProxyStatus{0, 6, 1}},
        {24, ProxyStatus{0, 6, 2}},  {25, ProxyStatus{0, 7, 0}},
        {26, ProxyStatus{1, 3, 24}}, {27, ProxyStatus{1, 4, 0}},
        {28, ProxyStatus{1, 5, 1}},  {7, std::nullopt},
        {8, std::nullopt},           {12, std::nullopt},
        {19, std::nullopt},          {29, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_EQ(ProxyStatusFor(c.event, values), c.status);
    }
}
