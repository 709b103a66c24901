// The texts a mailbox sends to its owner's pager: the notice for one new message and the summary
// of the unread messages that the pager reminder repeats. Pure functions; the mailbox document
// (its mailbox commands) decides when to send them and queues them in its Outbox.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

// The pager switches of a mailbox's settings that choose a notice.
struct PagerNoticeSwitches
{
    BOOL bNotifyEmail = FALSE;
    BOOL bNotifyFax = FALSE;
    BOOL bNotifyVoice = FALSE;
    BOOL bWithCallerId = FALSE;
};

// What a new message holds, as far as the pager notice cares.
struct PagerNoticeMessage
{
    DWORD dwOriginatorType = 0; // address type of the sender
    BOOL bHasSound = FALSE;
    BOOL bHasImage = FALSE;      // a fax, document or text part
    std::string strCallerNumber; // the number the message's own call brought; may be empty
};

// "0000001" voice, "0000002" fax, document or text, "0000003" from a mailbox or e-mail sender;
// with caller-ID notices the caller's number followed by "-01", "-02" or "-03". Empty: no
// notice is sent.
std::string PagerNoticeCode(const PagerNoticeSwitches& switches, const PagerNoticeMessage& message);

// The counts of a pager summary, each already capped (voice at 999, fax and other at 99).
struct PagerSummaryCounts
{
    int nVoice = 0;
    int nFax = 0;
    int nOther = 0;

    void Count(const PagerNoticeMessage& message);
    int Total() const { return nVoice + nFax + nOther; }
};

// "999-" voice in three digits, "-", fax and other in two digits each, then the pager text.
std::string FormatPagerSummary(const PagerSummaryCounts& counts, const std::string& pagerText);
