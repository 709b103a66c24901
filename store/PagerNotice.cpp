/*
 * Builds the digit strings sent to a pager: a code for one new message, and a summary from running
 * counts. Both sort a message by two tests on its sender's address type; in the code the mailbox
 * and e-mail test wins, while the counts apply each test by itself.
 */
#include "store/PagerNotice.h"

#include "store/CMsgAddress.h"

#include <algorithm>
#include <cstdio>

namespace {

bool FromMailboxOrEmail(DWORD type)
{
    return (type & (CMsgAddress::kTypeMailbox | CMsgAddress::kTypeMailboxEmail)) != 0;
}

bool FromTelephone(DWORD type)
{
    return (type & (CMsgAddress::kTypeFax | CMsgAddress::kTypeVoice)) != 0;
}

} // namespace

std::string PagerNoticeCode(const PagerNoticeSwitches& switches, const PagerNoticeMessage& message)
{
    const DWORD type = message.dwOriginatorType;
    int kind = 0;
    if (FromMailboxOrEmail(type)) {
        if (switches.bNotifyEmail)
            kind = 3;
    } else if (FromTelephone(type)) {
        if (switches.bNotifyVoice && message.bHasSound)
            kind = 1;
        // Tested after the sound, so a telephone message with both, and both switches on, gives
        // kind 2.
        if (switches.bNotifyFax && message.bHasImage)
            kind = 2;
    }
    if (kind == 0)
        return {};
    if (switches.bWithCallerId && !message.strCallerNumber.empty())
        return message.strCallerNumber + "-0" + std::to_string(kind);
    return "000000" + std::to_string(kind);
}

void PagerSummaryCounts::Count(const PagerNoticeMessage& message)
{
    if (FromMailboxOrEmail(message.dwOriginatorType))
        nOther = std::min(nOther + 1, 99);
    // A telephone message with sound and image counts in both nVoice and nFax.
    if (FromTelephone(message.dwOriginatorType)) {
        if (message.bHasSound)
            nVoice = std::min(nVoice + 1, 999);
        if (message.bHasImage)
            nFax = std::min(nFax + 1, 99);
    }
}

std::string FormatPagerSummary(const PagerSummaryCounts& counts, const std::string& pagerText)
{
    // The caps keep the widths fixed: 7, 2 and 0 give 999-007-0200.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "999-%3.3d-%2.2d%2.2d", counts.nVoice, counts.nFax,
                  counts.nOther);
    return buffer + pagerText;
}
