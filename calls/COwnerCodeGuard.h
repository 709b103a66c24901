// COwnerCodeGuard: the wrong telephone codes keyed for each mailbox, counted across calls, and the
// lock-out of owner access by telephone that they earn.
//
// The voice menu's code check (CStateSoft, which keeps one guard for the life of the call
// handler) asks it before it compares a code and tells it the outcome. The count and the end of a
// lock live in the user registry under "\Mailboxes\<8-digit id>", so that hanging up and calling
// again wins nothing. Every third wrong code in a row locks telephone access: first for one
// minute, then each time twice as long as the time before, up to a day; a right code clears the
// count. Only the telephone is locked: the owner at the computer opens the mailbox with its
// password as always.
//
// The lock fails closed: a wrong code whose count or lock the registry refuses (its disk full)
// locks the mailbox at once, for the lock that the count was heading for, held in memory until it
// runs out, since the registry can no longer be trusted to remember it.
#pragma once

#include "platform/base/WinTypes.h"
#include "store/CTime.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

class CSettings;

class COwnerCodeGuard
{
public:
    // The count and the lock are kept in these settings.
    explicit COwnerCodeGuard(CSettings& settings) : m_settings(settings) {}

    static constexpr int kCodesPerLock = 3;
    static constexpr std::chrono::minutes kFirstLock{1};
    static constexpr std::chrono::minutes kLongestLock{24 * 60};

    // What a wrong code led to: the lock it started (zero: none), and whether the count and the
    // lock were stored (false: the lock is held in memory).
    struct Outcome
    {
        std::chrono::minutes lock{0};
        bool stored = true;
    };

    // While locked, no code is compared, so none can be guessed.
    bool IsLocked(DWORD mailboxId, CTime now) const;
    CTime LockedUntil(DWORD mailboxId) const;
    int WrongCodes(DWORD mailboxId) const;
    // Counts a wrong code.
    Outcome NoteWrongCode(DWORD mailboxId, CTime now);
    void NoteRightCode(DWORD mailboxId);

    // How long the lock after this many wrong codes in a row lasts (zero: none).
    static std::chrono::minutes LockFor(int wrongCodes);

private:
    std::int64_t ReadNumber(DWORD mailboxId, const char* value) const;
    bool WriteNumber(DWORD mailboxId, const char* value, std::int64_t number);

    CSettings& m_settings;
    std::map<DWORD, CTime> m_heldLocks; // the locks the registry refused, until they end
};
