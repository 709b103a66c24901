// COwnerCodeGuard: the wrong telephone codes keyed for one mailbox, counted across calls, and the
// lock-out of owner access by telephone that they earn.
//
// The voice menu's code check asks it before it compares a code and tells it the outcome. The
// count and the end of a lock live in the user registry under "\Mailboxes\<8-digit id>", so that
// hanging up and calling again wins nothing. Every third wrong code in a row locks telephone
// access: first for one minute, then each time twice as long as the time before, up to a day; a
// right code clears the count. Only the telephone is locked: the owner at the computer opens the
// mailbox with its password as always.
#pragma once

#include "platform/base/WinTypes.h"
#include "store/CTime.h"

#include <chrono>
#include <string>

class COwnerCodeGuard
{
public:
    static constexpr int kCodesPerLock = 3;
    static constexpr std::chrono::minutes kFirstLock{1};
    static constexpr std::chrono::minutes kLongestLock{24 * 60};

    explicit COwnerCodeGuard(DWORD mailboxId);

    // While locked, no code is compared, so none can be guessed.
    bool IsLocked(CTime now) const;
    CTime LockedUntil() const;
    int WrongCodes() const;
    // Counts a wrong code; the lock it started, or zero.
    std::chrono::minutes NoteWrongCode(CTime now);
    void NoteRightCode();

    // How long the lock after this many wrong codes in a row lasts (zero: none).
    static std::chrono::minutes LockFor(int wrongCodes);

private:
    std::string m_strKey;
};
