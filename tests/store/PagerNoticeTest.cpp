// The pager notice codes of a new message and the pager summary text.
#include "store/PagerNotice.h"

#include "store/CMsgAddress.h"

#include <gtest/gtest.h>

namespace {

struct NoticeCase
{
    const char* name;
    // In order, the switches are for mailbox and e-mail messages, fax, voice and caller id. The
    // message below gives the sender's type, whether it has sound, whether it has a fax, and the
    // caller id.
    PagerNoticeSwitches switches;
    PagerNoticeMessage message;
    // An empty code means that no notice is due.
    const char* code;
};

constexpr DWORD kPhone = CMsgAddress::kTypeVoice;
constexpr DWORD kFax = CMsgAddress::kTypeFax;
constexpr DWORD kMailbox = CMsgAddress::kTypeMailbox;
constexpr DWORD kEmail = CMsgAddress::kTypeMailboxEmail;

} // namespace

TEST(PagerNoticeTest, CodeFollowsTheSenderTheContentAndTheSwitches)
{
    // The last digit is 1 for voice, 2 for fax and 3 for a mailbox or e-mail sender, whatever that
    // message contains. With a caller id and its switch on, the code is the id, a dash and two
    // digits, as in "5551234-01"; otherwise it is padded to seven digits.
    const NoticeCase cases[] = {
        {"voice with caller id",
         {FALSE, TRUE, TRUE, TRUE},
         {kPhone, TRUE, FALSE, "5551234"},
         "5551234-01"},
        {"voice without caller id",
         {FALSE, TRUE, TRUE, TRUE},
         {kPhone, TRUE, FALSE, ""},
         "0000001"},
        {"caller-id notices off",
         {FALSE, TRUE, TRUE, FALSE},
         {kPhone, TRUE, FALSE, "5551234"},
         "0000001"},
        {"sound and fax: fax wins", {FALSE, TRUE, TRUE, FALSE}, {kFax, TRUE, TRUE, ""}, "0000002"},
        {"fax switch off keeps voice",
         {FALSE, FALSE, TRUE, FALSE},
         {kFax, TRUE, TRUE, ""},
         "0000001"},
        {"voice switch off, sound only",
         {FALSE, TRUE, FALSE, FALSE},
         {kPhone, TRUE, FALSE, ""},
         ""},
        {"from a mailbox", {TRUE, FALSE, FALSE, FALSE}, {kMailbox, TRUE, FALSE, ""}, "0000003"},
        {"from e-mail with caller id",
         {TRUE, FALSE, FALSE, TRUE},
         {kEmail, FALSE, TRUE, "77"},
         "77-03"},
        {"mailbox with notify-e-mail off",
         {FALSE, TRUE, TRUE, FALSE},
         {kMailbox, TRUE, TRUE, ""},
         ""},
        {"unknown sender", {TRUE, TRUE, TRUE, TRUE}, {0, TRUE, TRUE, "5"}, ""},
    };
    for (const NoticeCase& c : cases)
        EXPECT_EQ(PagerNoticeCode(c.switches, c.message), c.code) << c.name;
}

TEST(PagerNoticeTest, SummaryCountsEachKindAndCapsTheCounts)
{
    // Three voice messages give 003, one fax gives 01, and the mailbox and e-mail messages
    // together give 02. The mailbox message has sound and a fax but counts only as the latter
    // kind, so the total is 3 + 1 + 2 = 6.
    PagerSummaryCounts counts;
    for (int i = 0; i < 3; ++i)
        counts.Count({kPhone, TRUE, FALSE, ""});
    counts.Count({kFax, FALSE, TRUE, ""});
    counts.Count({kMailbox, TRUE, TRUE, ""});
    counts.Count({kEmail, FALSE, FALSE, ""});
    EXPECT_EQ(FormatPagerSummary(counts, " call home"), "999-003-0102 call home");
    EXPECT_EQ(counts.Total(), 6);

    PagerSummaryCounts both;
    both.Count({kPhone, TRUE, TRUE, ""}); // a message with sound and fax counts in both
    EXPECT_EQ(FormatPagerSummary(both, ""), "999-001-0100");

    // Each count is capped to the digits it has: 1200 voice messages show as 999, 1200 faxes as 99
    // and 150 mailbox messages as 99, so the summary keeps its width.
    PagerSummaryCounts full;
    for (int i = 0; i < 1200; ++i)
        full.Count({kPhone, TRUE, TRUE, ""});
    for (int i = 0; i < 150; ++i)
        full.Count({kMailbox, FALSE, FALSE, ""});
    EXPECT_EQ(FormatPagerSummary(full, ""), "999-999-9999");
}
