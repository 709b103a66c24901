/*
 * Keeps a tally of wrong codes per mailbox and works out from it until when the mailbox is locked.
 * Queries read the settings afresh, and locks held in memory come in when a write fails. IsLocked
 * has to be asked before a code is compared, since neither of the two Note methods looks at a
 * running lock.
 */
#include "calls/COwnerCodeGuard.h"

#include "platform/kxhelp/CSettings.h"

#include <QString>
#include <algorithm>

namespace {

constexpr const char* kWrongCodes = "WrongCodes";
constexpr const char* kLockedUntil = "CodeLockedUntil";

std::string KeyOf(DWORD mailboxId)
{
    return QStringLiteral("\\Mailboxes\\%1").arg(mailboxId, 8, 10, QChar('0')).toStdString();
}

} // namespace

std::int64_t COwnerCodeGuard::ReadNumber(DWORD mailboxId, const char* value) const
{
    const std::optional<std::string> text =
        m_settings.GetRegistryUserString(KeyOf(mailboxId), value);
    bool ok = false;
    const qint64 number = text ? QString::fromStdString(*text).toLongLong(&ok) : 0;
    // Missing text, text that is no number and a negative number all give 0, so callers never see
    // a value below 0.
    return ok && number > 0 ? number : 0;
}

bool COwnerCodeGuard::WriteNumber(DWORD mailboxId, const char* value, std::int64_t number)
{
    return m_settings.SetRegistryUserString(KeyOf(mailboxId), value, std::to_string(number));
}

bool COwnerCodeGuard::IsLocked(DWORD mailboxId, CTime now) const
{
    return now < LockedUntil(mailboxId);
}

CTime COwnerCodeGuard::LockedUntil(DWORD mailboxId) const
{
    const CTime stored(ReadNumber(mailboxId, kLockedUntil));
    const auto held = m_heldLocks.find(mailboxId);
    // The later of the two ends counts, so a stored lock that has run out cannot hide a held one.
    return held != m_heldLocks.end() && stored < held->second ? held->second : stored;
}

int COwnerCodeGuard::WrongCodes(DWORD mailboxId) const
{
    return static_cast<int>(std::min<std::int64_t>(ReadNumber(mailboxId, kWrongCodes), 1 << 20));
}

COwnerCodeGuard::Outcome COwnerCodeGuard::NoteWrongCode(DWORD mailboxId, CTime now)
{
    const int wrong = WrongCodes(mailboxId) + 1;
    Outcome outcome;
    outcome.lock = LockFor(wrong);
    outcome.stored = WriteNumber(mailboxId, kWrongCodes, wrong);
    const auto until = [now](std::chrono::minutes lock) {
        return CTime(now.GetTime() +
                     std::chrono::duration_cast<std::chrono::seconds>(lock).count());
    };
    if (outcome.stored && outcome.lock.count() > 0)
        outcome.stored = WriteNumber(mailboxId, kLockedUntil, until(outcome.lock).GetTime());
    // If the fourth wrong code cannot be stored, (4 / 3 + 1) * 3 = 6 gives the lock of the sixth:
    // two minutes.
    if (!outcome.stored) {
        // The count that cannot be kept is taken as far as the next lock.
        if (outcome.lock.count() == 0)
            outcome.lock = LockFor((wrong / kCodesPerLock + 1) * kCodesPerLock);
        m_heldLocks[mailboxId] = until(outcome.lock);
    }
    return outcome;
}

void COwnerCodeGuard::NoteRightCode(DWORD mailboxId)
{
    m_heldLocks.erase(mailboxId);
    if (WrongCodes(mailboxId) != 0)
        (void)WriteNumber(mailboxId, kWrongCodes, 0);
}

std::chrono::minutes COwnerCodeGuard::LockFor(int wrongCodes)
{
    if (wrongCodes <= 0 || wrongCodes % kCodesPerLock != 0)
        return std::chrono::minutes(0);
    // 1, 2, 4, ... minutes: the shift stops growing long before it could overflow.
    const int doublings = std::min(wrongCodes / kCodesPerLock - 1, 16);
    // 3 wrong codes give 1 minute, 6 give 2 and 9 give 4; 36 would give 2048 and are cut to 1440.
    return std::min(kFirstLock * (1 << doublings), kLongestLock);
}
