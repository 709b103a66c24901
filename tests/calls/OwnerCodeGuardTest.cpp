// The lock-out of owner access by telephone: its schedule, and the count it keeps per mailbox
// across calls.
#include "calls/COwnerCodeGuard.h"
#include "tests/support/TestIsolation.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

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

TEST(OwnerCodeGuard, TheCountOutlivesTheCallAndARightCodeClearsIt)
{
    TestIsolation dir;
    ASSERT_TRUE(dir.IsReady());
    const CTime now(1'700'000'000);
    for (int call = 0; call < 2; ++call)
        EXPECT_EQ(COwnerCodeGuard(3).NoteWrongCode(now), 0min);
    EXPECT_EQ(COwnerCodeGuard(3).NoteWrongCode(now), 1min);
    EXPECT_TRUE(COwnerCodeGuard(3).IsLocked(now + 59));
    EXPECT_FALSE(COwnerCodeGuard(3).IsLocked(now + 60));
    // Each mailbox keeps its own count.
    EXPECT_FALSE(COwnerCodeGuard(4).IsLocked(now));
    EXPECT_EQ(COwnerCodeGuard(4).WrongCodes(), 0);

    COwnerCodeGuard(3).NoteRightCode();
    EXPECT_EQ(COwnerCodeGuard(3).WrongCodes(), 0);
    for (int wrong = 0; wrong < 2; ++wrong)
        EXPECT_EQ(COwnerCodeGuard(3).NoteWrongCode(now + 100), 0min);
}
