/*
 * Loads and saves calling cards, joining two stores under one permanent id: name and rules in the
 * registry, the card number in a file of its own. The finders by name and by index both end in
 * FindCallingCardPermanentId, which does the loading. Setters change only the object in memory
 * until Save writes both stores.
 */
#include "platform/tapi/CTapiCallingCard.h"

#include "platform/file/CDurableFile.h"
#include "platform/registry/CRegistry.h"
#include "platform/registry/KxPaths.h"
#include "platform/tapi/TapiRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

using kx::tapi::kCardsKey;

namespace {

constexpr const char* kPrefix = "Card";
// The order must match CallKind, whose values index both this table and m_strRules through
// indexOf.
constexpr const char* kRuleNames[] = {"LocalRule", "LongDistanceRule", "InternationalRule"};

// The card number is a secret: it is kept apart from the registry, in a file that only the user
// may read, "<configuration directory>/cards/Card<id>" in a directory only the user may enter.
QString cardNumberPath(DWORD dwId)
{
    return QString::fromStdString(kx::configDirectory()) + QStringLiteral("/cards/Card") +
           QString::number(dwId);
}

std::string readCardNumber(DWORD dwId)
{
    QFile file(cardNumberPath(dwId));
    // A file that cannot be opened gives an empty number, so a card without one still loads.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

bool writeCardNumber(DWORD dwId, const std::string& number)
{
    const QString path = cardNumberPath(dwId);
    const QString dir = QFileInfo(path).path();
    // The directory is closed to others before the number is written into it, and on each save
    // again, which also covers a directory that already existed. If that fails, no number is
    // written.
    if (!QDir().mkpath(dir) ||
        !QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner))
        return false;
    return kx::SaveFileDurably(path,
                               QByteArrayView(number.data(), static_cast<qsizetype>(number.size())),
                               kx::CDurableFile::Reporting::ToUser,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        .ok();
}

size_t indexOf(CTapiCallingCard::CallKind kind)
{
    return static_cast<size_t>(kind);
}

} // namespace

DWORD CTapiCallingCard::GetNumCards()
{
    return static_cast<DWORD>(kx::tapi::itemIds(kCardsKey, kPrefix).size());
}

BOOL CTapiCallingCard::FindCallingCardName(std::string_view name)
{
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // Each step loads a whole card into this object, so on a match it already holds the result.
    // Without a match the object is reset, so the last card tried does not remain in it.
    for (DWORD i = 0; FindCallingCardIndex(i); ++i) {
        if (QString::fromStdString(m_strName).compare(wanted, Qt::CaseInsensitive) == 0)
            return TRUE;
    }
    *this = CTapiCallingCard();
    return FALSE;
}

BOOL CTapiCallingCard::FindCallingCardIndex(DWORD dwIndex)
{
    const std::vector<DWORD> ids = kx::tapi::itemIds(kCardsKey, kPrefix);
    // The index is a position in the list of ids, not an id: with ids 2 and 5, index 1 loads card
    // 5.
    return dwIndex < ids.size() ? FindCallingCardPermanentId(ids[dwIndex]) : FALSE;
}

BOOL CTapiCallingCard::FindCallingCardPermanentId(DWORD dwId)
{
    kx::CRegistry* pHive = kx::tapi::machineHive();
    if (!pHive)
        return FALSE;
    const std::string key = kx::tapi::itemKey(kCardsKey, kPrefix, dwId);
    auto name = pHive->getString(key, "Name");
    // The name marks a card as present. It is read before any member changes, so a failed lookup
    // by id leaves the object as it was.
    if (!name)
        return FALSE;
    m_dwId = dwId;
    m_strName = name.value();
    m_strCardNumber = readCardNumber(dwId);
    for (size_t i = 0; i < 3; ++i)
        m_strRules[i] = kx::tapi::readString(*pHive, key, kRuleNames[i]);
    return TRUE;
}

const std::string& CTapiCallingCard::GetRule(CallKind kind) const
{
    return m_strRules[indexOf(kind)];
}

void CTapiCallingCard::SetRule(CallKind kind, std::string_view rule)
{
    m_strRules[indexOf(kind)] = rule;
}

kx::Result<void, kx::RegistryError> CTapiCallingCard::Save() const
{
    kx::CRegistry* pHive = kx::tapi::machineHive();
    if (!pHive)
        return kx::fail(kx::RegistryError::OpenFailed);
    const std::string key = kx::tapi::itemKey(kCardsKey, kPrefix, m_dwId);
    // Stops at the first failure and does not undo the values set before it. The card number comes
    // last, so it is written only once the name and all three rules have been stored.
    if (auto saved = pHive->setString(key, "Name", m_strName); !saved)
        return saved;
    for (size_t i = 0; i < 3; ++i) {
        if (auto saved = pHive->setString(key, kRuleNames[i], m_strRules[i]); !saved)
            return saved;
    }
    if (!writeCardNumber(m_dwId, m_strCardNumber))
        return kx::fail(kx::RegistryError::OpenFailed);
    return {};
}
