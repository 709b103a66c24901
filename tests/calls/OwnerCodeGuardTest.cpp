// The lock-out of owner access by telephone: its schedule, and the count it keeps per mailbox
// across calls.
#include "calls/COwnerCodeGuard.h"
#include "platform/kxhelp/CKxHelpSettings.h"
#include "tests/support/TestIsolation.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// Only a multiple of three locks. The time starts at one minute and doubles with each further
// three: 3 gives 1, 6 gives 2, 12 gives 8 and 33 gives 1024 minutes. 36 would give 2048 and is
// held at 1440, as is any larger multiple, so a huge count must not overflow the doubling.
TEST(OwnerCodeGuard, EveryThirdWrongCodeLocksTwiceAsLongUpToADay)
{
    const std::pair<int, std::chrono::minutes> schedule[] = {
        {0, 0min}, {1, 0min},  {2, 0min},     {3, 1min},     {4, 0min},       {6, 2min},
        {9, 4min}, {12, 8min}, {33, 1024min}, {36, 1440min}, {3000, 1440min},
    };
    for (const auto& [wrong, lock] : schedule) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(COwnerCodeGuard::LockFor(wrong), lock);
    }
}

TEST(OwnerCodeGuard, TheCountOutlivesTheGuardAndARightCodeClearsIt)
{
    TestIsolation dir;
    ASSERT_TRUE(dir.IsReady());
    CKxHelpSettings settings;
    const CTime now(1'700'000'000);
    // A new guard is built for each code, as for separate calls, so the count can only come from
    // the settings.
    for (int call = 0; call < 2; ++call)
        EXPECT_EQ(COwnerCodeGuard(settings).NoteWrongCode(3, now).lock, 0min);
    const COwnerCodeGuard::Outcome third = COwnerCodeGuard(settings).NoteWrongCode(3, now);
    EXPECT_EQ(third.lock, 1min);
    EXPECT_TRUE(third.stored);
    // The end of the lock is exclusive: one minute from now still holds at 59 seconds and is over
    // at 60.
    EXPECT_TRUE(COwnerCodeGuard(settings).IsLocked(3, now + 59));
    EXPECT_FALSE(COwnerCodeGuard(settings).IsLocked(3, now + 60));
    // Each mailbox keeps its own count.
    EXPECT_FALSE(COwnerCodeGuard(settings).IsLocked(4, now));
    EXPECT_EQ(COwnerCodeGuard(settings).WrongCodes(4), 0);

    COwnerCodeGuard(settings).NoteRightCode(3);
    EXPECT_EQ(COwnerCodeGuard(settings).WrongCodes(3), 0);
    for (int wrong = 0; wrong < 2; ++wrong)
        EXPECT_EQ(COwnerCodeGuard(settings).NoteWrongCode(3, now + 100).lock, 0min);
}
