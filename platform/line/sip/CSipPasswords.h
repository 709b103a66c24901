// CSipPasswords: where the SIP accounts' passwords are kept, as the program asks for them.
//
// The keeper itself (CSipPasswordStore: the desktop's secret service, or private files) is made
// by CSipServices with the SIP stack, since the secret service's client libraries come with it.
// Passwords are never logged nor shown.
#pragma once

#include "platform/base/Result.h"

#include <QString>
#include <optional>
#include <string>

class CSipPasswords
{
public:
    enum class Error
    {
        NoDirectory,     // the private directory could not be made
        WriteFailed,     // the password's file could not be written or removed
        ServiceLocked,   // the keyring is locked and was not unlocked
        ServiceTimedOut, // the secret service did not answer before the deadline
        ServiceFailed,   // the secret service answered with an error
    };
    static const char* toString(Error error);

    virtual ~CSipPasswords() = default;

    // The account's password; nullopt when it has none.
    [[nodiscard]] virtual kx::Result<std::optional<std::string>, Error>
    lookup(const QString& lineName) const = 0;
    [[nodiscard]] virtual kx::Result<void, Error> store(const QString& lineName,
                                                        const std::string& password) const = 0;
    // Forgets the account's password wherever it is kept; succeeds also when it had none.
    [[nodiscard]] virtual kx::Result<void, Error> remove(const QString& lineName) const = 0;
};
