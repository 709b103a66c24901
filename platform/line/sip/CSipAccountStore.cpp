/*
 * Keeps SIP accounts in a registry hive, one key per line below the accounts key, with the fields
 * as string and number values. load() forgives what is missing and puts defaults in its place,
 * while save() writes all the values in one batch. The line name is stored only as the name of the
 * key, and save() and remove() both form it with keyOf(), so they reach the same account.
 */
#include "platform/line/sip/CSipAccountStore.h"

#include <algorithm>

namespace {

// Expects lower case, which load() sees to. A missing or unknown name gives UDP.
SipTransport transportNamed(const std::string& name)
{
    if (name == "tcp")
        return SipTransport::Tcp;
    if (name == "tls")
        return SipTransport::Tls;
    return SipTransport::Udp;
}

} // namespace

CSipAccountStore::CSipAccountStore(kx::CRegistry& hive, std::string accountsKey)
    : m_hive(hive), m_strAccountsKey(std::move(accountsKey))
{
}

std::string CSipAccountStore::keyOf(const QString& lineName) const
{
    // A '\' would make the name a path of keys.
    QString name = lineName;
    // A line saved as "a\b" is therefore loaded again as "a_b".
    name.replace(u'\\', u'_');
    return m_strAccountsKey + "\\" + name.toStdString();
}

std::vector<SipAccount> CSipAccountStore::load() const
{
    std::vector<SipAccount> accounts;
    // A hive without the accounts key, as before the first save, counts as having no accounts.
    auto names = m_hive.subKeys(m_strAccountsKey);
    if (!names)
        return accounts;
    for (const std::string& name : names.value()) {
        const std::string key = m_strAccountsKey + "\\" + name;
        auto text = [&](const char* value) {
            auto read = m_hive.getString(key, value);
            return read ? QString::fromStdString(read.value()) : QString();
        };
        // The default stands in only when the value cannot be read; a stored 0 stays 0.
        auto number = [&](const char* value, DWORD missing = 0) {
            auto read = m_hive.getDWord(key, value);
            return read ? read.value() : missing;
        };
        SipAccount account;
        account.m_strLineName = QString::fromStdString(name);
        account.m_strRegistrar = text("Registrar");
        account.m_strUser = text("User");
        account.m_strAuthUser = text("AuthUser");
        account.m_strDisplayName = text("DisplayName");
        account.m_transport = transportNamed(text("Transport").toLower().toStdString());
        // The mask keeps the port within 16 bits but wraps instead of limiting: a stored 70000
        // becomes 4464.
        account.m_nLocalPort = static_cast<int>(number("LocalPort") & 0xFFFF);
        account.m_strLocalAddress = text("LocalAddress");
        account.m_strOutboundProxy = text("OutboundProxy");
        account.m_strStunServer = text("StunServer");
        account.m_bAcceptDirectCalls = number("AcceptDirectCalls") != 0;
        // A value that is neither missing nor "off" asks for security: it is not dropped silently.
        const QString srtp = text("Srtp").trimmed().toLower();
        // Case and outer spaces do not matter, but a misspelt "of" gives Required.
        account.m_srtp = srtp.isEmpty() || srtp == QLatin1String(toString(SipSrtp::Off))
                             ? SipSrtp::Off
                             : SipSrtp::Required;
        account.m_fax = sipFaxNamed(text("Fax"));
        account.m_strTlsCaFile = text("TlsCaFile");
        // The limit is applied while the number is still unsigned: 0xFFFFFFFF becomes 3600, where
        // a cast first would have made it -1.
        account.m_nKeepAliveSeconds = static_cast<int>(
            std::min<DWORD>(number("KeepAliveSeconds", kSipKeepAliveSeconds), 3600));
        // An account without a registrar or user is left out of the result, though its key stays
        // in the hive.
        if (!account.m_strRegistrar.isEmpty() && !account.m_strUser.isEmpty())
            accounts.push_back(account);
    }
    return accounts;
}

kx::Result<void, kx::RegistryError> CSipAccountStore::save(const SipAccount& account)
{
    const std::string key = keyOf(account.m_strLineName);
    // The batch must be open before the first write, so that all the values take effect together
    // or not at all. This is also why the results of the single writes are ignored below.
    kx::CRegistry::Batch batch(m_hive);
    // The value names must match those load() reads, since a name changed on one side only would
    // silently load as its default.
    const struct
    {
        const char* name;
        QString text;
    } texts[] = {
        {"Registrar", account.m_strRegistrar},
        {"User", account.m_strUser},
        {"AuthUser", account.m_strAuthUser},
        {"DisplayName", account.m_strDisplayName},
        {"Transport", QString::fromLatin1(toString(account.m_transport))},
        {"LocalAddress", account.m_strLocalAddress},
        {"OutboundProxy", account.m_strOutboundProxy},
        {"StunServer", account.m_strStunServer},
        {"Srtp", QString::fromLatin1(toString(account.m_srtp))},
        {"Fax", QString::fromLatin1(toString(account.m_fax))},
        {"TlsCaFile", account.m_strTlsCaFile},
    };
    for (const auto& value : texts)
        (void)m_hive.setString(key, value.name, value.text.toStdString());
    (void)m_hive.setDWord(key, "LocalPort", static_cast<DWORD>(account.m_nLocalPort));
    (void)m_hive.setDWord(key, "AcceptDirectCalls", account.m_bAcceptDirectCalls ? 1 : 0);
    (void)m_hive.setDWord(key, "KeepAliveSeconds", static_cast<DWORD>(account.m_nKeepAliveSeconds));
    // A failed write fails the batch: commit reports it and keeps none of them.
    return batch.commit();
}

kx::Result<void, kx::RegistryError> CSipAccountStore::remove(const QString& lineName)
{
    // Deletes the key by the same changed name save() used, so a line name with '\' in it is
    // found.
    return m_hive.deleteKey(keyOf(lineName));
}
