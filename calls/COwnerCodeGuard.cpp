#include "calls/COwnerCodeGuard.h"

#include "platform/kxhelp/kxhelp.h"

#include <QString>
#include <algorithm>

namespace {

constexpr const char* kWrongCodes = "WrongCodes";
constexpr const char* kLockedUntil = "CodeLockedUntil";

std::int64_t ReadNumber(const std::string& key, const char* value)
{
    const std::optional<std::string> text = kxhelpGetRegistryUserString(key, value);
    bool ok = false;
    const qint64 number = text ? QString::fromStdString(*text).toLongLong(&ok) : 0;
    return ok && number > 0 ? number : 0;
}

void WriteNumber(const std::string& key, const char* value, std::int64_t number)
{
    (void)kxhelpSetRegistryUserString(key, value, std::to_string(number));
}

} // namespace

COwnerCodeGuard::COwnerCodeGuard(DWORD mailboxId)
    : m_strKey(QStringLiteral("\\Mailboxes\\%1").arg(mailboxId, 8, 10, QChar('0')).toStdString())
{
}

bool COwnerCodeGuard::IsLocked(CTime now) const
{
    return now < LockedUntil();
}

CTime COwnerCodeGuard::LockedUntil() const
{
    return CTime(ReadNumber(m_strKey, kLockedUntil));
}

int COwnerCodeGuard::WrongCodes() const
{
    return static_cast<int>(std::min<std::int64_t>(ReadNumber(m_strKey, kWrongCodes), 1 << 20));
}

std::chrono::minutes COwnerCodeGuard::NoteWrongCode(CTime now)
{
    const int wrong = WrongCodes() + 1;
    WriteNumber(m_strKey, kWrongCodes, wrong);
    const std::chrono::minutes lock = LockFor(wrong);
    if (lock.count() > 0)
        WriteNumber(m_strKey, kLockedUntil,
                    now.GetTime() + std::chrono::duration_cast<std::chrono::seconds>(lock).count());
    return lock;
}

void COwnerCodeGuard::NoteRightCode()
{
    if (WrongCodes() != 0)
        WriteNumber(m_strKey, kWrongCodes, 0);
}

std::chrono::minutes COwnerCodeGuard::LockFor(int wrongCodes)
{
    if (wrongCodes <= 0 || wrongCodes % kCodesPerLock != 0)
        return std::chrono::minutes(0);
    // 1, 2, 4, ... minutes: the shift stops growing long before it could overflow.
    const int doublings = std::min(wrongCodes / kCodesPerLock - 1, 16);
    return std::min(kFirstLock * (1 << doublings), kLongestLock);
}
