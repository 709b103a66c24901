// CSipAccountStore: the SIP accounts in a registry hive (the user's), one key each under the
// accounts key, named after the account's line: Registrar, User, AuthUser, DisplayName,
// Transport ("udp", "tcp", "tls"), LocalPort, LocalAddress, OutboundProxy, AcceptDirectCalls,
// KeepAliveSeconds (missing: kSipKeepAliveSeconds), StunServer, Srtp ("off", "required";
// missing: off; any other value: required), TlsCaFile. The password is never stored here (see
// CSipPasswordStore).
#pragma once

#include "platform/line/sip/SipTypes.h"
#include "platform/registry/CRegistry.h"

#include <string>
#include <vector>

class CSipAccountStore
{
public:
    // accountsKey: the key the accounts live under, from the hive's root.
    CSipAccountStore(kx::CRegistry& hive, std::string accountsKey);

    // Every account with a registrar and a user, in the order they were made.
    std::vector<SipAccount> load() const;
    [[nodiscard]] kx::Result<void, kx::RegistryError> save(const SipAccount& account);
    [[nodiscard]] kx::Result<void, kx::RegistryError> remove(const QString& lineName);

private:
    std::string keyOf(const QString& lineName) const;

    kx::CRegistry& m_hive;
    std::string m_strAccountsKey;
};
